/*
 * Holds what a soldier's states share: settings records, hit points, aim data, and handles to its
 * controller, animator, agent and the player. Control passes from the state machine to the current
 * state, which calls back into this class to test what the soldier perceives, move it and switch
 * state. Attack code leaves its aim in the spine fields here. Death is told twice, first to this
 * soldier's own listeners and then through the global EnemyKilled event.
 */
#pragma once
// A soldier: perception of the player (sight cone, line of sight, hearing), hit points, its
// records and the driver of its state machine, with the moves the states make through it.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "game/actors/Notices.h"
#include "game/actors/Perception.h"
#include "game/actors/SightView.h"
#include "game/actors/StateMachine.h"
#include "game/ai/enemy/EnemySettings.h"
#include "game/core/Base.h"

namespace kx {
class Animator;
class CharacterController;
class NavMeshAgent;
class ParticleSystem;
}  // namespace kx

namespace Korvex {

class PlayerBehaviour;
class PlayerBullet;
class EnemyBehaviour;
// EnemyStates.h includes this header, so the states can only be declared here; including it back
// would make the two headers circular.
class IdleState;
class PatrolState;
class SearchState;
class ChaseState;
class AttackState;
class DeathState;
class PlayerDiedState;

using EnemyBehaviourState = ActorState<EnemyBehaviour>;
using EnemyStateMachine = ActorStateMachine<EnemyBehaviour, IdleState, PatrolState, SearchState, ChaseState,
                                            AttackState, DeathState, PlayerDiedState>;

class EnemyBehaviour : public Nimbra::Core::Base, public ActorStateAccessors<EnemyBehaviour> {
 public:
  // Copied with MaxRunAcceleration into the agent on each entry to patrol, search and chase.
  static constexpr float MaxRunSpeed = 5.0f;
  static constexpr float MaxRunAcceleration = 20.0f;
  static constexpr std::string_view forwardAnimParamSequenceID = "f";
  static constexpr std::string_view strafeAnimParamSequenceID = "s";

  EnemyBehaviour();
  ~EnemyBehaviour() override;
  std::string_view TypeName() const override { return "EnemyBehaviour"; }

  EnemyVisionSettings VisionSettings;
  EnemyPatrollingSettings PatrollingSettings;
  EnemyWeaponSettings WeaponSettings;
  EnemyDeathSettings DeathSettings;
  EnemySettingsIK SettingsIK;
  // SearchSettings picks where AttackState goes when it loses the player; AttackMotion decides
  // whether StrafeAttackState starts its left-right loop.
  EnemyAIBehaviour AI_Behaviour;
  const EnemyAnimationParameters AnimatorParameters{};

  float InnerAttackRadius = 35.0f;
  float OuterAttackRadius = 40.0f;
  float MaxPlayerDetectionRadius = 150.0f;
  kx::Handle<kx::ParticleSystem> BloodEffect;
  float hp = 100.0f;
  // Raised by AttackState on entry and lowered on exit. StrafeAttackState lowers it again right
  // after the shared entry code, so it attacks with the flag off.
  bool updateSpineIK = false;
  // Rewritten on each attack update that neither chases nor loses the player, with the same point
  // the weapon is fired at.
  kx::Vec3 spineIKLookAt;

  // Queries.
  float GetHP() const { return hp; }
  bool IsAlive() const;
  bool HasWaypoints() const { return !PatrollingSettings.Waypoints.empty(); }
  float GetDistanceToPlayer() const;
  PlayerBehaviour* Player() const { return player_.Get(); }
  EnemyBehaviourState* CurrentState() const { return states_.Current(); }
  std::string_view CurrentStateName() const;
  kx::CharacterController* Controller() const { return characterController.Get(); }
  kx::Animator* GetAnimator() const { return animator.Get(); }
  kx::NavMeshAgent* Agent() const { return navmeshAgent.Get(); }

  // Hit point and death notices (the health bar listens).
  using Listener = Notices::Listener;
  // Keep the returned id, since removal needs it. A listener that captures its owner must be
  // removed before that owner goes away.
  int AddHpChanged(Listener fn) { return hpChanged_.Add(std::move(fn)); }
  void RemoveHpChanged(int id) { hpChanged_.Remove(id); }
  int AddDied(Listener fn) { return died_.Add(std::move(fn)); }
  void RemoveDied(int id) { died_.Remove(id); }
  // DeathState calls this on entry, before EnemyKilled and before it schedules the soldier's
  // destruction.
  void NotifyDied() { died_.Call(); }

  // Damage entry points.
  void OnBulletHit(PlayerBullet* bullet, float damageMultiplier);
  void OnBulletHit(float damage, kx::Vec3 at);
  void OnGrenadeHit(kx::Component* grenade);
  void OnVehicleCollision();

  // State machine.
  void ChangeState(EnemyBehaviourState* state);
  void InitializeStartState();
  // Idle() ... PlayerDied() come from ActorStateAccessors.

  // Moves the states make.
  void LookAtLerp(kx::Vec3 lookAt, float lerp);
  // The states pass 1 while travelling and 0 when they halt; the strafe twin also takes -1 and 1
  // for the two sides.
  void SetForwardAnimatorParameter(float value);
  void SetStrafeAnimatorParameter(float value);
  void StopNavMeshAgent();
  void ResumeNavMeshAgent();

  // Perception.
  bool IsPlayerNoticedByRaycast();
  bool IsPlayerNoiseDetected() const;
  bool IsPlayerInFieldOfView();
  bool CanChangeStateToSearch();
  bool CanChangeStateToChase();
  bool CanChangeStateToAttack();

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void OnValidate() override;

  void OnPlayerDied();

 private:
  friend class ActorSightView<EnemyBehaviour>;
  friend class ActorStateAccessors<EnemyBehaviour>;
  bool Perceived();

  kx::Handle<kx::CharacterController> characterController;
  kx::Handle<kx::Animator> animator;
  kx::Handle<kx::NavMeshAgent> navmeshAgent;
  kx::Handle<PlayerBehaviour> player_;

  EnemyStateMachine states_;

  Notices hpChanged_, died_;

  Perception::PlayerSenses senses_;
  bool subscribed_ = false;
};

// The view of one soldier's sight for debug drawing.
using EnemyBehaviourDebugFriend = ActorSightView<EnemyBehaviour>;

}  // namespace Korvex
