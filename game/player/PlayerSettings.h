#pragma once
// The player's editable records: movement, crouch posture, animator parameter names, sounds, the
// aim and spine points, weapon slots and grenades.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/content/Registry.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"

namespace kx {
class AudioSource;
class GameObject;
class Transform;
}  // namespace kx

namespace Korvex {

class PlayerWeapon;

struct PlayerMovementSettings {
  float AirSpeed = 5.0f;
  float JumpSpeed = 8.0f;
  float JumpTime = 0.25f;
  // The animation moves the character on the ground; the code then adds no horizontal speed there.
  bool ApplyRootMotion = false;
  float ForwardSpeed = 4.0f;
  float StrafeSpeed = 4.0f;
  float SprintSpeed = 7.0f;
  float CrouchForwardSpeed = 2.5f;
  float CrouchStrafeSpeed = 2.5f;
};

struct PlayerCrouchSettings {
  float CharacterHeightCrouching = 1.2f;
  kx::Vec3 CharacterCenterCrouching{0.0f, 0.6f, 0.0f};
};

struct PlayerAnimationParameters {
  std::string verticalMovementFloat = "Forward";
  std::string horizontalMovementFloat = "Strafe";
  std::string runBool = "IsRun";
  std::string weaponInt = "WeaponMode";
  std::string changeWeaponTrigger = "ChangeWeapon";
  std::string aimingBool = "IsAiming";
  std::string reloadTrigger = "Reload";
  std::string jumpBool = "IsJumping";
  std::string groundedBool = "IsGrounded";
  std::string crouchBool = "IsCrouch";
  std::string standGrenadeTrigger = "StandGrenade";
  std::string standThrowGrenadeTrigger = "ThrowGrenade";
  std::string vehicleBool = "InVehicle";
  std::string dieTrigger = "Died";
};

struct PlayerSounds {
  kx::Handle<kx::AudioSource> AudioSource;
  kx::AudioClipPtr JumpSound;
  kx::AudioClipPtr LandSound;
  kx::AudioClipPtr ZoomInSound;
  kx::AudioClipPtr ZoomOutSound;
  kx::AudioClipPtr ChangeWeaponSound;
  kx::AudioClipPtr HitSound;

  // A new sound cuts off the one playing on the source. A missing clip is logged and skipped.
  void PlaySound(const kx::AudioClipPtr& clip) const;
};

struct PlayerSettingsIK {
  kx::Handle<kx::Transform> LookAt;  // the aim target, in front of the camera
  kx::Handle<kx::Transform> Spine;
  kx::Vec3 SpineRotation;  // extra spine turn while the gun is up but not aiming
};

struct PlayerWeaponSettings {
  // Layers the camera-centre aim ray hits; the player's own layer is left out.
  kx::LayerMask shootingLayers{~((1u << kx::Layers::IgnoreRaycast) | (1u << kx::Layers::Player))};
  // In level data: the gun the player starts with. At run time: the gun in hand.
  kx::Handle<PlayerWeapon> CurrentWeapon;
  // One entry per slot; empty slots are allowed.
  std::vector<kx::Handle<PlayerWeapon>> AllWeapons = std::vector<kx::Handle<PlayerWeapon>>(8);
};

struct PlayerGrenadeSettings {
  kx::Handle<kx::GameObject> GrenadePrefab;  // without it the player cannot throw
  kx::Handle<kx::Transform> GrenadePosition;
  kx::Handle<kx::Transform> GrenadeArmParent;
};

// What the player needs of the grenade it holds; the grenade component implements it.
class ThrowableGrenade {
 public:
  virtual ~ThrowableGrenade() = default;
  // Called right after the grenade is created in the hand.
  virtual void OnReady() = 0;
  // Called at release with the world velocity in units per second.
  virtual void Throw(kx::Vec3 velocity) = 0;
};

}  // namespace Korvex
