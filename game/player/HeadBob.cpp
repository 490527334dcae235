/*
 * Offsets the object's local y by a sine wave while the player aims and moves. The height is
 * rebuilt each time from the position stored in Start, so offsets never accumulate.
 */
#include "game/player/HeadBob.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/Transform.h"
#include "game/core/InputController.h"
#include "game/player/PlayerBehaviour.h"

namespace Korvex {

void HeadBob::Start() {
  _playerBehaviour = PlayerBehaviour::GetInstance();
  _startLocalPosition = transform()->LocalPosition();
}

void HeadBob::Update() {
  const PlayerBehaviour* player = _playerBehaviour.Get();
  float dt = kx::Time::DeltaTime();
  if (!player || !player->IsAiming() || dt == 0.0f) return;
  float h = InputController::HorizontalMovement;
  float v = InputController::VerticalMovement;
  float height = _startLocalPosition.y;
  if (h == 0.0f && v == 0.0f) {
    // Standing still restarts the wave, so the next walk begins at the rest height.
    _timer = 0.0f;
  } else {
    float wave = std::sin(_timer);
    _timer += _bobbingSpeed * dt;
    // Dropping one full turn keeps the timer small without a jump in the sine.
    if (_timer > 2.0f * kx::Mathf::PI) _timer -= 2.0f * kx::Mathf::PI;
    if (wave != 0.0f)
      height += wave * _bobbingAmount * dt * kx::Mathf::Clamp(std::fabs(h) + std::fabs(v), 0.0f, 1.0f);
  }
  kx::Vec3 p = transform()->LocalPosition();
  transform()->SetLocalPosition({p.x, height, p.z});
}

}  // namespace Korvex
