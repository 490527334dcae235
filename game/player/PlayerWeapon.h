#pragma once
// A gun the player can carry: ammunition, rate of fire, muzzle effects, bullets, and the switch
// into a first-person scope pose and back.
#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/scene/Routine.h"
#include "game/core/Base.h"

namespace kx {
class AudioSource;
class GameObject;
class ParticleSystem;
class Transform;
namespace content {
class Registry;
}
}  // namespace kx

namespace Korvex {

struct WeaponScopeSettings {
  bool IsAimingAvailable = true;  // the player refuses aim requests otherwise
  float FieldOfView = 50.0f;      // the camera's while aiming
  kx::Vec3 PlayerSpineRotation;   // extra spine turn while aiming
  kx::Handle<kx::Transform> CameraPosition;
  bool IsFPS = true;                                   // aiming moves the gun into the scope pose
  kx::Vec3 WeaponRotationShooting{-3.0f, 0.0f, 0.0f};  // kick added to the scoped gun per shot
  kx::Handle<kx::GameObject> Hands;                    // shown only while scoped
  kx::Handle<kx::Transform> WeaponParent;
  kx::Handle<kx::Transform> WeaponLocalPositionRotation;
};

class PlayerWeapon : public Nimbra::Core::Base {
 public:
  using WeaponScopeSettings = Korvex::WeaponScopeSettings;

  std::string_view TypeName() const override { return "PlayerWeapon"; }

  kx::Handle<kx::GameObject> BulletPrefab;
  kx::Handle<kx::Transform> BulletPosition;  // muzzle, turned toward the target before each shot
  int MagCapacity = 30;
  int BulletsInMag = 30;
  int BulletsAmount = 30;        // reserve outside the magazine
  float ShootFrequency = 0.14f;  // seconds between shots
  // Camera kick and shake per shot, read by the camera.
  float MinDeviationAlongY = 0.1f;
  float MaxDeviationAlongY = 0.3f;
  float DeviationAlongX = 0.1f;
  float CameraShakeForce = 3.0f;
  kx::Handle<kx::AudioSource> FireSound;
  kx::Handle<kx::ParticleSystem> FireParticleSystem;
  kx::Handle<kx::Transform> LeftHandIk;
  WeaponScopeSettings ScopeSettings;
  float BackSpeed = 0.1f;  // fraction per frame by which the scoped gun turns back after a shot

  bool CanShoot() const { return _canShoot && BulletsInMag > 0; }
  bool CanReload() const { return _canReload && BulletsInMag != MagCapacity && BulletsAmount > 0; }
  bool IsReloading() const { return _isReloading; }
  bool IsScoping() const { return _isScoping; }
  int AddBulletsCount() const { return _addBulletsCount; }
  // The bullet made by the last shot, while it exists.
  kx::GameObject* LastBullet() const { return lastBullet_.Get(); }

  void Start() override;
  void OnEnable() override;
  void OnValidate() override;

  // Captures the current parent and local pose as the gun's place in the hand.
  void UpdateParent();
  // One shot toward the point; (0, 0, 0) fires straight up.
  void Fire(kx::Vec3 positionWhereToFire);
  void CanShootNow();
  void Reload();
  void ReloadFinished();
  // A reload cut short (the gun was put away or dropped): the gates open, no rounds move.
  void CancelReload();
  void ScopeActive();
  void ScopeDisactivate();
  // The player's aim point of this frame.
  kx::Vec3 GetCollisionPoint() const;

 private:
  friend void RegisterPlayerTypes(kx::content::Registry&);
  kx::Routine ReturnRotationBack();

  bool _canShoot = true;
  bool _canReload = true;
  bool _isReloading = false;
  bool _isScoping = false;
  kx::Vec3 _emptyFireVector{-90.0f, 0.0f, 0.0f};
  kx::Handle<kx::Transform> _startParent;
  kx::Vec3 _startLocalPosition;
  kx::Vec3 _startLocalRotation;
  int _addBulletsCount = 0;

  bool cooldownPending_ = false;
  bool missingBulletLogged_ = false;
  kx::RoutineHandle returnRoutine_;
  kx::Handle<kx::GameObject> lastBullet_;
};

}  // namespace Korvex
