/*
 * Replays a gun's shot effects and takes a bullet from its template, skipping whatever part is
 * null.
 */
#include "game/actors/Firing.h"

#include "engine/audio/AudioSource.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/projectiles/AbstractBullet.h"

namespace Korvex::Firing {

void RestartShotEffects(kx::AudioSource* sound, kx::ParticleSystem* flash) {
  if (sound) {
    // Stopping first cuts a shot that is still sounding, so each shot is heard from its start.
    sound->Stop();
    sound->Play();
  }
  if (flash) flash->Restart();
}

kx::GameObject* SpawnBullet(kx::GameObject* bulletTemplate, const kx::Transform* muzzle) {
  if (!bulletTemplate || !muzzle) return nullptr;
  return AbstractBullet::Spawn(bulletTemplate, muzzle->Position(), muzzle->Rotation());
}

}  // namespace Korvex::Firing
