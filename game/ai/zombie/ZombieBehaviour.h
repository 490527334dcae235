#pragma once
// A zombie: the soldier's senses with shorter reach, hit points, a patrol route and a state
// machine of seven states that walk, run and strike. The blow is dealt by the attack animation,
// which calls OnAttack at the moment the arms come down.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/content/Registry.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "game/actors/Notices.h"
#include "game/actors/Perception.h"
#include "game/actors/SightView.h"
#include "game/actors/StateMachine.h"
#include "game/core/Base.h"

namespace kx {
class Animator;
class CharacterController;
class NavMeshAgent;
class ParticleSystem;
class Transform;
}  // namespace kx

namespace Korvex {

class PlayerBehaviour;
class PlayerBullet;
class ZombieBehaviour;

struct Waypoint {
  kx::Handle<kx::Transform> Destination;
  float WaitTime = 0.0f;  // seconds to stand at this point before walking on
};

using ZombieBehaviourState = ActorState<ZombieBehaviour>;

class ZombieBehaviour : public Nimbra::Core::Base, public ActorStateAccessors<ZombieBehaviour> {
 public:
  class IdleState;
  class PatrolState;
  class SearchState;
  class ChaseState;
  class AttackState;
  class DeathState;
  class PlayerDiedState;
  using StateMachine = ActorStateMachine<ZombieBehaviour, IdleState, PatrolState, SearchState, ChaseState,
                                         AttackState, DeathState, PlayerDiedState>;

  static constexpr float MaxWalkSpeed = 2.0f;
  static constexpr float MaxRunSpeed = 3.0f;
  static constexpr float InnerAttackRadius = 1.0f;
  static constexpr float OuterAttackRadius = 2.0f;

  // Animator parameter ids, worked out once from their names.
  static const int WalkHash;
  static const int RunHash;
  static const int AttackHash;
  static const int DeathHash;

  ZombieBehaviour();
  ~ZombieBehaviour() override;
  std::string_view TypeName() const override { return "ZombieBehaviour"; }

  float fov = 60.0f;  // half-angle of the sight cone, degrees
  float playerDetectionRadius = 75.0f;
  kx::Handle<kx::Transform> visionPosition;
  kx::LayerMask visionLayers{1u};
  float damage = 5.0f;
  float AttackSphereRadius = 0.3f;
  kx::Vec3 AttackSphereOffset{0.0f, 1.0f, 1.0f};  // in the zombie's own frame
  std::vector<Waypoint> waypoints;
  kx::Handle<kx::ParticleSystem> bloodEffect;
  float dieTime = 20.0f;
  float hp = 100.0f;

  // Queries.
  float GetHP() const { return hp; }
  bool IsAlive() const;
  bool HasWaypoints() const { return !waypoints.empty(); }
  float GetDistanceToPlayer() const;
  PlayerBehaviour* Player() const { return player_.Get(); }
  ZombieBehaviourState* CurrentState() const { return states_.Current(); }
  std::string_view CurrentStateName() const;
  kx::CharacterController* Controller() const { return characterController.Get(); }
  kx::Animator* GetAnimator() const { return animator.Get(); }
  kx::NavMeshAgent* Agent() const { return navmeshAgent.Get(); }
  // Where the blow's sphere sits now.
  kx::Vec3 AttackSphereCentre() const;

  // Hit point and death notices (the health bar listens).
  using Listener = Notices::Listener;
  int AddHpChanged(Listener fn) { return hpChanged_.Add(std::move(fn)); }
  void RemoveHpChanged(int id) { hpChanged_.Remove(id); }
  int AddDied(Listener fn) { return died_.Add(std::move(fn)); }
  void RemoveDied(int id) { died_.Remove(id); }
  void NotifyDied() { died_.Call(); }

  // Damage entry points: a player bullet through a hit zone, a grenade's blast (kills outright),
  // a vehicle running it over (kills while the player drives).
  void OnBulletHit(PlayerBullet* bullet, float damageMultiplier);
  void OnBulletHit(float damage, kx::Vec3 at);
  void OnGrenadeHit(kx::Component* grenade);
  void OnVehicleCollision();

  // The blow, called by the attack animation: one hit on a player inside the attack sphere.
  void OnAttack();

  // State machine.
  void ChangeState(ZombieBehaviourState* state);
  void InitializeStartState();
  // Idle() ... PlayerDied() come from ActorStateAccessors.

  // Moves the states make.
  void LookAtLerp(kx::Vec3 lookAt, float lerp);
  void StopNavMeshAgent();
  void ResumeNavMeshAgent();
  void SetAnimatorBool(int id, bool value);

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
  void OnDestroy() override;
  void OnValidate() override;

  void OnPlayerDied();

 private:
  friend class ActorSightView<ZombieBehaviour>;
  friend class ActorStateAccessors<ZombieBehaviour>;
  bool Perceived();

  kx::Handle<kx::CharacterController> characterController;
  kx::Handle<kx::Animator> animator;
  kx::Handle<kx::NavMeshAgent> navmeshAgent;
  kx::Handle<PlayerBehaviour> player_;

  StateMachine states_;

  Notices hpChanged_, died_;

  Perception::PlayerSenses senses_;
  std::vector<kx::Collider*> overlaps_;  // reused by every blow
  bool subscribed_ = false;
};

// The view of one zombie's sight for debug drawing.
using ZombieBehaviourDebugFriend = ActorSightView<ZombieBehaviour>;

}  // namespace Korvex
