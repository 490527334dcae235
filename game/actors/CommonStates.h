#pragma once
// The states whose choices soldiers and zombies make alike: standing idle, searching where the
// player was heard, and chasing the player. Each host's own state adds how it enters and leaves
// (its pace and its animation). `DetectionRadius` is the host's reach of perception: a player
// farther away is lost.
#include <string_view>

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "game/actors/HostMoves.h"
#include "game/actors/StateMachine.h"

namespace Korvex {

// Waits, and goes searching, chasing or attacking on the first of those that holds.
template <class Host>
class ActorIdleState : public ActorState<Host> {
 public:
  using ActorState<Host>::ActorState;
  std::string_view Name() const override { return "IdleState"; }

  void OnUpdate() override {
    Host* h = this->host;
    if (h->CanChangeStateToSearch())
      h->ChangeState(h->Search());
    else if (h->CanChangeStateToChase())
      h->ChangeState(h->Chase());
    else if (h->CanChangeStateToAttack())
      h->ChangeState(h->Attack());
  }
};

// Walks to where the player was heard, and heads there again while the player is still heard and
// not seen. It gives up at the spot once the player is out of sight or out of reach, and attacks
// only after the chance to has held for `timeToStop` seconds.
template <class Host, float Host::*DetectionRadius>
class ActorSearchState : public ActorState<Host> {
 public:
  static constexpr float stopDistance = 0.5f;
  static constexpr float timeToStop = 0.3f;
  using ActorState<Host>::ActorState;
  std::string_view Name() const override { return "SearchState"; }

  kx::Vec3 playerPosition;
  float expiredTimeToAttackState = timeToStop;

  void OnUpdate() override {
    Host* h = this->host;
    HostMoves::FaceThePath(h);
    if (CanChangeStateToIdle())
      h->ChangeState(h->Idle());
    else if (CanChangeStateToAttack())
      h->ChangeState(h->Attack());
    else if (h->CanChangeStateToChase())
      h->ChangeState(h->Chase());
    else if (IsNeedRecalculation())
      RecalculateDestination();
  }

  void RecalculateDestination() {
    playerPosition = HostMoves::PlayerPosition(this->host);
    HostMoves::SetAgentDestination(this->host, playerPosition);
  }

  bool CanChangeStateToIdle() {
    Host* h = this->host;
    return kx::Vec3::Distance(playerPosition, h->GetPosition()) <= stopDistance &&
           (!h->IsPlayerNoticedByRaycast() || h->GetDistanceToPlayer() >= h->*DetectionRadius);
  }

  bool CanChangeStateToAttack() {
    if (this->host->CanChangeStateToAttack())
      expiredTimeToAttackState -= kx::Time::DeltaTime();
    else
      expiredTimeToAttackState = timeToStop;
    return expiredTimeToAttackState < 0.0f;
  }

  bool IsNeedRecalculation() {
    return this->host->IsPlayerNoiseDetected() && !this->host->IsPlayerNoticedByRaycast();
  }

 protected:
  // Heads for the player and starts the wait before an attack afresh; the host's own state calls
  // it last on entering.
  void SetOut() {
    RecalculateDestination();
    expiredTimeToAttackState = timeToStop;
  }
};

// Runs after the player, heading again every fourth frame. It attacks when it can, and searches
// once the player is out of sight or out of reach.
template <class Host, float Host::*DetectionRadius>
class ActorChaseState : public ActorState<Host> {
 public:
  using ActorState<Host>::ActorState;
  std::string_view Name() const override { return "ChaseState"; }

  void OnUpdate() override {
    Host* h = this->host;
    HostMoves::FaceThePath(h);
    if (h->CanChangeStateToAttack())
      h->ChangeState(h->Attack());
    else if (IsPlayerLost())
      h->ChangeState(h->Search());
    else if (kx::Time::FrameCount() % 4 == 0)
      UpdateDestination();
  }

  void UpdateDestination() {
    HostMoves::SetAgentDestination(this->host, HostMoves::PlayerPosition(this->host));
  }

  bool IsPlayerLost() {
    Host* h = this->host;
    return !h->IsPlayerNoticedByRaycast() || h->GetDistanceToPlayer() > h->*DetectionRadius;
  }
};

}  // namespace Korvex
