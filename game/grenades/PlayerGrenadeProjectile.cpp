/*
 * Draws the predicted grenade path and a landing ring while the player aims a throw. The start
 * event launches a coroutine that calls Redraw each frame, and the finish event stops it and hides
 * both lines. Redraw computes the path into points_ and end_, then DrawRing places the ring from
 * that same end_.
 */
#include "game/grenades/PlayerGrenadeProjectile.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/core/Events.h"
#include "game/grenades/AbstractGrenade.h"
#include "game/input/SaveLoad.h"
#include "game/player/PlayerBehaviour.h"

namespace Korvex {

using Nimbra::Events;

void PlayerGrenadeProjectile::Awake() {
  // Both path forms stop at maxPoints, so the refill on each frame needs no new memory.
  points_.reserve(GrenadePath::maxPoints);
  Clear();
  if (!subscribed_) {
    Events::PlayerStartGrenadeThrow.Subscribe(this, &PlayerGrenadeProjectile::OnPlayerStartGrenadeThrow);
    Events::PlayerFinishGreandeThrow.Subscribe(this, &PlayerGrenadeProjectile::OnPlayerFinishGreandeThrow);
    subscribed_ = true;
  }
}

// The subscriptions refer to this object, so they must go before it does. The flag keeps
// subscribing and unsubscribing paired.
void PlayerGrenadeProjectile::OnDestroy() {
  if (!subscribed_) return;
  Events::PlayerStartGrenadeThrow.Unsubscribe(this, &PlayerGrenadeProjectile::OnPlayerStartGrenadeThrow);
  Events::PlayerFinishGreandeThrow.Unsubscribe(this, &PlayerGrenadeProjectile::OnPlayerFinishGreandeThrow);
  subscribed_ = false;
}

void PlayerGrenadeProjectile::OnValidate() {
  if (ringRadius < 0.0f) ringRadius = 0.0f;
}

void PlayerGrenadeProjectile::Clear() {
  if (kx::LineRenderer* line = lineRenderer.Get()) {
    line->useWorldSpace = true;
    line->SetPositionCount(0);
  }
  if (kx::LineRenderer* ring = landingRing.Get()) {
    ring->useWorldSpace = true;
    ring->SetPositionCount(0);
  }
}

void PlayerGrenadeProjectile::OnPlayerStartGrenadeThrow() {
  // A second start without a finish replaces the running coroutine, so two never redraw at once.
  if (throwCoroutine) StopCoroutine(throwCoroutine);
  // Read once per throw, so the path form stays the same while aiming.
  bounces_ = SaveLoad::GrenadePathBounces();
  throwCoroutine = StartCoroutine(UpdateProjectile());
}

void PlayerGrenadeProjectile::OnPlayerFinishGreandeThrow() {
  if (throwCoroutine) StopCoroutine(throwCoroutine);
  throwCoroutine = {};
  Clear();
}

// Has no end of its own; it runs until StopCoroutine.
kx::Routine PlayerGrenadeProjectile::UpdateProjectile() {
  for (;;) {
    Redraw();
    co_await kx::NextFrame{};
  }
}

// Takes values from the grenade in hand, else from the prefab, else from the GrenadeFlight
// defaults. A held grenade gives the fuse it has left, so the predicted path shortens as it burns;
// the prefab gives the full delay.
GrenadeFlight PlayerGrenadeProjectile::Flight() const {
  GrenadeFlight flight;
  PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  if (!player) return flight;
  kx::GameObject* object = player->CurrentGrenade();
  bool held = object != nullptr;
  if (!object) object = player->grenadeSettings.GrenadePrefab.Get();
  if (!object) return flight;
  if (auto* grenade = object->GetComponentInChildren<AbstractGrenade>(true))
    flight.fuse = held ? grenade->currentDelay : grenade->delay;
  if (auto* sphere = object->GetComponentInChildren<kx::SphereCollider>(true)) {
    kx::Vec3 s = sphere->transform()->LossyScale();
    // The largest axis scale sizes the sphere, and the absolute value handles mirrored axes:
    // radius 0.1 at scale (1, -2, 0.5) becomes 0.2.
    flight.radius = sphere->radius * std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
    flight.bounciness = sphere->bounciness;
    flight.friction = sphere->friction;
  } else if (auto* any = object->GetComponentInChildren<kx::Collider>(true)) {
    // Other collider shapes give only bounce and friction; the radius stays at its default.
    flight.bounciness = any->bounciness;
    flight.friction = any->friction;
  }
  return flight;
}

// The returned span views points_, so it holds only until the next call refills it.
std::span<const kx::Vec3> PlayerGrenadeProjectile::CalculateGrenadePositions(kx::Vec3 startPoint,
                                                                             kx::Vec3 velocity) {
  PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  uint32_t mask = player ? player->weaponSettings.shootingLayers.value : kx::Physics::DefaultRaycastLayers;
  if (bounces_)
    end_ = GrenadePath::Bouncing(startPoint, velocity, mask, Flight(), points_);
  else
    end_ = GrenadePath::Arc(startPoint, velocity, mask, points_);
  return points_;
}

void PlayerGrenadeProjectile::Redraw() {
  PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  kx::Transform* hand = player ? player->grenadeSettings.GrenadePosition.Get() : nullptr;
  kx::LineRenderer* line = lineRenderer.Get();
  if (!player || !hand || !line) {
    Clear();
    return;
  }
  std::span<const kx::Vec3> points =
      CalculateGrenadePositions(hand->Position(), player->GetGreandeVelocity());
  line->useWorldSpace = true;
  line->SetPositions(points);
  DrawRing();
}

// Must follow CalculateGrenadePositions, which sets end_. A path that ended in the air has no
// landing spot, so the ring is hidden.
void PlayerGrenadeProjectile::DrawRing() {
  kx::LineRenderer* ring = landingRing.Get();
  if (!ring) return;
  if (!end_.onSurface) {
    ring->SetPositionCount(0);
    return;
  }
  kx::Vec3 n = end_.normal.Normalized();
  // The bouncing path ends at the grenade's centre; the ring lies on the ground under it.
  kx::Vec3 centre = end_.point;
  if (bounces_) centre -= n * Flight().radius;
  centre += n * 0.03f;
  // A cross product with a nearly parallel axis vanishes, so flat ground, whose normal is close to
  // up, uses forward instead.
  kx::Vec3 side =
      std::fabs(n.y) < 0.9f ? kx::Vec3::Cross(n, kx::Vec3::Up()) : kx::Vec3::Cross(n, kx::Vec3::Forward());
  side = side.Normalized();
  kx::Vec3 other = kx::Vec3::Cross(n, side);
  for (int i = 0; i < kRingPoints; ++i) {
    // Dividing by one less than the point count puts the last point on the first, which closes the
    // ring.
    float a = static_cast<float>(i) / static_cast<float>(kRingPoints - 1) * 2.0f * kx::Mathf::PI;
    ring_[static_cast<size_t>(i)] = centre + (side * std::cos(a) + other * std::sin(a)) * ringRadius;
  }
  ring->useWorldSpace = true;
  ring->SetPositions(ring_);
}

}  // namespace Korvex
