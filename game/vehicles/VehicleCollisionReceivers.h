#pragma once
// What a car does to the bodies it runs into. The soldiers' and zombies' modules own the receivers
// and install them when the game's types are registered, so this library needs neither of them:
//
//   VehicleCollisionReceivers::enemy = VehicleCollisionReceivers::Calls<EnemyBehaviour>();
#include <functional>

#include "engine/scene/GameObject.h"

namespace Korvex {

struct VehicleCollisionReceivers {
  VehicleCollisionReceivers() = delete;

  // True when the object or one of its ancestors carries the receiver, which has then been told.
  using Receiver = std::function<bool(kx::GameObject* other)>;

  static inline Receiver enemy;   // EnemyBehaviour::OnVehicleCollision
  static inline Receiver zombie;  // ZombieBehaviour::OnVehicleCollision

  // A receiver that calls OnVehicleCollision() on the nearest R at or above the object.
  template <class R>
  static Receiver Calls() {
    return [](kx::GameObject* object) {
      R* r = object ? object->GetComponentInParent<R>() : nullptr;
      if (!r) return false;
      r->OnVehicleCollision();
      return true;
    };
  }

  // Uninstalls both (tests).
  static void Reset() {
    enemy = nullptr;
    zombie = nullptr;
  }
};

}  // namespace Korvex
