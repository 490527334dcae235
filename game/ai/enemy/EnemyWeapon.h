#pragma once
// The soldier's gun: one bullet toward a point, then a cool-down of ShootFrequency seconds.
#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "game/core/Base.h"

namespace kx {
class AudioSource;
class GameObject;
class ParticleSystem;
class Transform;
}  // namespace kx

namespace Korvex {

class EnemyWeapon : public Nimbra::Core::Base {
 public:
  std::string_view TypeName() const override { return "EnemyWeapon"; }

  kx::Handle<kx::GameObject> BulletPrefab;
  kx::Handle<kx::Transform> BulletPosition;
  float ShootFrequency = 0.14f;
  kx::Handle<kx::AudioSource> FireSound;
  kx::Handle<kx::ParticleSystem> FireParticleSystem;

  bool CanShoot() const { return canShoot_; }
  void SetCanShoot(bool v) { canShoot_ = v; }

  // True when a bullet left the muzzle.
  bool Fire(kx::Vec3 positionWhereToFire);
  int ShotsFired() const { return shotsFired_; }

 private:
  bool canShoot_ = true;
  bool missingLogged_ = false;
  int shotsFired_ = 0;
};

}  // namespace Korvex
