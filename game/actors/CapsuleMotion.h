#pragma once
// Moving an AI body's capsule: the fall while it is off the ground.
#include "engine/math/Math.h"

namespace kx {
class CharacterController;
}

namespace Korvex::CapsuleMotion {

// The vertical displacement of one frame in the air: (g*dt + min(0, v)) * dt, where v is the
// mover's last vertical velocity, so the fall speeds up by g every second as a fall does.
float FallStep(float gravityY, float verticalVelocity, float dt);
// Applies FallStep while the mover is enabled and not grounded; false when it did not move.
bool ApplyGravity(kx::CharacterController* mover, float gravityY, float dt);

}  // namespace Korvex::CapsuleMotion
