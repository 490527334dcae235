/*
 * Connects an enemy's senses, wounds and animation to its state machine. Awake makes the states;
 * Start finds the components and enters the first state, and from then on Update runs the current
 * state before applying gravity. The states call back into the CanChangeStateTo tests, which
 * combine sight, hearing and distance, and into the movement and animator helpers. Hits, grenades,
 * vehicles and the player's death switch states from outside Update, so a change can come at any
 * point between updates.
 */
#include "game/ai/enemy/EnemyBehaviour.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "game/actors/AgentMoves.h"
#include "game/actors/CapsuleMotion.h"
#include "game/actors/Wounds.h"
#include "game/ai/enemy/EnemyStates.h"
#include "game/ai/enemy/EnemyWeapon.h"
#include "game/core/Events.h"
#include "game/player/PlayerBehaviour.h"
#include "game/projectiles/PlayerBullet.h"

namespace Korvex {

using Nimbra::Events;

// Constructor and destructor are defined here because the machine owns its states by unique_ptr,
// which needs their complete types from EnemyStates.h.
EnemyBehaviour::EnemyBehaviour() = default;
EnemyBehaviour::~EnemyBehaviour() = default;

bool EnemyBehaviour::IsAlive() const { return !states_.Dead(); }

std::string_view EnemyBehaviour::CurrentStateName() const { return states_.CurrentName(); }

// Without a player the distance is infinite, so tests for being within a radius fail.
float EnemyBehaviour::GetDistanceToPlayer() const {
  PlayerBehaviour* p = player_.Get();
  if (!p) return kx::Mathf::Infinity;
  return kx::Vec3::Distance(GetPosition(), p->transform()->Position());
}

void EnemyBehaviour::Awake() {
  // The states exist from creation, so a grenade or a bullet in the first frame finds them.
  if (AI_Behaviour.AttackMotion == AttackMotion::Strafe)
    states_.Create<StrafeAttackState>(this);
  else
    states_.Create(this);
}

void EnemyBehaviour::Start() {
  // Content sets AttackMotion after construction but before waking; a copy made later keeps it.
  bool strafe = AI_Behaviour.AttackMotion == AttackMotion::Strafe;
  // The attack state is rebuilt only when its kind differs from the setting, so the state made in
  // Awake normally stays.
  if (strafe != (dynamic_cast<StrafeAttackState*>(states_.attack.get()) != nullptr)) {
    if (strafe)
      states_.attack = std::make_unique<StrafeAttackState>(this);
    else
      states_.attack = std::make_unique<AttackState>(this);
  }
  animator = GetComponent<kx::Animator>();
  characterController = GetComponent<kx::CharacterController>();
  navmeshAgent = GetComponent<kx::NavMeshAgent>();
  player_ = PlayerBehaviour::GetInstance();
  // Root motion is off so that the animation does not move the body against the navigation agent.
  if (kx::Animator* a = animator.Get()) a->applyRootMotion = false;
  if (kx::NavMeshAgent* n = navmeshAgent.Get()) n->autoBraking = false;
  // A hit before Start may already have put the enemy in its death state; starting again would
  // revive it.
  if (!states_.Current()) InitializeStartState();
  std::vector<kx::Rigidbody*> bodies;
  gameObject()->GetComponentsInChildren<kx::Rigidbody>(bodies, true);
  // Kinematic bodies ignore forces, so physics does not pull the limbs away from the animated
  // pose.
  for (kx::Rigidbody* b : bodies) b->SetKinematic(true);
  // Announced only after the components are found and a state is running, so listeners receive an
  // enemy that is ready for use.
  Events::EnemyCreated.Call(this);
  Events::PlayerDied.Subscribe(this, &EnemyBehaviour::OnPlayerDied);
  subscribed_ = true;
}

void EnemyBehaviour::OnDestroy() {
  // The flag covers an enemy destroyed before Start ran, which has nothing to unsubscribe.
  if (subscribed_) Events::PlayerDied.Unsubscribe(this, &EnemyBehaviour::OnPlayerDied);
  subscribed_ = false;
  Base::OnDestroy();
}

void EnemyBehaviour::InitializeStartState() { states_.Start(HasWaypoints()); }

void EnemyBehaviour::ChangeState(EnemyBehaviourState* state) { states_.Change(state); }

void EnemyBehaviour::OnPlayerDied() {
  // Change would leave the death state like any other, so a dead enemy must be kept out here.
  if (IsAlive()) ChangeState(states_.playerDied.get());
}

void EnemyBehaviour::Update() {
  states_.Update();
  CapsuleMotion::ApplyGravity(characterController.Get(), kx::Physics::Gravity().y, kx::Time::DeltaTime());
}

void EnemyBehaviour::LateUpdate() {
  if (!updateSpineIK) return;
  kx::Transform* spine = SettingsIK.Spine.Get();
  if (!spine) return;
  spine->LookAt(spineIKLookAt);
  // The offset is multiplied on the right, so it turns the spine about its own axes after LookAt
  // has aimed it.
  spine->SetLocalRotation(spine->LocalRotation() * kx::Quat::Euler(SettingsIK.SpineRotation));
}

void EnemyBehaviour::LookAtLerp(kx::Vec3 lookAt, float lerp) {
  AgentMoves::LookAtLerp(transform(), lookAt, lerp, kx::Time::DeltaTime());
}

namespace {
// The tween's callbacks hold a handle instead of the pointer, so if the animator is destroyed
// midway they read 0 and write nothing.
kx::Tween AnimatorFloatTween(kx::Animator* a, const std::string& name, float value) {
  kx::Handle<kx::Animator> h(a);
  return kx::TweenEngine::Global().To([h, name] { return h ? h->GetFloat(name) : 0.0f; },
                                      [h, name](float v) {
                                        if (kx::Animator* an = h.Get()) an->SetFloat(name, v);
                                      },
                                      value, 0.3f);
}
}  // namespace

void EnemyBehaviour::SetForwardAnimatorParameter(float value) {
  // The running blend is ended first; otherwise two tweens would write the same parameter each
  // frame.
  KillSequence(forwardAnimParamSequenceID, false);
  kx::Animator* a = animator.Get();
  if (!a) return;
  Sequence({AnimatorFloatTween(a, AnimatorParameters.ForwardHash, value)}).SetId(forwardAnimParamSequenceID);
}

// Works like the forward blend but under its own id, so the two can run together without ending
// each other.
void EnemyBehaviour::SetStrafeAnimatorParameter(float value) {
  KillSequence(strafeAnimParamSequenceID, false);
  kx::Animator* a = animator.Get();
  if (!a) return;
  Sequence({AnimatorFloatTween(a, AnimatorParameters.StrafeHash, value)}).SetId(strafeAnimParamSequenceID);
}

void EnemyBehaviour::StopNavMeshAgent() { AgentMoves::Stop(navmeshAgent.Get()); }

void EnemyBehaviour::ResumeNavMeshAgent() { AgentMoves::Resume(navmeshAgent.Get()); }

bool EnemyBehaviour::IsPlayerNoticedByRaycast() {
  return senses_.LineOfSight(kx::Time::FrameCount(), VisionSettings.VisionPosition.Get(), player_.Get(),
                             VisionSettings.VisionLayers.value);
}

bool EnemyBehaviour::IsPlayerInFieldOfView() {
  return senses_.InCone(kx::Time::FrameCount(), transform(), player_.Get(), VisionSettings.fov);
}

bool EnemyBehaviour::IsPlayerNoiseDetected() const {
  return Perception::PlayerSenses::Hears(player_.Get(), GetDistanceToPlayer());
}

// Seeing the player in the cone or hearing them is enough; this does not check for walls, so
// callers add the sight line test.
bool EnemyBehaviour::Perceived() { return IsPlayerInFieldOfView() || IsPlayerNoiseDetected(); }

// Search needs the player heard but not in line of sight, while chase and attack need the line
// clear, so search cannot hold together with either of them.
bool EnemyBehaviour::CanChangeStateToSearch() {
  return !IsPlayerNoticedByRaycast() && IsPlayerNoiseDetected() &&
         GetDistanceToPlayer() <= MaxPlayerDetectionRadius &&
         AI_Behaviour.SearchSettings == SearchSettings::Search;
}

// Chase starts at the outer radius but attack at the inner one. With 5 and 8, an idle enemy seeing
// the player at 6 does neither, while one already chasing keeps running until 5. The gap prevents
// flickering between the two.
bool EnemyBehaviour::CanChangeStateToChase() {
  return Perceived() && IsPlayerNoticedByRaycast() && GetDistanceToPlayer() >= OuterAttackRadius &&
         GetDistanceToPlayer() <= MaxPlayerDetectionRadius &&
         AI_Behaviour.SearchSettings == SearchSettings::Search;
}

// SearchSettings is not consulted, so an enemy that may not search or chase still attacks a player
// who comes close.
bool EnemyBehaviour::CanChangeStateToAttack() {
  return Perceived() && IsPlayerNoticedByRaycast() && GetDistanceToPlayer() <= InnerAttackRadius;
}

void EnemyBehaviour::OnBulletHit(PlayerBullet* bullet, float damageMultiplier) {
  if (!bullet) return;
  OnBulletHit(bullet->damage * damageMultiplier, bullet->transform()->Position());
}

void EnemyBehaviour::OnBulletHit(float damage, kx::Vec3 at) {
  // Further hits on a dead enemy change no hit points, call no listeners and draw no blood.
  if (!IsAlive()) return;
  if (TakeHit(hp, damage, hpChanged_, BloodEffect, at)) ChangeState(states_.death.get());
}

// A grenade kills outright without touching hp, so hp listeners are not called. A second one is
// harmless because Change ignores a switch to the running state.
void EnemyBehaviour::OnGrenadeHit(kx::Component*) { ChangeState(states_.death.get()); }

void EnemyBehaviour::OnVehicleCollision() {
  PlayerBehaviour* p = player_.Get();
  // Contact with a vehicle kills only while the player is driving, so a parked one does nothing.
  if (p && p->IsDrivingVehicle()) ChangeState(states_.death.get());
}

// Corrects the settings in order, since each radius check relies on the ones before it. Inner 6,
// outer 4 and detection 3 become inner 4, outer 4.1 and detection 4.2.
void EnemyBehaviour::OnValidate() {
  EnemyWeapon* weapon = WeaponSettings.Weapon.Get();
  if (WeaponSettings.TimeBeforeShot < 0.0f ||
      (weapon && WeaponSettings.TimeBeforeShot > weapon->ShootFrequency)) {
    // The weapon is not null in the second case: a delay that is not negative gets here only
    // through the weapon comparison. A delay of 0.5 with ShootFrequency 0.3 becomes 0.3.
    WeaponSettings.TimeBeforeShot = WeaponSettings.TimeBeforeShot < 0.0f ? 0.0f : weapon->ShootFrequency;
    kx::Log::Error(
        "TimeBeforeShot has to be more or equal 0 and less than EnemyWeapon.shootFrequency. It is a delay "
        "that used "
        "to stop Enemy from tracking player before shoot.");
  }
  if (InnerAttackRadius < 0.0f) {
    InnerAttackRadius = 0.0f;
    kx::Log::Error("InnerAttackRadius must be more than 0.");
  }
  if (OuterAttackRadius < 0.0f) {
    OuterAttackRadius = 0.0f;
    kx::Log::Error("OuterAttackRadius must be more than 0.");
  }
  if (InnerAttackRadius >= OuterAttackRadius) {
    float outer = OuterAttackRadius;
    // Inner drops to the outer value and outer moves up by 0.1, which keeps the gap between
    // attacking and chasing open.
    InnerAttackRadius = outer;
    OuterAttackRadius = outer + 0.1f;
    kx::Log::Error("InnerAttackRadius must be less than OuterAttackRadius.");
  }
  // Written as a negation so that a NaN radius, which fails every comparison, is replaced too.
  if (!(MaxPlayerDetectionRadius > InnerAttackRadius && MaxPlayerDetectionRadius > OuterAttackRadius)) {
    MaxPlayerDetectionRadius = std::max(InnerAttackRadius, OuterAttackRadius) + 0.1f;
    kx::Log::Error("MaxPlayerDetectionRadius must be more than InnerAttackRadius and OuterAttackRadius.");
  }
}

}  // namespace Korvex
