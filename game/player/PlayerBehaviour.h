#pragma once
// The player character: one component with a movement side (walking, running, gravity, jumping,
// crouching, vehicle posture, noise) and a combat side (weapon slots and changes, aiming, fire and
// the aim point, reload, pick-up and drop, grenades, hit points, death, spine and left-hand IK).
//
// It never reads devices: it reads Korvex::InputController and answers the request events.
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/scene/Routine.h"
#include "game/core/Base.h"
#include "game/player/PlayerSettings.h"

namespace kx {
class Animator;
class CharacterController;
class Component;
class GameObject;
class Transform;
namespace content {
class Registry;
}
}  // namespace kx

namespace Korvex {

class EnemyBullet;
class ZombieBehaviour;
class PlayerWeapon;

class PlayerBehaviour : public Nimbra::Core::Base {
 public:
  static constexpr float MaxHP = 100.0f;
  static constexpr int MaxWeaponCount = 8;

  std::string_view TypeName() const override { return "PlayerBehaviour"; }

  // The live player, or null.
  static PlayerBehaviour* GetInstance() { return instance_.Get(); }
  // Every object's tweened Move stays callable beside the player's own per-frame move.
  using Nimbra::Core::Base::Move;

  PlayerMovementSettings movementSettings;
  PlayerCrouchSettings crouchSettings;
  PlayerAnimationParameters animationsParameters;
  PlayerSounds sounds;
  PlayerSettingsIK IkSettings;
  PlayerWeaponSettings weaponSettings;
  PlayerGrenadeSettings grenadeSettings;
  float hp = MaxHP;

  // Movement state.
  bool IsAlive() const { return isAlive_; }
  bool IsGrounded() const { return isGrounded_; }
  bool IsJumping() const { return isJumping_; }
  bool IsRunning() const { return isRunning_; }
  bool IsCrouching() const { return isCrouching_; }
  bool IsDrivingVehicle() const { return isDrivingVehicle_; }
  // Set and cleared by the vehicle ability, together with the vehicle.
  void SetIsDrivingVehicle(bool driving) { isDrivingVehicle_ = driving; }
  kx::Component* DrivingVehicle() const { return drivingVehicle_.Get(); }
  void SetDrivingVehicle(kx::Component* vehicle) { drivingVehicle_ = vehicle; }
  template <class V>
  V* DrivingVehicleAs() const {
    return dynamic_cast<V*>(drivingVehicle_.Get());
  }
  float GetNoise() const;
  float Noise() const { return GetNoise(); }
  // The smoothed input and the fall speed, for the camera, companions and tests.
  float SmoothedForward() const { return _forward; }
  float SmoothedStrafe() const { return _strafe; }
  float FallSpeed() const { return _gravity; }
  bool IsJumpPushActive() const { return _jumpingTriggered; }
  kx::CharacterController* Controller() const { return characterController_.Get(); }
  kx::Animator* GetAnimator() const { return animator_.Get(); }

  // Combat state.
  bool IsAiming() const { return isAiming_; }
  bool IsFire() const { return isFire_; }
  bool IsReloading() const { return isReloading_; }
  bool IsSwapingWeapon() const { return isSwapingWeapon_; }
  bool IsUnarmedMode() const { return isUnarmedMode_; }
  bool IsThrowingGrenade() const { return isThrowingGrenade_; }
  int CurrentWeaponIndex() const { return currentWeaponIndex_; }
  PlayerWeapon* CurrentWeaponBehaviour() const;
  kx::Vec3 FirePoint() const { return firePoint_; }
  kx::Transform* FireHitObject() const { return fireHitObject_.Get(); }
  kx::GameObject* CurrentGrenade() const { return _currentGrenade.Get(); }
  float GetMaxHP() const { return MaxHP; }
  float GetCurrentHP() const { return hp; }

  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void OnAnimatorIK(int layer) override;
  void OnDestroy() override;
  void OnValidate() override;

  // Request handlers.
  void OnJumpRequested();
  void OnCrouchRequested();
  void OnFireRequested();
  void OnReloadRequested();
  void OnSwapWeaponRequested(int index);
  void OnDropWeaponRequested(int index);
  void OnGrenadeStartThrowRequest();
  void OnGrenadeFinishThrowRequest();
  void OnAimActivateRequested();
  void OnPlayerGetInVehicle();
  void OnPlayerGetOutVehicle();

  // Movement.
  void Crouch();
  void Stand();
  void CharacterControllerJump();
  // Animation events.
  void StartJumping() { isJumping_ = true; }
  void FinishedJumping() { isJumping_ = false; }
  void LandSound();
  void StartChangingWeapon() { isSwapingWeapon_ = true; }
  void UnequipEvent();
  void FinishChangingWeapon() { isSwapingWeapon_ = false; }
  void FinishedReloading();
  void GrenadeStartFlying();
  void GrenadeThrown() { isThrowingGrenade_ = false; }

