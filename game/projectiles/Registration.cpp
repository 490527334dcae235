/*
 * Ties the names used in level content to the decal records and bullet components and to their
 * data members.
 */
#include "game/projectiles/Registration.h"

#include "engine/content/ValueKinds.h"
#include "game/projectiles/AbstractBullet.h"
#include "game/projectiles/BulletDecals.h"
#include "game/projectiles/EnemyBullet.h"
#include "game/projectiles/PlayerBullet.h"

namespace Korvex {

void RegisterProjectileTypes(kx::content::Registry& r) {
  r.Record<BulletDecals::DecalProperty>("Korvex.BulletDecals.DecalProperty")
      .Field("name", &BulletDecals::DecalProperty::name)
      .Field("surfacePhysicMaterial", &BulletDecals::DecalProperty::surfacePhysicMaterial)
      .Field("decalPrefabs", &BulletDecals::DecalProperty::decalPrefabs);
  r.Record<BulletDecals>("Korvex.BulletDecals")
      .Field("destroyTime", &BulletDecals::destroyTime)
      .Field("decalProperties", &BulletDecals::decalProperties);
  r.Component<AbstractBullet>("Korvex.AbstractBullet")
      .Field("speed", &AbstractBullet::speed)
      .Field("damage", &AbstractBullet::damage)
      .Field("lifeTime", &AbstractBullet::lifeTime)
      .Field("hitLayers", &AbstractBullet::hitLayers)
      .Field("decals", &AbstractBullet::decals);
  // The second name is that of the C++ base class; speed, damage and the other shared fields are
  // listed once there and not repeated for the two bullets.
  r.Component<PlayerBullet>("Korvex.PlayerBullet", "Korvex.AbstractBullet");
  // The master of an enemy bullet has no field here, as the firing weapon sets it at run time.
  r.Component<EnemyBullet>("Korvex.EnemyBullet", "Korvex.AbstractBullet");
}

}  // namespace Korvex
