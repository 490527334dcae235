/*
 * Moves along the current forward axis and only then turns, so a turn first affects the step of
 * the next frame. Both amounts scale with the frame time: at full input and 0.02 s it walks 7 *
 * 0.02 = 0.14 m and turns 100 * 0.02 = 2 degrees.
 */
#include "game/ai/melee/PlayerController.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/ai/melee/CharacterStats.h"

void PlayerController::Update() {
  float dt = world()->time().deltaTime;
  kx::Transform* own = transform();
  kx::Vec3 step = own->Forward() * (kx::Input::GetAxis("Vertical") * speed_ * dt);
  if (auto* mover = GetComponent<kx::CharacterController>(); mover && mover->isActiveAndEnabled())
    mover->Move(step);
  else
    own->Translate(step, kx::Space::World);
  own->Rotate(kx::Vec3::Up(), kx::Input::GetAxis("Horizontal") * rotationSpeed_ * dt, kx::Space::Self);
}

void PlayerController::ReceiveDamage(float damage) {
  kx::Log::Info("PLAYER_CONTROLLER: Player hit with " + Orvane::FloatText(damage) + " damage!");
}
