/*
 * Carries a grenade from the hand to its blast. OnReady records the hand pose and starts the timer
 * coroutine, FixedUpdate restores that pose until Throw clears isInHand, and the timer ends in
 * Explode whether or not a throw came first.
 */
#include "game/grenades/AbstractGrenade.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace Korvex {

void AbstractGrenade::OnReady() {
  // Set before UpdatePosition, which does nothing while the flag is false.
  isInHand = true;
  kx::Transform* t = transform();
  localPos = t->LocalPosition();
  localRot = t->LocalEulerAngles();
  UpdatePosition();
  if (auto* body = gameObject()->GetComponent<kx::Rigidbody>()) body->SetKinematic(true);
  StartCoroutine(ExplosionTimer());
}

void AbstractGrenade::FixedUpdate() { UpdatePosition(); }

void AbstractGrenade::UpdatePosition() {
  if (!isInHand) return;
  kx::Transform* t = transform();
  t->SetLocalPosition(localPos);
  t->SetLocalEulerAngles(localRot);
}

void AbstractGrenade::Throw(kx::Vec3 velocity) {
  // Cleared before detaching: without a parent, the stored hand offset would be taken as a world
  // position and pull the grenade towards the origin. The fuse keeps running.
  isInHand = false;
  transform()->SetParent(nullptr, true);
  if (auto* body = gameObject()->GetComponent<kx::Rigidbody>()) {
    body->SetKinematic(false);
    body->SetVelocity(velocity);
  }
}

// The time left lives in a member because the fuse display and the path preview read it. A delay
// of zero or less goes to Explode without waiting a frame.
kx::Routine AbstractGrenade::ExplosionTimer() {
  currentDelay = delay;
  while (currentDelay > 0.0f) {
    currentDelay -= kx::Time::DeltaTime();
    co_await kx::NextFrame{};
  }
  Explode();
}

void AbstractGrenade::Explode() {
  if (exploded_) return;
  exploded_ = true;
  kx::World* w = world();
  if (kx::ParticleSystem* particle = explosionParticle.Get()) {
    // Detached so that the effect outlives the grenade, which is destroyed at the end of this
    // method; the effect's own object goes once its duration has passed.
    particle->transform()->SetParent(nullptr, true);
    particle->Play();
    w->Destroy(particle->gameObject(), particle->main.duration);
  }
  if (kx::AudioSource* sound = explosionSound.Get()) {
    sound->transform()->SetParent(nullptr, true);
    sound->Play();
    w->Destroy(sound->gameObject(), sound->clip ? sound->clip->Length() : 0.0f);
  }
  kx::Physics::OverlapSphere(transform()->Position(), explosionRadius, kx::Physics::AllLayers, overlaps_);
  CollidersImpact(overlaps_);
  AbstractImpact(overlaps_);
  w->Destroy(gameObject());
}

void AbstractGrenade::CollidersImpact(std::span<kx::Collider* const> colliders) {
  kx::Vec3 centre = transform()->Position();
  for (kx::Collider* c : colliders) {
    auto* body = c ? c->gameObject()->GetComponent<kx::Rigidbody>() : nullptr;
    if (body) body->AddExplosionForce(explosionForce, centre, explosionRadius, 0.0f, kx::ForceMode::Force);
  }
}

void AbstractGrenade::OnValidate() {
  std::string name = gameObject() ? gameObject()->Name() : std::string("?");
  if (!explosionParticle) kx::Log::Error("AbstractGrenade: explosionParticle is not set on " + name + ".");
  if (!explosionSound) kx::Log::Error("AbstractGrenade: explosionSound is not set on " + name + ".");
}

}  // namespace Korvex
