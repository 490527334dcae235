#pragma once
// A hit on a soldier or a zombie: its hit points fall, its listeners hear of it and its blood
// effect plays where the hit landed.
#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "game/actors/Notices.h"

namespace kx {
class ParticleSystem;
}  // namespace kx

namespace Korvex {

// Takes `damage` off `hp`, tells `hpChanged`, then plays `blood` (when it is still there) at `at`.
// True when no hit points are left.
bool TakeHit(float& hp, float damage, const Notices& hpChanged, const kx::Handle<kx::ParticleSystem>& blood,
             kx::Vec3 at);

}  // namespace Korvex
