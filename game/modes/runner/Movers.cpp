/*
 * Forward steps by elapsed time, FlyBall by frame, and Projectile waits for a collision.
 */
#include "game/modes/runner/Movers.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/World.h"

void Forward::Start() { timetodestroy = 3.0f; }

void Forward::Update() {
  const float dt = kx::Time::DeltaTime();
  timetodestroy -= dt;
  kx::Transform* tr = transform();
  tr->SetPosition(tr->Position() + tr->Forward() * (dt * kSpeed));
  // Three seconds at 30 units per second is about 90 units of travel.
  if (timetodestroy < 0.0f) kx::Destroy(gameObject());
}

void FlyBall::Update() {
  kx::Transform* tr = transform();
  // Only the height is kept; a full turn takes about 628 frames.
  tr->SetPosition({std::cos(t), tr->Position().y, std::sin(t)});
  t += 0.01f;
}

void Projectile::OnCollisionEnter2D(const kx::Collision2D&) { kx::Destroy(gameObject()); }
