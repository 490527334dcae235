/*
 * Passes a bullet's hit from a body part's collider to the zombie above it, scaled by that part's
 * factor.
 */
#include "game/ai/zombie/ZombieDamagable.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/ai/zombie/ZombieBehaviour.h"
#include "game/core/Events.h"

namespace Korvex {

// Looked up at each hit and not stored; a zone without a zombie logs an error and returns null.
ZombieBehaviour* ZombieDamagable::Owner() const {
  ZombieBehaviour* z = gameObject()->GetComponentInParent<ZombieBehaviour>(true);
  if (!z)
    kx::Log::Error("ZombieDamagable: " + gameObject()->Name() + " has no ZombieBehaviour on it or above it.");
  return z;
}

void ZombieDamagable::OnBulletHit(PlayerBullet* bullet) {
  if (ZombieBehaviour* z = Owner()) z->OnBulletHit(bullet, _damageMultiplier);
}

void ZombieDamagableHead::OnBulletHit(PlayerBullet* bullet) {
  // Damage goes first, so headshot listeners find the hit already applied.
  ZombieDamagable::OnBulletHit(bullet);
  Nimbra::Events::ZombieHeadshot.Call();
}

}  // namespace Korvex
