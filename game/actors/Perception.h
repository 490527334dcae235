#pragma once
// How an AI body perceives a target: a sight cone, a line of sight and hearing. The two costly
// tests are cached by frame number, so several transition tests in one frame share one answer.
#include <cstdint>

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"

namespace Korvex::Perception {

// One boolean answer per frame.
struct FrameCache {
  bool value = false;
  int frame = -1;
  bool Fresh(int currentFrame) const { return frame == currentFrame; }
  void Store(int currentFrame, bool v) {
    frame = currentFrame;
    value = v;
  }
};

// The angle between the direction to the target and `forward` is at most `halfAngle` degrees.
// Height differences are part of the direction.
bool InSightCone(kx::Vec3 from, kx::Vec3 forward, kx::Vec3 target, float halfAngle);

// The first thing on the line from `eye` to `target` among `mask`; false when nothing is hit.
bool FirstHitOnLine(kx::Vec3 eye, kx::Vec3 target, uint32_t mask, kx::RaycastHit& hit);

// Heard only strictly inside the noise radius.
inline bool Heard(float noiseRadius, float distance) { return noiseRadius > distance; }

// Whether the hit collider's object, or an ancestor, carries a component of type T.
template <class T>
T* HitCarries(const kx::RaycastHit& hit) {
  if (!hit.collider) return nullptr;
  kx::GameObject* go = hit.collider->gameObject();
  return go ? go->GetComponentInParent<T>() : nullptr;
}

// Whether the hit collider's object or an ancestor carries a component registered as `typeName`.
bool HitCarriesType(const kx::RaycastHit& hit, std::string_view typeName);

}  // namespace Korvex::Perception
