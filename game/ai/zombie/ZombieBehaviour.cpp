/*
 * Ties a zombie's senses, damage and attack to its state machine. Each frame the current state
 * runs and asks the CanChangeStateTo tests where to go next, then gravity is applied. Hits from
 * bullets, grenades and vehicles end in the death state, and that state, not the hit points,
 * decides whether the zombie counts as alive. Awake must create the states before anything can
 * change them; Start then finds the sibling components and enters the first state.
 */
#include "game/ai/zombie/ZombieBehaviour.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "game/actors/AgentMoves.h"
#include "game/actors/CapsuleMotion.h"
#include "game/actors/Wounds.h"
#include "game/ai/zombie/ZombieStates.h"
#include "game/core/Events.h"
#include "game/player/PlayerBehaviour.h"
#include "game/projectiles/PlayerBullet.h"

namespace Korvex {

using Nimbra::Events;

const int ZombieBehaviour::WalkHash = kx::Animator::StringToHash("Walk");
const int ZombieBehaviour::RunHash = kx::Animator::StringToHash("Run");
const int ZombieBehaviour::AttackHash = kx::Animator::StringToHash("Attack");
const int ZombieBehaviour::DeathHash = kx::Animator::StringToHash("Death");

ZombieBehaviour::ZombieBehaviour() = default;
ZombieBehaviour::~ZombieBehaviour() = default;

// Asks the state machine, not hp: a grenade or a vehicle kills without lowering hp.
bool ZombieBehaviour::IsAlive() const { return !states_.Dead(); }

std::string_view ZombieBehaviour::CurrentStateName() const { return states_.CurrentName(); }

// With no player the distance is infinite, so the upper limits in the chase and attack tests fail
// without a null check there.
float ZombieBehaviour::GetDistanceToPlayer() const {
  PlayerBehaviour* p = player_.Get();
  if (!p) return kx::Mathf::Infinity;
  return kx::Vec3::Distance(GetPosition(), p->transform()->Position());
}

// The offset turns with the zombie but ignores its scale. Unrotated at (10, 0, 5), the default
// offset (0, 1, 1) gives (10, 1, 6).
kx::Vec3 ZombieBehaviour::AttackSphereCentre() const {
  return GetPosition() + transform()->Rotation() * AttackSphereOffset;
}

void ZombieBehaviour::Awake() {
  // The states exist from creation, so a grenade or a bullet before the first frame finds them.
  states_.Create(this);
  Events::PlayerDied.Subscribe(this, &ZombieBehaviour::OnPlayerDied);
  // Remembered so that OnDestroy unsubscribes only if Awake has run.
  subscribed_ = true;
}

void ZombieBehaviour::Start() {
  animator = GetComponent<kx::Animator>();
  characterController = GetComponent<kx::CharacterController>();
  navmeshAgent = GetComponent<kx::NavMeshAgent>();
  player_ = PlayerBehaviour::GetInstance();
  if (kx::Animator* a = animator.Get()) a->applyRootMotion = false;
  if (kx::NavMeshAgent* n = navmeshAgent.Get()) n->autoBraking = false;
  // A hit between Awake and Start may already have set a state, such as death; the starting state
  // must not replace it.
  if (!states_.Current()) InitializeStartState();
  // Sent last, when the component handles and the first state are in place for the listeners.
  Events::ZombieCreated.Call(this);
}

void ZombieBehaviour::OnDestroy() {
  if (subscribed_) Events::PlayerDied.Unsubscribe(this, &ZombieBehaviour::OnPlayerDied);
  subscribed_ = false;
  Base::OnDestroy();
}

void ZombieBehaviour::InitializeStartState() { states_.Start(HasWaypoints()); }

void ZombieBehaviour::ChangeState(ZombieBehaviourState* state) { states_.Change(state); }

// A dead zombie stays in its death state; without the test the player's death would pull it out.
void ZombieBehaviour::OnPlayerDied() {
  if (IsAlive()) ChangeState(states_.playerDied.get());
}

// The state decides first, so gravity acts on the controller as the state has left it this frame.
void ZombieBehaviour::Update() {
  states_.Update();
  CapsuleMotion::ApplyGravity(characterController.Get(), kx::Physics::Gravity().y, kx::Time::DeltaTime());
}

void ZombieBehaviour::LookAtLerp(kx::Vec3 lookAt, float lerp) {
  AgentMoves::LookAtLerp(transform(), lookAt, lerp, kx::Time::DeltaTime());
}

void ZombieBehaviour::StopNavMeshAgent() { AgentMoves::Stop(navmeshAgent.Get()); }

void ZombieBehaviour::ResumeNavMeshAgent() { AgentMoves::Resume(navmeshAgent.Get()); }

void ZombieBehaviour::SetAnimatorBool(int id, bool value) {
  if (kx::Animator* a = animator.Get()) a->SetBool(id, value);
}

bool ZombieBehaviour::IsPlayerNoticedByRaycast() {
  return senses_.LineOfSight(kx::Time::FrameCount(), visionPosition.Get(), player_.Get(), visionLayers.value);
}

bool ZombieBehaviour::IsPlayerInFieldOfView() {
  return senses_.InCone(kx::Time::FrameCount(), transform(), player_.Get(), fov);
}

bool ZombieBehaviour::IsPlayerNoiseDetected() const {
  return Perception::PlayerSenses::Hears(player_.Get(), GetDistanceToPlayer());
}

// Hearing is tested only when the player is outside the sight cone; either sense is enough.
bool ZombieBehaviour::Perceived() { return IsPlayerInFieldOfView() || IsPlayerNoiseDetected(); }

// Heard but with no clear line of sight: the zombie knows of the player without seeing where it
// stands.
bool ZombieBehaviour::CanChangeStateToSearch() {
  return !IsPlayerNoticedByRaycast() && IsPlayerNoiseDetected();
}

// Holds from 2 up to playerDetectionRadius, both ends included. Seeing or hearing alone is not
// enough; the line of sight must be clear as well.
bool ZombieBehaviour::CanChangeStateToChase() {
  return Perceived() && IsPlayerNoticedByRaycast() && GetDistanceToPlayer() >= OuterAttackRadius &&
         GetDistanceToPlayer() <= playerDetectionRadius;
}

// Starts at 1 or nearer, while chasing needs at least 2. At 1.5 neither test holds, so an
// attacking zombie that still sees the player keeps attacking and does not flicker between the two
// states.
bool ZombieBehaviour::CanChangeStateToAttack() {
  return Perceived() && IsPlayerNoticedByRaycast() && GetDistanceToPlayer() <= InnerAttackRadius;
}

void ZombieBehaviour::OnAttack() {
  // The mask is worked out at the first blow and shared by all zombies afterwards.
  static const uint32_t playerLayer = 1u << kx::Layers::NameToLayer("Player");
  kx::Physics::OverlapSphere(AttackSphereCentre(), AttackSphereRadius, playerLayer, overlaps_);
  // The player's body may sit on a child of the player; a collider on the layer with no player
  // above it is not a player and takes no blow.
  for (kx::Collider* c : overlaps_) {
    kx::GameObject* go = c ? c->gameObject() : nullptr;
    if (PlayerBehaviour* p = go ? go->GetComponentInParent<PlayerBehaviour>() : nullptr) {
      p->OnZombieHit(this);
      // One blow lands once, even when several of the player's colliders lie inside the sphere.
      break;
    }
  }
  // Empties the list but keeps its storage for the next blow, and leaves no collider pointers
  // behind that could go stale.
  overlaps_.clear();
}

// Scales the bullet's damage by the zone before the shared overload applies it: damage 20 on a
// zone of 2.5 takes 50.
void ZombieBehaviour::OnBulletHit(PlayerBullet* bullet, float damageMultiplier) {
  if (!bullet) return;
  OnBulletHit(bullet->damage * damageMultiplier, bullet->transform()->Position());
}

void ZombieBehaviour::OnBulletHit(float amount, kx::Vec3 at) {
  // Hits on a corpse must not send notices or start the death state again.
  if (!IsAlive()) return;
  if (TakeHit(hp, amount, hpChanged_, bloodEffect, at)) ChangeState(states_.death.get());
}

// Goes straight to death: hp stays as it was and no hit point notice is sent from here.
void ZombieBehaviour::OnGrenadeHit(kx::Component*) { ChangeState(states_.death.get()); }

void ZombieBehaviour::OnVehicleCollision() {
  PlayerBehaviour* p = player_.Get();
  if (p && p->IsDrivingVehicle()) ChangeState(states_.death.get());
}

// Keeps negative values out of the chase limit and the corpse's delay; zero is allowed.
void ZombieBehaviour::OnValidate() {
  playerDetectionRadius = std::max(playerDetectionRadius, 0.0f);
  dieTime = std::max(dieTime, 0.0f);
}

}  // namespace Korvex
