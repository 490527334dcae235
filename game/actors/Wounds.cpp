/*
 * Applies one hit and reports whether it was fatal, leaving the change of state to the caller.
 */
#include "game/actors/Wounds.h"

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Transform.h"

namespace Korvex {

bool TakeHit(float& hp, float damage, const Notices& hpChanged, const kx::Handle<kx::ParticleSystem>& blood,
             kx::Vec3 at) {
  // Not clamped: 10 minus 25 leaves -15, and listeners read that value.
  hp -= damage;
  hpChanged.Call();
  if (kx::ParticleSystem* b = blood.Get()) {
    b->transform()->SetPosition(at);
    b->Stop();
    b->Play();
  }
  return hp <= 0.0f;
}

}  // namespace Korvex
