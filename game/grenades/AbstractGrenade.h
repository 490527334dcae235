#pragma once
// A hand grenade: its fuse starts when the player readies it in the hand, it stays fixed in the hand
// through the arm's animation, flies as a free body once thrown, and explodes once when the fuse
// runs out, wherever it is: pushing the bodies in reach and handing the blast to its subclass.
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "game/player/PlayerSettings.h"

namespace kx {
class AudioSource;
class Collider;
class ParticleSystem;
}  // namespace kx

namespace Korvex {

class AbstractGrenade : public kx::Component, public ThrowableGrenade {
 public:
  std::string_view TypeName() const override { return "AbstractGrenade"; }

  float delay = 5.0f;              // fuse, from OnReady
  float explosionRadius = 5.0f;    // of the blast sphere and the push
  float explosionForce = 1000.0f;  // push at the centre
  kx::Handle<kx::ParticleSystem> explosionParticle;
  kx::Handle<kx::AudioSource> explosionSound;
  float currentDelay = 0.0f;  // fuse left
  bool isInHand = false;
  kx::Vec3 localPos;
  kx::Vec3 localRot;

  void OnReady() override;
  void Throw(kx::Vec3 velocity) override;
  void FixedUpdate() override;
  void OnValidate() override;

  void UpdatePosition();
  void Explode();
  void CollidersImpact(std::span<kx::Collider* const> colliders);
  bool HasExploded() const { return exploded_; }

 protected:
  virtual void AbstractImpact(std::span<kx::Collider* const> colliders) = 0;

 private:
  kx::Routine ExplosionTimer();

  bool exploded_ = false;
  std::vector<kx::Collider*> overlaps_;
};

}  // namespace Korvex
