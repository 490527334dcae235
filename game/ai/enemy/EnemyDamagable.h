#pragma once
// Hit zones: a player bullet on this collider hurts the soldier above it by the zone's factor; the
// head zone also announces the headshot, for every bullet, the dead included.
#include "game/core/Base.h"

namespace Korvex {

class PlayerBullet;
class EnemyBehaviour;

class EnemyDamagable : public Nimbra::Core::Base {
 public:
  std::string_view TypeName() const override { return "EnemyDamagable"; }

  float _damageMultiplier = 1.0f;

  virtual void OnBulletHit(PlayerBullet* bullet);

 protected:
  EnemyBehaviour* Owner() const;
};

class EnemyDamagableHead : public EnemyDamagable {
 public:
  std::string_view TypeName() const override { return "EnemyDamagableHead"; }
  void OnBulletHit(PlayerBullet* bullet) override;
};

}  // namespace Korvex
