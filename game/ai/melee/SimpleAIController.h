#pragma once
// Seeks a target and/or circles the world's vertical axis at radius 1; can vanish when something
// enters its trigger volume. No navigation, no perception.
#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace kx {
class GameObject;
}

class SimpleAIController : public kx::Component {
 public:
  kx::Handle<kx::GameObject> target;
  bool followTarget = true;
  float speed = 10.0f;            // metres per second
  float stoppingDistance = 0.0f;  // no turning or moving while the target is this close
  bool destroyOnCollision = false;
  bool orbit = false;
  float t = 0.0f;  // orbit angle, radians; advances 0.03 per frame

  void Update() override;
  void OnTriggerEnter(kx::Collider* other) override;

  void Seek();
  void Orbit();
};
