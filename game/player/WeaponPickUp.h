#pragma once
// Guns lying in the level: picked up by walking into their trigger, put back by the player's drop.
#include <functional>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "game/core/Base.h"

namespace kx {
class Animator;
class Collider;
class Transform;
namespace content {
class Registry;
}
}  // namespace kx

namespace Korvex {

class PlayerBehaviour;
class PlayerWeapon;

// Plain callbacks without arguments, run in the order they were added.
class WeaponNotification {
 public:
  void operator+=(std::function<void()> callback) { callbacks_.push_back(std::move(callback)); }
  bool Empty() const { return callbacks_.empty(); }
  void Invoke() const {
    for (const auto& c : callbacks_)
      if (c) c();
  }

 private:
  std::vector<std::function<void()>> callbacks_;
};

class WeaponPickUp : public Nimbra::Core::Base {
 public:
  std::string_view TypeName() const override { return "WeaponPickUp"; }

  kx::Handle<kx::Transform> parentBone;  // the player's hand bone the gun attaches to
  kx::Vec3 localPosition;
  kx::Vec3 localEulerAngles;
  WeaponNotification OnWeaponPickedUpEvent;
  WeaponNotification OnWeaponDroppedEvent;

  void Awake() override;
  void OnTriggerEnter(kx::Collider* other) override;

  // Does nothing when the player has no free slot or already carries this gun.
  void PickUpWeapon(PlayerBehaviour* player);
  void DropWeapon();

  PlayerWeapon* Weapon() const { return weapon_.Get(); }
  kx::Collider* Trigger() const { return collider_.Get(); }

 private:
  kx::Handle<kx::Collider> collider_;
  kx::Handle<PlayerWeapon> weapon_;
};

// The look of a lying gun: its idle animation runs and it shows at double size until picked up.
class WeaponPickUpAdditional : public Nimbra::Core::Base {
 public:
  std::string_view TypeName() const override { return "WeaponPickUpAdditional"; }

  void Awake() override;
  // A gun that starts in a player's hand looks picked up; one lying free looks dropped.
  void Start() override;
  void OnWeaponPickedUp();
  void OnWeaponDropped();

 private:
  kx::Handle<kx::Animator> animator_;
};

}  // namespace Korvex
