#pragma once
// Bobs its own object (the scoped view) up and down while the player walks and aims.
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace Korvex {

class PlayerBehaviour;

class HeadBob : public kx::Component {
 public:
  std::string_view TypeName() const override { return "HeadBob"; }

  float _bobbingSpeed = 12.0f;  // radians per second of the bob wave
  float _bobbingAmount = 0.1f;

  void Start() override;
  void Update() override;
  float Timer() const { return _timer; }

 private:
  float _timer = 0.0f;
  kx::Vec3 _startLocalPosition;
  kx::Handle<PlayerBehaviour> _playerBehaviour;
};

}  // namespace Korvex
