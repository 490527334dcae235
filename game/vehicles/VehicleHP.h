#pragma once
// A car's destruction: a grenade's blast wrecks it once, with a bang and a flash. The wreck stays
// in the street and cannot be entered again.
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace kx {
class AudioSource;
class ParticleSystem;
}  // namespace kx

namespace Korvex {

class VehicleHP : public kx::Component {
 public:
  std::string_view TypeName() const override { return "VehicleHP"; }

  kx::Handle<kx::AudioSource> explosionSound;        // may be none
  kx::Handle<kx::ParticleSystem> explosionParticle;  // may be none

  bool WasExplode() const { return wasExplode_; }
  // Brakes every wheel and plays the effects; a second call does nothing.
  void Explode();

 private:
  bool wasExplode_ = false;
};

}  // namespace Korvex
