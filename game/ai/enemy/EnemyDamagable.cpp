/*
 * Routes a bullet from the collider it struck to the soldier found on that object or above it,
 * adding the zone's damage factor on the way.
 */
#include "game/ai/enemy/EnemyDamagable.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/ai/enemy/EnemyBehaviour.h"
#include "game/core/Events.h"

namespace Korvex {

EnemyBehaviour* EnemyDamagable::Owner() const {
  EnemyBehaviour* e = gameObject()->GetComponentInParent<EnemyBehaviour>(true);
  // A zone with no soldier is logged, and the null return makes OnBulletHit drop the damage.
  if (!e)
    kx::Log::Error("EnemyDamagable: " + gameObject()->Name() + " has no EnemyBehaviour on it or above it.");
  return e;
}

void EnemyDamagable::OnBulletHit(PlayerBullet* bullet) {
  if (EnemyBehaviour* e = Owner()) e->OnBulletHit(bullet, _damageMultiplier);
}

void EnemyDamagableHead::OnBulletHit(PlayerBullet* bullet) {
  EnemyDamagable::OnBulletHit(bullet);
  Nimbra::Events::EnemyHeadshot.Call();
}

}  // namespace Korvex
