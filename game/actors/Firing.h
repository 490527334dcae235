#pragma once
// Firing a gun, the part every gun shares: restart the shot's sound and flash, then create a
// bullet at the muzzle's pose (the muzzle already turned toward the target), from the bullet
// template's pool.
#include "engine/math/Math.h"

namespace kx {
class AudioSource;
class GameObject;
class ParticleSystem;
class Transform;
}  // namespace kx

namespace Korvex::Firing {

void RestartShotEffects(kx::AudioSource* sound, kx::ParticleSystem* flash);
// The new bullet, or null without a template or a muzzle.
kx::GameObject* SpawnBullet(kx::GameObject* bulletTemplate, const kx::Transform* muzzle);

}  // namespace Korvex::Firing
