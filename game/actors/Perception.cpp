/*
 * Answers sight questions from angles, a physics line test and a walk up the hit object's parents.
 */
#include "game/actors/Perception.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"

namespace Korvex::Perception {

bool InSightCone(kx::Vec3 from, kx::Vec3 forward, kx::Vec3 target, float halfAngle) {
  return kx::Vec3::Angle(target - from, forward) <= halfAngle;
}

bool FirstHitOnLine(kx::Vec3 eye, kx::Vec3 target, uint32_t mask, kx::RaycastHit& hit) {
  return kx::Physics::Linecast(eye, target, hit, mask);
}

// Matches by registered name, so the caller needs no component type.
bool HitCarriesType(const kx::RaycastHit& hit, std::string_view typeName) {
  if (!hit.collider) return false;
  for (kx::Transform* t = hit.collider->transform(); t; t = t->Parent()) {
    kx::GameObject* g = t->gameObject();
    // An inactive object's components do not count, but the climb goes on to its parents.
    if (!g->activeInHierarchy()) continue;
    for (const auto& c : g->Components())
      if (c && c->TypeName() == typeName) return true;
  }
  return false;
}

}  // namespace Korvex::Perception
