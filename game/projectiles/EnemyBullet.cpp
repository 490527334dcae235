/*
 * Hands a hit to the player receiver, if one is installed, and ignores its answer.
 */
#include "game/projectiles/EnemyBullet.h"

#include "game/projectiles/BulletReceivers.h"

namespace Korvex {

void EnemyBullet::OnBulletCollision(const kx::RaycastHit& hit) {
  kx::GameObject* hitObject = hit.hitObject();
  if (hitObject && BulletReceivers::player) BulletReceivers::player(hitObject, *this);
}

}  // namespace Korvex
