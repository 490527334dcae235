/*
 * While the player aims, eases this object's local position a little against the look input; the
 * first frame without aiming puts it back where Start found it, and onceSet stops that reset from
 * repeating.
 */
#include "game/player/WeaponSway.h"

#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/InputController.h"
#include "game/player/PlayerBehaviour.h"

namespace Korvex {

void WeaponSway::Start() {
  _playerBehaviour = PlayerBehaviour::GetInstance();
  _initialPosition = transform()->LocalPosition();
}

void WeaponSway::LateUpdate() {
  PlayerBehaviour* player = _playerBehaviour.Get();
  if (!player) return;
  kx::Transform* t = transform();
  if (player->IsAiming()) {
    onceSet = false;
    // With the default amounts the offset reaches its limit at a look input of 6, since 6 * 0.005
    // = 0.03.
    float x = kx::Mathf::Clamp(-InputController::HorizontalRotation * _amount, -_maxAmount, _maxAmount);
    float y = kx::Mathf::Clamp(-InputController::VerticalRotation * _amount, -_maxAmount, _maxAmount);
    kx::Vec3 target = _initialPosition + kx::Vec3(x, y, 0.0f);
    float dt = kx::Time::DeltaTime();
    t->SetLocalPosition(kx::Vec3::SmoothDamp(t->LocalPosition(), target, _currentVelocity, dt * _smooth, dt));
  } else if (!onceSet) {
    onceSet = true;
    t->SetLocalPosition(_initialPosition);
  }
}

}  // namespace Korvex
