#pragma once
// Hit zones: a player bullet on this collider hurts the zombie above it by the zone's factor; the
// head zone also announces the headshot, for every bullet, the dead included.
#include "game/core/Base.h"

namespace Korvex {

class PlayerBullet;
class ZombieBehaviour;

class ZombieDamagable : public Nimbra::Core::Base {
 public:
  std::string_view TypeName() const override { return "ZombieDamagable"; }

  float _damageMultiplier = 1.0f;

  virtual void OnBulletHit(PlayerBullet* bullet);

 protected:
  ZombieBehaviour* Owner() const;
};

class ZombieDamagableHead : public ZombieDamagable {
 public:
  std::string_view TypeName() const override { return "ZombieDamagableHead"; }
  void OnBulletHit(PlayerBullet* bullet) override;
};

}  // namespace Korvex