  // Combat.
  void ActivateAiming();
  void DeactivateAiming();
  void Fire();
  void Reload();
  void SetCurrentWeapon(int index);
  void SetCurrentWeaponUtiliy(int index);
  void HideCurrentWeapon() { ChangeWeaponUtility(true); }
  void ChangeWeaponUtility(bool hideWeapon);
  // A free slot, and no grenade in the hand.
  bool CanPickUpWeapon() const;
  // Whether the gun sits in one of the slots.
  bool HoldsWeapon(const PlayerWeapon* weapon) const;
  void PickUpWeapon(PlayerWeapon* newWeapon);
  void DropWeapon(int index);
  kx::Vec3 GetGreandeVelocity() const;
  void GrenadeStartThrow();
  void GrenadeFinishThrow();
  void Die();

  // Damage entry points. The bullet and the zombie pass their own damage.
  void OnBulletHit(EnemyBullet* bullet, float damage);
  void OnZombieHit(ZombieBehaviour* zombie, float damage);
  template <class Bullet>
  void OnBulletHit(Bullet* bullet) {
    OnBulletHit(bullet, bullet->damage);
  }
  template <class Zombie>
  void OnZombieHit(Zombie* zombie) {
    OnZombieHit(zombie, zombie->damage);
  }
  // Kills when the grenade is less than 2 units away.
  void OnGrenadeHit(kx::Component* grenade);
  void OnGrenadeHitAt(kx::Vec3 grenadePosition);
  void IncreaseHP(float d) { AddDeltaHP(d); }
  void DecreaseHP(float d) { AddDeltaHP(-d); }
  void AddDeltaHP(float d);

  // Selects the gun chosen in the menu (its tag is stored) when the player carries one.
  class SelectMenuWeaponUtil {
   public:
    SelectMenuWeaponUtil() = default;
    explicit SelectMenuWeaponUtil(PlayerBehaviour* player) : player_(player) {}
    void SelectMenuWeapon() const;

   private:
    kx::Handle<PlayerBehaviour> player_;
  };

 private:
  friend void RegisterPlayerTypes(kx::content::Registry&);

  void InitializeWeapon();
  void CheckLayer() const;
  void GroundCheck();
  void Walk(float dt);
  void Run();
  void ApplyGravity(float dt);
  void Move(float dt);
  void UpdateFirePoint();
  void SpineAim();
  kx::Routine StopJump();
  kx::Routine UpdateIsFire();
  void Subscribe();
  void Unsubscribe();
  void SetCurrentWeaponBehaviour(PlayerWeapon* weapon);
  // Stops the reload of a gun leaving the hand; its rounds stay where they were.
  void CancelReloadOf(PlayerWeapon* weapon);

  void AnimSetFloat(const std::string& name, float v) const;
  void AnimSetBool(const std::string& name, bool v) const;
  void AnimSetInt(const std::string& name, int v) const;
  void AnimTrigger(const std::string& name) const;
  float AnimGetFloat(const std::string& name, float fallback) const;

  static inline kx::Handle<PlayerBehaviour> instance_;

  kx::Handle<kx::CharacterController> characterController_;
  kx::Handle<kx::Animator> animator_;
  kx::Handle<kx::Component> drivingVehicle_;
  bool isAlive_ = true;
  bool isGrounded_ = false;
  bool isJumping_ = false;
  bool isRunning_ = false;
  bool isCrouching_ = false;
  bool isDrivingVehicle_ = false;

  float _forward = 0.0f;
  float _strafe = 0.0f;
  float _movementLerpSpeed = 15.0f;
  float _gravity = 0.0f;
  float _gravityModifier = 9.81f;
  float _baseGravity = 50.0f;
  float _resetGravityValue = 1.2f;
  bool _resetGravity = false;
  bool _jumpingTriggered = false;
  float _characterControllerInitialHeight = 2.0f;
  kx::Vec3 _characterControllerInitialCenter;

  bool isAiming_ = false;
  bool isFire_ = false;
  bool isReloading_ = false;
  bool isSwapingWeapon_ = false;
  bool isUnarmedMode_ = false;
  bool isThrowingGrenade_ = false;
  int currentWeaponIndex_ = -1;
  kx::Handle<kx::GameObject> _currentGrenade;
  // The gun whose reload runs: the reload finishes on it even if the gun in hand changed.
  kx::Handle<PlayerWeapon> reloadingWeapon_;
  kx::Vec3 firePoint_;
  kx::Handle<kx::Transform> fireHitObject_;
  kx::RoutineHandle fireCoroutine;
  bool subscribed_ = false;
};

}  // namespace Korvex
