#pragma once
// A read-only view of one soldier's or zombie's sight, for debug drawing and tests. The actor keeps
// its senses in `senses_` and its state machine in `states_`, and befriends this view.
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"

namespace Korvex {

template <class Host>
class ActorSightView {
 public:
  explicit ActorSightView(const Host* h) : host_(h) {}
  kx::Vec3 GetVisionPos() const { return host_->senses_.eyePos; }
  kx::Vec3 GetPlayerVisionPos() const { return host_->senses_.aimPos; }
  const kx::RaycastHit& GetHitPos() const { return host_->senses_.hit; }
  // Needs the host's states complete where it is called.
  bool IsAttacking() const { return host_->states_.Attacking(); }
  bool IsPlayerRaycastCached(int frame) const { return host_->senses_.line.Fresh(frame); }
  bool IsFovCached(int frame) const { return host_->senses_.cone.Fresh(frame); }

 private:
  const Host* host_;
};

}  // namespace Korvex
