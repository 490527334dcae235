#pragma once
// Lets the scoped view drift against the look input while the player aims.
#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "game/core/Base.h"

namespace kx::content {
class Registry;
}

namespace Korvex {

class PlayerBehaviour;

class WeaponSway : public Nimbra::Core::Base {
 public:
  std::string_view TypeName() const override { return "WeaponSway"; }

  void Start() override;
  void LateUpdate() override;

  bool onceSet = false;

 private:
  friend void RegisterPlayerTypes(kx::content::Registry&);
  float _amount = 0.005f;
  float _maxAmount = 0.03f;
  float _smooth = 6.0f;
  kx::Vec3 _initialPosition;
  kx::Vec3 _currentVelocity;
  kx::Handle<PlayerBehaviour> _playerBehaviour;
};

}  // namespace Korvex
