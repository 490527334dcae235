/*
 * Each late update rebuilds the line from a pivot above the parent's origin to the place
 * remembered by Start, then sets the camera on that line at the distance Reach returns. Because
 * the goal comes from placed_ and not from the current position, a camera that was pulled in goes
 * back out once the wall is gone.
 */
#include "game/ai/melee/ArenaCamera.h"

#include <algorithm>

#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace Orvane {

void ArenaCamera::Start() {
  placed_ = transform()->LocalPosition();
  started_ = true;
}

float ArenaCamera::Reach(kx::Vec3 pivot, kx::Vec3 direction, float full) {
  kx::PhysicsWorld* physics = world() ? world()->Service<kx::PhysicsWorld>() : nullptr;
  if (!physics) return full;
  physics->SphereCastAll(pivot, radius, direction, full, kx::Physics::DefaultRaycastLayers, hits_);
  for (const kx::RaycastHit& h : hits_) {  // nearest first
    if (!h.collider || h.rigidbody || h.collider->IsTrigger()) continue;
    if (dynamic_cast<kx::CharacterController*>(h.collider)) continue;
    // With full at 4 and nearest at 0.5, a wall at 0.2 gives 0.5. The inner min keeps the lower
    // bound from exceeding full, which std::clamp requires.
    return std::clamp(h.distance, std::min(nearest, full), full);
  }
  return full;
}

void ArenaCamera::LateUpdate() {
  kx::Transform* own = transform();
  kx::Transform* followed = own->Parent();
  if (!started_ || !followed) return;
  kx::Vec3 pivot = followed->Position() + kx::Vec3::Up() * pivotHeight;
  kx::Vec3 wanted = followed->TransformPoint(placed_);
  kx::Vec3 line = wanted - pivot;
  float full = line.Magnitude();
  if (full < 1e-4f) return;
  kx::Vec3 direction = line / full;
  own->SetPosition(pivot + direction * Reach(pivot, direction, full));
}

}  // namespace Orvane
