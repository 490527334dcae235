/*
 * Each component works alone: Lifetime queues its own destruction at start, CircleFlight
 * recomputes its pose from an angle and a clock on each update, and EnterTrigger filters entries
 * before raising its event.
 */
#include "game/modes/score/LevelProps.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

void Lifetime::Start() { kx::Destroy(gameObject(), seconds); }

void CircleFlight::Start() {
  const float a = phase * kx::Mathf::Deg2Rad;
  // The object starts on the circle; the centre is where it turns about.
  centre_ = transform()->Position() - kx::Vec3{std::sin(a), 0.0f, std::cos(a)} * radius;
  angle_ = phase;
}

void CircleFlight::Update() {
  const float dt = kx::Time::DeltaTime();
  // Wrapping keeps the angle small. fmod keeps the sign, so a negative speed may give -350 rather
  // than 10, which is the same place.
  angle_ = std::fmod(angle_ + degreesPerSecond * dt, 360.0f);
  clock_ += dt;
  const float a = angle_ * kx::Mathf::Deg2Rad;
  const float bob =
      bobSeconds > 0.0f ? std::sin(clock_ * 2.0f * kx::Mathf::PI / bobSeconds) * bobHeight : 0.0f;
  transform()->SetPosition(centre_ + kx::Vec3{std::sin(a) * radius, bob, std::cos(a) * radius});
  // Face along the flight.
  const float heading = angle_ + (degreesPerSecond >= 0.0f ? 90.0f : -90.0f);
  transform()->SetRotation(kx::Quat::Euler(0.0f, heading, 0.0f));
}

void EnterTrigger::OnTriggerEnter(kx::Collider* other) {
  if (taken_ || !other) return;
  if (!requiredTag.empty() && !other->gameObject()->CompareTag(requiredTag)) return;
  // Set before the event, so an entry that arrives while handlers run is ignored. With disappear
  // false it stays false and every matching entry fires.
  taken_ = disappear;
  onEnter.Invoke();
  if (disappear) kx::Destroy(gameObject());
}
