/*
 * Wrecks a car once: the flag is set before the brakes, flash and bang, and each of those is
 * skipped when its component is absent.
 */
#include "game/vehicles/VehicleHP.h"

#include "engine/audio/AudioSource.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "game/vehicles/WheelDrive.h"

namespace Korvex {

void VehicleHP::Explode() {
  if (wasExplode_) return;
  wasExplode_ = true;
  if (WheelDrive* drive = GetComponent<WheelDrive>()) drive->Brake();
  if (kx::ParticleSystem* p = explosionParticle.Get()) p->Play();
  if (kx::AudioSource* s = explosionSound.Get()) s->Play();
}

}  // namespace Korvex
