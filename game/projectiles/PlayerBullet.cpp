/*
 * Pushes a hit rigidbody, offers the bullet to the soldier and zombie receivers, and separately
 * tells the collider's own object when that is tagged "Target".
 */
#include "game/projectiles/PlayerBullet.h"

#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/projectiles/BulletReceivers.h"

namespace Korvex {

void PlayerBullet::OnBulletCollision(const kx::RaycastHit& hit) {
  kx::GameObject* hitObject = hit.hitObject();
  if (hitObject) {
    if (auto* body = hitObject->GetComponent<kx::Rigidbody>())
      body->AddForceAtPosition(transform()->Forward() * PushForce, hit.point, kx::ForceMode::Force);
    // Stays false when no soldier receiver is installed or the object carries none, so the zombie
    // receiver gets its turn; an object that took the bullet as a soldier is not hit twice.
    bool taken = BulletReceivers::enemyDamagable && BulletReceivers::enemyDamagable(hitObject, *this);
    if (!taken && BulletReceivers::zombieDamagable) BulletReceivers::zombieDamagable(hitObject, *this);
  }
  kx::GameObject* colliderObject = hit.gameObject();
  if (colliderObject && colliderObject->CompareTag("Target")) {
    // Targets count hits, not damage.
    if (BulletReceivers::shootableBox) BulletReceivers::shootableBox(colliderObject, 1);
    if (BulletReceivers::shootableDrone) BulletReceivers::shootableDrone(colliderObject, 1);
  }
}

}  // namespace Korvex
