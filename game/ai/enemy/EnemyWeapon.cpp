/*
 * Fires one bullet per call when the cool-down allows, turning the muzzle to the target before the
 * bullet is spawned from it. The result tells AttackState whether to start its aim timing anew.
 */
#include "game/ai/enemy/EnemyWeapon.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "game/actors/Firing.h"
#include "game/projectiles/EnemyBullet.h"

namespace Korvex {

bool EnemyWeapon::Fire(kx::Vec3 positionWhereToFire) {
  if (!canShoot_) return false;
  canShoot_ = false;
  // The cool-down starts before the references are checked, so a gun with a missing one retries
  // once per period, not every frame.
  DelayAction(
      ShootFrequency, [this] { canShoot_ = true; }, false);
  Firing::RestartShotEffects(FireSound.Get(), FireParticleSystem.Get());
  kx::Transform* muzzle = BulletPosition.Get();
  kx::GameObject* prefab = BulletPrefab.Get();
  if (!muzzle || !prefab) {
    if (!missingLogged_)
      kx::Log::Error(std::string("EnemyWeapon: ") + (muzzle ? "BulletPrefab" : "BulletPosition") +
                     " is not set on " + gameObject()->Name() + ".");
    // Limits the error to one line per weapon.
    missingLogged_ = true;
    return false;
  }
  muzzle->LookAt(positionWhereToFire);
  kx::GameObject* bullet = Firing::SpawnBullet(prefab, muzzle);
  if (bullet)
    if (auto* eb = bullet->GetComponent<EnemyBullet>()) eb->SetMasterOfBullet(transform());
  ++shotsFired_;
  return true;
}

}  // namespace Korvex
