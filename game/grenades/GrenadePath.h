#pragma once
// Where a thrown grenade goes. Two forms:
//  - the plain arc, sampled every `timeStep` from the throw and ending on the first surface the
//    line between two samples meets;
//  - the bouncing path, which goes on from that surface with the grenade's bounce and friction
//    (combined with the surface's as the physics does), hop after hop, then slides until friction
//    stops it, until the fuse would run out. It tests the grenade's sphere, not a line, so it ends
//    where the grenade's centre comes to rest.
// Both stop after `maxPoints` samples, returning what they have when nothing lies below the path.
#include <cstdint>
#include <vector>

#include "engine/math/Math.h"

namespace kx {
class Collider;
}

namespace Korvex {

struct GrenadeFlight {
  float radius = 0.1f;      // of the grenade's sphere
  float bounciness = 0.0f;  // the grenade's own
  float friction = 0.5f;    // the grenade's own
  float fuse = 5.0f;        // seconds the path may cover
};

struct GrenadePathEnd {
  bool onSurface = false;             // false: the sample cap was reached in the air
  bool atRest = false;                // the bouncing path stopped moving before the fuse ran out
  kx::Vec3 point;                     // the last point of the path
  kx::Vec3 normal{0.0f, 1.0f, 0.0f};  // of the surface under it
  float time = 0.0f;                  // seconds from the throw
};

class GrenadePath {
 public:
  static constexpr float timeStep = 0.06f;
  static constexpr int maxPoints = 256;

  // The throw's position after `time` seconds: no drag, only the y part of gravity.
  static kx::Vec3 CalculatePositionInTime(kx::Vec3 startPoint, kx::Vec3 velocity, float time);

  // `points` is cleared and refilled (its memory is kept from call to call).
  static GrenadePathEnd Arc(kx::Vec3 startPoint, kx::Vec3 velocity, uint32_t mask,
                            std::vector<kx::Vec3>& points);
  static GrenadePathEnd Bouncing(kx::Vec3 startPoint, kx::Vec3 velocity, uint32_t mask,
                                 const GrenadeFlight& flight, std::vector<kx::Vec3>& points);

  // The velocity after striking a surface with the given normal.
  static kx::Vec3 Bounce(kx::Vec3 velocity, kx::Vec3 normal, float bounciness, float friction);
};

}  // namespace Korvex
