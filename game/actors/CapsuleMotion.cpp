/*
 * Makes an airborne capsule fall, carrying its downward speed from one frame to the next.
 */
#include "game/actors/CapsuleMotion.h"

#include <algorithm>

#include "engine/physics/CharacterController.h"

namespace Korvex::CapsuleMotion {

float FallStep(float gravityY, float verticalVelocity, float dt) {
  // With gravity -10, velocity -2 and dt 0.1: (-1 - 2) * 0.1 = -0.3. Upward velocity counts as
  // zero.
  return (gravityY * dt + std::min(0.0f, verticalVelocity)) * dt;
}

bool ApplyGravity(kx::CharacterController* mover, float gravityY, float dt) {
  if (!mover || !mover->isActiveAndEnabled() || mover->isGrounded() || dt <= 0.0f) return false;
  mover->Move({0.0f, FallStep(gravityY, mover->Velocity().y, dt), 0.0f});
  return true;
}

}  // namespace Korvex::CapsuleMotion
