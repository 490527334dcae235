/*
 * Gives each behaviour of the soldier its own class, all working on the shared host. Idle, search
 * and chase take their common logic from actor templates and add only the soldier's entry steps,
 * while patrol and attack carry their own updates. The strafing attack builds on the plain one and
 * adds sideways motion.
 */
#pragma once
// The soldier's states. Each update tests its exits in order and switches on the first that holds.
#include <string_view>

#include "engine/math/Math.h"
#include "game/actors/CommonStates.h"
#include "game/ai/enemy/EnemyBehaviour.h"

namespace Korvex {

class IdleState : public ActorIdleState<EnemyBehaviour> {
 public:
  using ActorIdleState::ActorIdleState;
  void OnEnter() override;
};

class PatrolState : public EnemyBehaviourState {
 public:
  static constexpr float MinStopDistance = 1.0f;
  static constexpr std::string_view WaitSequenceID = "patrol";
  using EnemyBehaviourState::EnemyBehaviourState;
  std::string_view Name() const override { return "PatrolState"; }

  // Not reset on entry, so a soldier returning to patrol heads for the waypoint it was going to
  // before.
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

// The member pointer tells the shared template which of the host's radii to use; ChaseState passes
// the same one.
class SearchState : public ActorSearchState<EnemyBehaviour, &EnemyBehaviour::MaxPlayerDetectionRadius> {
 public:
  using ActorSearchState::ActorSearchState;
  void OnEnter() override;
};

class ChaseState : public ActorChaseState<EnemyBehaviour, &EnemyBehaviour::MaxPlayerDetectionRadius> {
 public:
  using ActorChaseState::ActorChaseState;
  void OnEnter() override;
};

class AttackState : public EnemyBehaviourState {
 public:
  using EnemyBehaviourState::EnemyBehaviourState;
  std::string_view Name() const override { return "AttackState"; }

  // True while the aim follows the player; a delayed action lowers it shortly before the next
  // shot.
  bool canLookAtPlayer = true;
  kx::Vec3 lastShootPoint;
  // Added to the player's position to raise the aim: 1.5 units standing, 1 crouching.
  kx::Vec3 playerStandOffset{0.0f, 1.5f, 0.0f};
  kx::Vec3 playerCrouchOffset{0.0f, 1.0f, 0.0f};

  void OnEnter() override;
  void OnExit() override;
  void OnUpdate() override;
  kx::Vec3 GetShootPoint();
  bool IsPlayerLost();
};

class StrafeAttackState : public AttackState {
 public:
  using AttackState::AttackState;
  std::string_view Name() const override { return "StrafeAttackState"; }

  float moveDirection = 1.0f;
  float strafeSpeed = 3.0f;
  float strafeTime = 0.8f;
  // Names the endless strafe loop so that OnExit can kill it.
  std::string attackMotionSequence = "at";

  void OnEnter() override;
  void OnExit() override;
  void OnUpdate() override;
  void MoveLeftRight();
};

// Has no update, so it tests no exits; all its work happens on entry.
class DeathState : public EnemyBehaviourState {
 public:
  using EnemyBehaviourState::EnemyBehaviourState;
  std::string_view Name() const override { return "DeathState"; }
  void OnEnter() override;
};

class PlayerDiedState : public EnemyBehaviourState {
 public:
  using EnemyBehaviourState::EnemyBehaviourState;
  std::string_view Name() const override { return "PlayerDiedState"; }
  void OnEnter() override;
};

}  // namespace Korvex
