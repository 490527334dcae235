/*
 * Declares the seven states that ZombieBehaviour only names. Idle, search and chase build on
 * behaviour shared with other actors and add the zombie's own animation and speed; patrol, attack,
 * death and the state after the player's death are written for the zombie alone. Each works on its
 * zombie through host.
 */
#pragma once
// The zombie's states. Each update tests its exits in order and switches on the first that holds.
#include <string_view>

#include "engine/math/Math.h"
#include "game/actors/CommonStates.h"
#include "game/ai/zombie/ZombieBehaviour.h"

namespace Korvex {

class ZombieBehaviour::IdleState : public ActorIdleState<ZombieBehaviour> {
 public:
  using ActorIdleState::ActorIdleState;
  void OnEnter() override;
};

class ZombieBehaviour::PatrolState : public ZombieBehaviourState {
 public:
  // Strictly less counts as arrived: 0.9 does, 1.0 does not.
  static constexpr float MinStopDistance = 1.0f;
  static constexpr std::string_view WaitSequenceID = "patrol";
  using ZombieBehaviourState::ZombieBehaviourState;
  std::string_view Name() const override { return "PatrolState"; }

  // Index into the zombie's waypoints, kept between visits to this state; it moves on at arrival,
  // before the wait.
  int destinationIndex = 0;

  void OnEnter() override;
  void OnExit() override;
  void OnUpdate() override;
  void UpdateDestination(int index);
  void Move();
  void Stop();
  void MoveAfterTime(float time);
  bool IsNearDestination() const;
};

// The radius is given as a pointer to member, so the shared code is bound at compile time but
// reads each zombie's own value.
class ZombieBehaviour::SearchState
    : public ActorSearchState<ZombieBehaviour, &ZombieBehaviour::playerDetectionRadius> {
 public:
  using ActorSearchState::ActorSearchState;
  void OnEnter() override;
  void OnExit() override;
};

class ZombieBehaviour::ChaseState
    : public ActorChaseState<ZombieBehaviour, &ZombieBehaviour::playerDetectionRadius> {
 public:
  using ActorChaseState::ActorChaseState;
  void OnEnter() override;
  void OnExit() override;
};

class ZombieBehaviour::AttackState : public ZombieBehaviourState {
 public:
  using ZombieBehaviourState::ZombieBehaviourState;
  std::string_view Name() const override { return "AttackState"; }
  void OnEnter() override;
  void OnExit() override;
  void OnUpdate() override;
};

// Declares no exit of its own: the zombie's object is destroyed from here.
class ZombieBehaviour::DeathState : public ZombieBehaviourState {
 public:
  using ZombieBehaviourState::ZombieBehaviourState;
  std::string_view Name() const override { return "DeathState"; }
  void OnEnter() override;
};

class ZombieBehaviour::PlayerDiedState : public ZombieBehaviourState {
 public:
  using ZombieBehaviourState::ZombieBehaviourState;
  std::string_view Name() const override { return "PlayerDiedState"; }
  void OnEnter() override;
};

}  // namespace Korvex
