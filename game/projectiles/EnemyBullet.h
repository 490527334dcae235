#pragma once
// A soldier's bullet: it hurts only the player; anything else it hits just gets decals.
#include "engine/core/Handle.h"
#include "engine/scene/Transform.h"
#include "game/projectiles/AbstractBullet.h"

namespace Korvex {

class EnemyBullet : public AbstractBullet {
 public:
  std::string_view TypeName() const override { return "EnemyBullet"; }

  // The weapon that fired it, set by that weapon; the hit marker points at it.
  kx::Transform* MasterOfBullet() const { return master_.Get(); }
  void SetMasterOfBullet(kx::Transform* weapon) { master_ = weapon; }

 protected:
  void OnBulletCollision(const kx::RaycastHit& hit) override;

 private:
  kx::Handle<kx::Transform> master_;
};

}  // namespace Korvex
