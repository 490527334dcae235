/*
 * Moves its object without physics or pathfinding: Seek turns and steps it toward the target,
 * Orbit then places it on a circle, and a trigger hit can destroy it.
 */
#include "game/ai/melee/SimpleAIController.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

// Orbit runs last and overwrites x and z, so with both modes on only Seek's turning and height
// change survive.
void SimpleAIController::Update() {
  if (followTarget) Seek();
  if (orbit) Orbit();
}

void SimpleAIController::Seek() {
  kx::GameObject* goal = target.Get();
  if (!goal) return;
  kx::Transform* own = transform();
  kx::Vec3 to = goal->transform()->Position() - own->Position();
  if (to.Magnitude() <= stoppingDistance) return;
  float dt = world()->time().deltaTime;
  if (to.SqrMagnitude() > 1e-12f)
    own->SetRotation(kx::Quat::Slerp(own->Rotation(), kx::Quat::LookRotation(to), 12.0f * dt));
  // Steps along its own facing, not straight at the goal, so the path curves until the turn is
  // finished.
  own->Translate(own->Forward() * (speed * dt), kx::Space::World);
}

void SimpleAIController::Orbit() {
  kx::Transform* own = transform();
  own->SetPosition({std::cos(t), own->Position().y, std::sin(t)});
  t += 0.03f;
}

void SimpleAIController::OnTriggerEnter(kx::Collider*) {
  if (destroyOnCollision) world()->Destroy(gameObject());
}
