#pragma once
// The player's bullet: pushes loose bodies and damages soldiers, zombies and shooting targets.
#include "game/projectiles/AbstractBullet.h"

namespace Korvex {

class PlayerBullet : public AbstractBullet {
 public:
  std::string_view TypeName() const override { return "PlayerBullet"; }

  // Along the bullet, applied as a continuous force of the physics step at the hit point.
  static constexpr float PushForce = 1800.0f;

 protected:
  void OnBulletCollision(const kx::RaycastHit& hit) override;
};

}  // namespace Korvex
