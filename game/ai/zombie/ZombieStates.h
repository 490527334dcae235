#pragma once
// The zombie's states. Each update tests its exits in order and switches on the first that holds.
#include <string_view>

#include "engine/math/Math.h"
#include "game/ai/zombie/ZombieBehaviour.h"

namespace Korvex {

class ZombieBehaviour::IdleState : public ZombieBehaviourState {
 public:
  using ZombieBehaviourState::ZombieBehaviourState;
  std::string_view Name() const override { return "IdleState"; }
  void OnEnter() override;
  void OnUpdate() override;
};

class ZombieBehaviour::PatrolState : public ZombieBehaviourState {
 public:
  static constexpr float MinStopDistance = 1.0f;
  static constexpr std::string_view WaitSequenceID = "patrol";
  using ZombieBehaviourState::ZombieBehaviourState;
  std::string_view Name() const override { return "PatrolState"; }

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

class ZombieBehaviour::SearchState : public ZombieBehaviourState {
 public:
  static constexpr float stopDistance = 0.5f;
  static constexpr float timeToStop = 0.3f;
  using ZombieBehaviourState::ZombieBehaviourState;
  std::string_view Name() const override { return "SearchState"; }

  kx::Vec3 playerPosition;
  float expiredTimeToAttackState = timeToStop;

  void OnEnter() override;
  void OnExit() override;
  void OnUpdate() override;
  void RecalculateDestination();
  bool CanChangeStateToIdle();
  bool CanChangeStateToAttack();
  bool IsNeedRecalculation();
};

class ZombieBehaviour::ChaseState : public ZombieBehaviourState {
 public:
  using ZombieBehaviourState::ZombieBehaviourState;
  std::string_view Name() const override { return "ChaseState"; }
  void OnEnter() override;
  void OnExit() override;
  void OnUpdate() override;
  void UpdateDestination();
  bool IsPlayerLost();
};

class ZombieBehaviour::AttackState : public ZombieBehaviourState {
 public:
  using ZombieBehaviourState::ZombieBehaviourState;
  std::string_view Name() const override { return "AttackState"; }
  void OnEnter() override;
  void OnExit() override;
  void OnUpdate() override;
};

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
