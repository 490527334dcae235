#pragma once
// Who a blast reaches, in the order it asks: a soldier, a vehicle, the player, a zombie. Each slot
// finds its component on a collider's own object and then takes the blast. The modules that own
// those components are wired in by this folder's registration, so the grenade library itself
// knows none of them:
//
//   GrenadeReceivers::enemy = GrenadeReceivers::Calls(&EnemyBehaviour::OnGrenadeHit);
#include <functional>

#include "engine/scene/GameObject.h"

namespace Korvex {

class AbstractGrenade;

struct GrenadeReceivers {
  GrenadeReceivers() = delete;

  struct Receiver {
    // The receiving component on the object, or null.
    std::function<kx::Component*(kx::GameObject*)> find;
    std::function<void(kx::Component*, AbstractGrenade&)> hit;
    explicit operator bool() const { return find && hit; }
  };

  static inline Receiver enemy;    // EnemyBehaviour: straight to its death state
  static inline Receiver vehicle;  // VehicleHP: explodes
  static inline Receiver player;   // PlayerBehaviour: dies when nearer than 2 units
  static inline Receiver zombie;   // ZombieBehaviour: straight to its death state

  // Calls `fn` on the object's component of type R.
  template <class R, class Arg>
  static Receiver Calls(void (R::*fn)(Arg*)) {
    Receiver r;
    r.find = [](kx::GameObject* object) -> kx::Component* {
      return object ? object->GetComponent<R>() : nullptr;
    };
    r.hit = [fn](kx::Component* c, AbstractGrenade& grenade) { (static_cast<R*>(c)->*fn)(&grenade); };
    return r;
  }
  // Calls `fn` with no argument.
  template <class R>
  static Receiver Calls(void (R::*fn)()) {
    Receiver r;
    r.find = [](kx::GameObject* object) -> kx::Component* {
      return object ? object->GetComponent<R>() : nullptr;
    };
    r.hit = [fn](kx::Component* c, AbstractGrenade&) { (static_cast<R*>(c)->*fn)(); };
    return r;
  }

  // Uninstalls every receiver (tests).
  static void Reset() {
    enemy = {};
    vehicle = {};
    player = {};
    zombie = {};
  }
};

}  // namespace Korvex
