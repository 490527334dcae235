/*
 * Carries out what a zombie does on entering, updating and leaving its states. Entering sets the
 * agent's speed, its stopped or moving condition and the animator flags; leaving clears the flag
 * that the state raised, so the next state starts without it. Patrol also owns a timed wait, and
 * death starts the removal of the object.
 */
#include "game/ai/zombie/ZombieStates.h"

#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/actors/AgentMoves.h"
#include "game/core/Events.h"
#include "game/player/PlayerBehaviour.h"

namespace Korvex {

using Nimbra::Events;
using Zombie = ZombieBehaviour;

namespace {

void SetSpeed(Zombie* host, float speed) {
  if (kx::NavMeshAgent* n = host->Agent()) n->speed = speed;
}

using HostMoves::FaceThePath;
using HostMoves::SetAgentDestination;

}  // namespace

// Idle

void Zombie::IdleState::OnEnter() {
  host->StopNavMeshAgent();
  host->SetAnimatorBool(RunHash, false);
  host->SetAnimatorBool(WalkHash, false);
}

// Patrol

void Zombie::PatrolState::OnEnter() {
  SetSpeed(host, MaxWalkSpeed);
  // destinationIndex outlives the state, so a patrol broken off by a chase resumes at the waypoint
  // it was heading for.
  UpdateDestination(destinationIndex);
  Move();
}

void Zombie::PatrolState::UpdateDestination(int index) {
  const auto& points = host->waypoints;
  // Also covers an empty route: nothing is set and the agent keeps its old destination.
  if (index < 0 || index >= static_cast<int>(points.size())) return;
  kx::Transform* d = points[static_cast<size_t>(index)].Destination.Get();
  if (!d) {
    kx::Log::Error("ZombieBehaviour: waypoint " + std::to_string(index) + " of " +
                   host->gameObject()->Name() + " has no Destination.");
    return;
  }
  SetAgentDestination(host, d->Position());
}

void Zombie::PatrolState::Move() {
  host->ResumeNavMeshAgent();
  host->SetAnimatorBool(WalkHash, true);
}

void Zombie::PatrolState::Stop() {
  host->StopNavMeshAgent();
  host->SetAnimatorBool(WalkHash, false);
}

void Zombie::PatrolState::MoveAfterTime(float time) {
  // The id lets OnExit find and cancel a wait that is still running.
  host->Sequence({host->Delay(time), host->OnFinish([this] { Move(); })}).SetId(WaitSequenceID);
}

// Measured in a straight line to the agent's destination, not along the path. Without an agent it
// is false, so the route never advances.
bool Zombie::PatrolState::IsNearDestination() const {
  kx::NavMeshAgent* n = host->Agent();
  return n && kx::Vec3::Distance(n->destination(), host->GetPosition()) < MinStopDistance;
}

void Zombie::PatrolState::OnUpdate() {
  FaceThePath(host);
  // Nearest threat first: attack, then chase, then search; the route moves on only when none of
  // them applies.
  if (host->CanChangeStateToAttack()) {
    host->ChangeState(host->Attack());
  } else if (host->CanChangeStateToChase()) {
    host->ChangeState(host->Chase());
  } else if (host->CanChangeStateToSearch()) {
    host->ChangeState(host->Search());
  } else if (IsNearDestination()) {
    const auto& points = host->waypoints;
    if (points.empty()) return;
    // Read before the index moves on, because the wait belongs to the point just reached.
    float w = points[static_cast<size_t>(destinationIndex) % points.size()].WaitTime;
    // Wraps at the end of the route: with three points, index 2 is followed by 0.
    destinationIndex = (destinationIndex + 1) % static_cast<int>(points.size());
    Stop();
    // The next destination is set while the zombie is still standing. That normally takes it out
    // of range of its destination, so the following frames don't count another arrival during the
    // wait.
    UpdateDestination(destinationIndex);
    MoveAfterTime(w);
  }
}

void Zombie::PatrolState::OnExit() {
  host->SetAnimatorBool(WalkHash, false);
  // Otherwise the delayed Move could restart the agent and the walk animation in the middle of
  // another state.
  host->KillSequence(WaitSequenceID, false);
}

// Search

void Zombie::SearchState::OnEnter() {
  SetSpeed(host, MaxRunSpeed);
  host->ResumeNavMeshAgent();
  host->SetAnimatorBool(RunHash, true);
  SetOut();
}

void Zombie::SearchState::OnExit() { host->SetAnimatorBool(RunHash, false); }

// Chase

void Zombie::ChaseState::OnEnter() {
  SetSpeed(host, MaxRunSpeed);
  host->SetAnimatorBool(RunHash, true);
  host->ResumeNavMeshAgent();
  UpdateDestination();
}

void Zombie::ChaseState::OnExit() { host->SetAnimatorBool(RunHash, false); }

// Attack: the zombie stands still while its attack animation plays and calls OnAttack.

void Zombie::AttackState::OnEnter() {
  host->SetAnimatorBool(AttackHash, true);
  host->StopNavMeshAgent();
}

void Zombie::AttackState::OnUpdate() {
  // Between the two attack radii the chase test fails, so the zombie goes on striking while its
  // line of sight is clear. Losing that line leads to a search, even if the player makes no noise.
  if (host->CanChangeStateToChase())
    host->ChangeState(host->Chase());
  else if (!host->IsPlayerNoticedByRaycast())
    host->ChangeState(host->Search());
}

void Zombie::AttackState::OnExit() { host->SetAnimatorBool(AttackHash, false); }

// Death

void Zombie::DeathState::OnEnter() {
  kx::GameObject* go = host->gameObject();
  kx::World* world = go->world();
  // Controller and agent are switched off first, so the body no longer blocks the way or follows a
  // path while it lies there.
  if (kx::CharacterController* cc = host->Controller()) cc->SetEnabled(false);
  if (kx::NavMeshAgent* n = host->Agent()) n->SetEnabled(false);
  if (kx::Animator* a = host->GetAnimator()) a->SetTrigger(DeathHash);
  // Tells this zombie's own listeners, such as its health bar; the global event after it tells the
  // rest of the game, the radar marker included.
  host->NotifyDied();
  Events::ZobmieKilled.Call(host);
  // The blood effect has its own object and goes after its own duration, which may be shorter than
  // the body's stay.
  if (kx::ParticleSystem* blood = host->bloodEffect.Get())
    world->Destroy(blood->gameObject(), blood->main.duration);
  // The body remains for dieTime, 20 seconds by default, so the death animation can be seen.
  world->Destroy(go, host->dieTime);
}

// Player died

void Zombie::PlayerDiedState::OnEnter() {
  // Clears all three movement and attack flags, since the player can die while the zombie is in
  // any living state.
  host->StopNavMeshAgent();
  host->SetAnimatorBool(WalkHash, false);
  host->SetAnimatorBool(RunHash, false);
  host->SetAnimatorBool(AttackHash, false);
}

}  // namespace Korvex
