/*
 * Carries out the soldier's behaviour through its host: entry code sets the agent and animator,
 * and updates test perception and switch state. Patrol, search and chase move the agent, while
 * attack halts it, aims and fires. Timed steps run as host sequences with an id, and the state
 * that starts one kills it on exit so it can't act on the next state. Death turns movement off,
 * tells listeners and schedules the clean-up.
 */
#include "game/ai/enemy/EnemyStates.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/actors/AgentMoves.h"
#include "game/ai/enemy/EnemyWeapon.h"
#include "game/core/Events.h"
#include "game/player/PlayerBehaviour.h"

namespace Korvex {

using Nimbra::Events;

namespace {

void MovingSetUp(EnemyBehaviour* host) {
  if (kx::NavMeshAgent* n = host->Agent()) {
    n->speed = EnemyBehaviour::MaxRunSpeed;
    n->acceleration = EnemyBehaviour::MaxRunAcceleration;
  }
}

using HostMoves::FaceThePath;
using HostMoves::PlayerPosition;
using HostMoves::SetAgentDestination;

}  // namespace

// Idle

void IdleState::OnEnter() {
  host->StopNavMeshAgent();
  host->SetForwardAnimatorParameter(0.0f);
  host->SetStrafeAnimatorParameter(0.0f);
}

// Patrol

void PatrolState::OnEnter() {
  MovingSetUp(host);
  UpdateDestination(destinationIndex);
  Move();
}

void PatrolState::UpdateDestination(int index) {
  const auto& points = host->PatrollingSettings.Waypoints;
  // An empty route or an index outside it leaves the agent's destination as it was.
  if (index < 0 || index >= static_cast<int>(points.size())) return;
  kx::Transform* d = points[static_cast<size_t>(index)].Destination.Get();
  if (!d) {
    kx::Log::Error("PatrolState: waypoint " + std::to_string(index) + " of " + host->gameObject()->Name() +
                   " has no Destination.");
    return;
  }
  SetAgentDestination(host, d->Position());
}

void PatrolState::Move() {
  host->ResumeNavMeshAgent();
  host->SetForwardAnimatorParameter(1.0f);
  host->SetStrafeAnimatorParameter(0.0f);
}

void PatrolState::Stop() {
  host->StopNavMeshAgent();
  host->SetForwardAnimatorParameter(0.0f);
}

void PatrolState::MoveAfterTime(float time) {
  // The id lets OnExit cancel the wait before Move runs.
  host->Sequence({host->Delay(time), host->OnFinish([this] { Move(); })}).SetId(WaitSequenceID);
}

bool PatrolState::IsNearDestination() const {
  kx::NavMeshAgent* n = host->Agent();
  // Without an agent this is false, so the route never advances.
  return n && kx::Vec3::Distance(n->destination(), host->GetPosition()) < MinStopDistance;
}

void PatrolState::OnUpdate() {
  FaceThePath(host);
  // Attack is tested before chase and chase before search, so the strongest reaction wins when
  // several hold. The route advances only when none does.
  if (host->CanChangeStateToAttack()) {
    host->ChangeState(host->Attack());
  } else if (host->CanChangeStateToChase()) {
    host->ChangeState(host->Chase());
  } else if (host->CanChangeStateToSearch()) {
    host->ChangeState(host->Search());
  } else if (IsNearDestination()) {
    const auto& points = host->PatrollingSettings.Waypoints;
    if (points.empty()) return;
    // The wait belongs to the waypoint just reached, so it is read before the index moves on.
    float w = points[static_cast<size_t>(destinationIndex) % points.size()].WaitTime;
    // Wraps to the start: with three waypoints, index 2 becomes (2 + 1) % 3 = 0.
    destinationIndex = (destinationIndex + 1) % static_cast<int>(points.size());
    Stop();
    // Set before the wait rather than after it, so that IsNearDestination measures to the next
    // waypoint. While the old one stayed the target, each update would find the soldier near it
    // and begin the wait again.
    UpdateDestination(destinationIndex);
    MoveAfterTime(w);
  }
}

// A wait left running would call Move later and set the agent going again in the middle of an
// attack.
void PatrolState::OnExit() { host->KillSequence(WaitSequenceID, false); }

// Search

void SearchState::OnEnter() {
  MovingSetUp(host);
  host->ResumeNavMeshAgent();
  host->SetForwardAnimatorParameter(1.0f);
  host->SetStrafeAnimatorParameter(0.0f);
  SetOut();
}

// Chase

void ChaseState::OnEnter() {
  MovingSetUp(host);
  host->SetForwardAnimatorParameter(1.0f);
  host->SetStrafeAnimatorParameter(0.0f);
  host->ResumeNavMeshAgent();
  UpdateDestination();
}

// Attack

void AttackState::OnEnter() {
  host->SetForwardAnimatorParameter(0.0f);
  host->SetStrafeAnimatorParameter(0.0f);
  host->StopNavMeshAgent();
  host->updateSpineIK = true;
  // Forces a fresh aim point on the first update, instead of one kept from an earlier attack.
  canLookAtPlayer = true;
}

kx::Vec3 AttackState::GetShootPoint() {
  // While the flag is down the last point is returned unchanged, so the coming shot goes where the
  // player was and a moving player can dodge it.
  if (canLookAtPlayer) {
    PlayerBehaviour* p = host->Player();
    bool crouching = p && p->IsCrouching();
    lastShootPoint = PlayerPosition(host) + (crouching ? playerCrouchOffset : playerStandOffset);
  }
  return lastShootPoint;
}

bool AttackState::IsPlayerLost() { return !host->IsPlayerNoticedByRaycast(); }

void AttackState::OnUpdate() {
  // Chase is tested first; only if it fails is sight checked, and only with the player in sight
  // does the soldier aim and fire.
  if (host->CanChangeStateToChase()) {
    host->ChangeState(host->Chase());
  } else if (IsPlayerLost()) {
    if (host->AI_Behaviour.SearchSettings == SearchSettings::Search)
      host->ChangeState(host->Search());
    else if (host->HasWaypoints())
      host->ChangeState(host->Patrol());
    else
      host->ChangeState(host->Idle());
  } else {
    kx::Vec3 p = GetShootPoint();
    host->LookAtLerp(p, 5.0f);
    host->spineIKLookAt = p;
    EnemyWeapon* weapon = host->WeaponSettings.Weapon.Get();
    // Fire returns false during its cool-down, so the block below runs once per shot, not once per
    // frame.
    if (weapon && weapon->Fire(p)) {
      // The aim follows again after a shot, then freezes TimeBeforeShot seconds before the next.
      // With the defaults, 0.14 - 0.1 = 0.04, so it follows for 0.04 s and holds for about 0.1 s.
      canLookAtPlayer = true;
      host->DelayAction(
          weapon->ShootFrequency - host->WeaponSettings.TimeBeforeShot, [this] { canLookAtPlayer = false; },
          false);
    }
  }
}

void AttackState::OnExit() { host->updateSpineIK = false; }

// Strafing attack

void StrafeAttackState::OnEnter() {
  AttackState::OnEnter();
  // Must follow the shared entry code, which raises the flag.
  host->updateSpineIK = false;
  MoveLeftRight();
}

void StrafeAttackState::MoveLeftRight() {
  if (host->AI_Behaviour.AttackMotion != AttackMotion::Strafe) return;
  // The flip comes before the delay, so a direction of 1 starts the first leg at -1. Each leg
  // lasts strafeTime: 3 units per second for 0.8 s is about 2.4 units before turning back.
  host->Sequence({host->OnFinish([this] {
                    moveDirection = -moveDirection;
                    host->SetStrafeAnimatorParameter(moveDirection);
                  }),
                  host->Delay(strafeTime)})
      .SetLoops(-1)
      .SetId(attackMotionSequence);
}

void StrafeAttackState::OnUpdate() {
  AttackState::OnUpdate();
  kx::CharacterController* cc = host->Controller();
  // Scaled by frame time to keep the speed independent of frame rate; a 0.02 s frame moves the
  // soldier 0.06 units.
  if (cc && cc->isActiveAndEnabled())
    cc->Move(host->transform()->Right() * (moveDirection * strafeSpeed * kx::Time::DeltaTime()));
}

void StrafeAttackState::OnExit() {
  host->updateSpineIK = false;
  // The loop has no end of its own; left alive, it would keep writing the strafe parameter in the
  // next state.
  host->KillSequence(attackMotionSequence, false);
}

// Death

void DeathState::OnEnter() {
  kx::GameObject* go = host->gameObject();
  kx::World* world = go->world();
  // The controller and agent go off first, so neither moves the body while it falls or plays its
  // death animation.
  if (kx::CharacterController* cc = host->Controller()) cc->SetEnabled(false);
  if (kx::NavMeshAgent* n = host->Agent()) n->SetEnabled(false);
  if (host->DeathSettings.IsRagdolled) {
    // The animator must stop before the bodies turn dynamic, or both would drive the same bones.
    if (kx::Animator* a = host->GetAnimator()) a->SetEnabled(false);
    std::vector<kx::Rigidbody*> bodies;
    go->GetComponentsInChildren<kx::Rigidbody>(bodies, true);
    for (kx::Rigidbody* b : bodies) b->SetKinematic(false);
  } else {
    host->SetForwardAnimatorParameter(0.0f);
    host->SetStrafeAnimatorParameter(0.0f);
    if (kx::Animator* a = host->GetAnimator()) a->SetTrigger(host->AnimatorParameters.DieHash);
  }
  float dieTime = host->DeathSettings.EnemyDieTime;
  for (const auto& handle : host->DeathSettings.Items) {
    kx::GameObject* item = handle.Get();
    if (!item) continue;
    // Detached with its world placement kept, so the item falls on its own and needs its own timed
    // destruction below.
    item->transform()->SetParent(nullptr, true);
    if (kx::Rigidbody* rb = item->GetComponent<kx::Rigidbody>())
      rb->SetKinematic(false);
    else
      kx::Log::Error("DeathState: item " + item->Name() + " of " + go->Name() + " has no Rigidbody.");
    world->Destroy(item, dieTime);
  }
  host->NotifyDied();
  // Sent while the soldier still exists, so listeners can compare or read the pointer.
  // EnemyGenerator may spawn the next wave inside this call.
  Events::EnemyKilled.Call(host);
  if (kx::ParticleSystem* blood = host->BloodEffect.Get())
    world->Destroy(blood->gameObject(), blood->main.duration);
  // The body stays for EnemyDieTime seconds, the same delay its dropped items get.
  world->Destroy(go, dieTime);
}

// Player died

void PlayerDiedState::OnEnter() {
  host->StopNavMeshAgent();
  host->SetForwardAnimatorParameter(0.0f);
  host->SetStrafeAnimatorParameter(0.0f);
}

}  // namespace Korvex
