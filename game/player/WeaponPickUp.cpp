#include "game/player/WeaponPickUp.h"

#include <algorithm>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "game/player/PlayerBehaviour.h"
#include "game/player/PlayerWeapon.h"

namespace Korvex {

void WeaponPickUp::Awake() {
  collider_ = GetComponent<kx::Collider>();
  if (kx::Collider* c = collider_.Get())
    c->SetTrigger(true);
  else
    kx::Log::Error("WeaponPickUp: Collider is not found on " + gameObject()->Name() + ".");
  weapon_ = GetComponent<PlayerWeapon>();
  if (!weapon_) kx::Log::Error("WeaponPickUp: PlayerWeapon is not found on " + gameObject()->Name() + ".");
}

void WeaponPickUp::OnTriggerEnter(kx::Collider* other) {
  if (!other || !other->gameObject()) return;
  if (PlayerBehaviour* player = other->gameObject()->GetComponentInParent<PlayerBehaviour>())
    PickUpWeapon(player);
}

void WeaponPickUp::PickUpWeapon(PlayerBehaviour* player) {
  PlayerWeapon* weapon = weapon_.Get();
  if (!player || !weapon || !player->CanPickUpWeapon()) return;
  // A gun that starts in the slots keeps its trigger on; it must not fill a second slot.
  if (player->HoldsWeapon(weapon)) return;
  player->PickUpWeapon(weapon);
  if (kx::Collider* c = collider_.Get()) c->SetEnabled(false);
  transform()->SetParent(parentBone.Get(), false);
  transform()->SetLocalPosition(localPosition);
  transform()->SetLocalEulerAngles(localEulerAngles);
  weapon->UpdateParent();
  OnWeaponPickedUpEvent.Invoke();
}

namespace {

// How far a dropped gun keeps from a wall or a car in its way: about its half length.
constexpr float kDropClearance = 0.5f;

// Where a gun dropped towards `target` comes to rest: there, or short of the first solid collider
// on the way from the player's centre (at the target's height), so it never ends up inside a wall
// or a car where no one can reach it. The player's own colliders and triggers do not stop it.
kx::Vec3 DropPoint(const PlayerBehaviour* player, kx::Vec3 target) {
  if (!player) return target;
  kx::Vec3 start = player->transform()->Position();
  start.y = target.y;
  kx::Vec3 way = target - start;
  float length = way.Magnitude();
  if (length < 1e-4f) return target;
  static thread_local std::vector<kx::RaycastHit> hits;
  auto firstSolid = [&]() -> const kx::RaycastHit* {
    for (const kx::RaycastHit& hit : hits) {
      if (!hit.collider || hit.collider->IsTrigger()) continue;
      kx::GameObject* go = hit.collider->gameObject();
      if (go && go->GetComponentInParent<PlayerBehaviour>(true) == player) continue;
      return &hit;
    }
    return nullptr;
  };
  kx::Physics::SphereCastAll(start, kDropClearance, way, length, kx::Physics::DefaultRaycastLayers, hits);
  if (const kx::RaycastHit* hit = firstSolid()) return start + way * (hit->distance / length);
  // A sphere that starts against a wall does not see it; a ray still does.
  kx::Physics::RaycastAll(start, way, length, kx::Physics::DefaultRaycastLayers, hits);
  if (const kx::RaycastHit* hit = firstSolid())
    return start + way * (std::max(0.0f, hit->distance - kDropClearance) / length);
  return target;
}

}  // namespace

void WeaponPickUp::DropWeapon() {
  kx::Transform* t = transform();
  kx::Transform* parent = t->Parent();
  PlayerBehaviour* player = gameObject()->GetComponentInParent<PlayerBehaviour>(true);
  kx::Vec3 forward = player ? player->transform()->Forward() : t->Forward();
  kx::Vec3 p = t->Position() + forward * 3.0f;
  if (parent) p.y = parent->Position().y;
  t->SetPosition(DropPoint(player, p));
  t->SetParent(nullptr, true);
  if (kx::Collider* c = collider_.Get()) c->SetEnabled(true);
  OnWeaponDroppedEvent.Invoke();
}

void WeaponPickUpAdditional::Awake() {
  animator_ = GetComponent<kx::Animator>();
  WeaponPickUp* pickUp = GetComponent<WeaponPickUp>();
  if (!pickUp) {
    kx::Log::Error("WeaponPickUpAdditional: WeaponPickUp is not found on " + gameObject()->Name() + ".");
    return;
  }
  kx::Handle<WeaponPickUpAdditional> self(this);
  pickUp->OnWeaponPickedUpEvent += [self] {
    if (WeaponPickUpAdditional* s = self.Get()) s->OnWeaponPickedUp();
  };
  pickUp->OnWeaponDroppedEvent += [self] {
    if (WeaponPickUpAdditional* s = self.Get()) s->OnWeaponDropped();
  };
}

void WeaponPickUpAdditional::Start() {
  if (gameObject()->GetComponentInParent<PlayerBehaviour>(true))
    OnWeaponPickedUp();
  else
    OnWeaponDropped();
}

void WeaponPickUpAdditional::OnWeaponPickedUp() {
  if (kx::Animator* a = animator_.Get()) {
    a->Rebind();  // the idle turn and bob end at the model's rest pose
    a->SetEnabled(false);
  }
  transform()->SetLocalScale({1.0f, 1.0f, 1.0f});
}

void WeaponPickUpAdditional::OnWeaponDropped() {
  if (kx::Animator* a = animator_.Get()) a->SetEnabled(true);
  transform()->SetLocalScale({2.0f, 2.0f, 2.0f});
}

}  // namespace Korvex
