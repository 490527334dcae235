/*
 * Predicts a grenade's path by stepping through time and casting against the physics scene between
 * samples. Arc stops at the first hit, while Bouncing switches between flight and sliding, using
 * Bounce for the velocity after each contact. Both evaluate flight with CalculatePositionInTime,
 * measured from the start of the current arc. The class keeps no state; results go into the
 * caller's vector and the returned end.
 */
#include "game/grenades/GrenadePath.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Physics.h"

namespace Korvex {

namespace {

constexpr float kSkin = 0.02f;        // kept between the sphere and a surface it leaves
constexpr float kSettleSpeed = 1.0f;  // a bounce off the ground slower than this ends the hops
constexpr float kFloorDot = 0.6f;     // surfaces tilted less than ~53 degrees carry a sliding grenade
constexpr float kProbe = 0.15f;       // how far below a sliding grenade the ground may drop away
constexpr int kSlideSubsteps = 3;

float GravityY() { return kx::Physics::Gravity().y; }

struct Surface {
  float bounciness = 0.0f;
  float friction = 0.5f;
};

// A hit without a collider gets the defaults, no bounce and 0.5 friction.
Surface SurfaceOf(const kx::RaycastHit& hit) {
  if (!hit.collider) return {};
  return {hit.collider->bounciness, hit.collider->friction};
}

}  // namespace

// Gravity's y is negative for a downward pull. With -10 and an upward speed of 5, one second gives
// 5 - 5 = 0, back at the starting height.
kx::Vec3 GrenadePath::CalculatePositionInTime(kx::Vec3 startPoint, kx::Vec3 velocity, float time) {
  float g = GravityY();
  return {startPoint.x + velocity.x * time, startPoint.y + velocity.y * time + 0.5f * g * time * time,
          startPoint.z + velocity.z * time};
}

GrenadePathEnd GrenadePath::Arc(kx::Vec3 startPoint, kx::Vec3 velocity, uint32_t mask,
                                std::vector<kx::Vec3>& points) {
  points.clear();
  points.push_back(startPoint);
  GrenadePathEnd end;
  float t = timeStep;
  while (static_cast<int>(points.size()) < maxPoints) {
    kx::Vec3 next = CalculatePositionInTime(startPoint, velocity, t);
    kx::RaycastHit hit;
    if (kx::Physics::Linecast(points.back(), next, hit, mask)) {
      points.push_back(hit.point);
      end.onSurface = true;
      end.point = hit.point;
      end.normal = hit.normal;
      // This is the time of the sample beyond the hit, so it is rounded up to a whole timeStep.
      end.time = t;
      return end;
    }
    points.push_back(next);
    t += timeStep;
  }
  end.point = points.back();
  // The loop has already moved t one step past the last sample. At the cap of 256 points that
  // sample is number 255, at 15.3 seconds.
  end.time = t - timeStep;
  return end;
}

// Splits the velocity into a part into the surface and a part along it. For (3, -4, 0) on flat
// ground with bounciness 0.5 and friction 0.2, and a bounce threshold below 4, the push is 1.5 * 4
// = 6, friction takes 1.2 from the 3 along, and the result is (1.8, 2, 0).
kx::Vec3 GrenadePath::Bounce(kx::Vec3 velocity, kx::Vec3 normal, float bounciness, float friction) {
  float into = kx::Vec3::Dot(velocity, normal);
  // Already parallel to the surface or leaving it, so there is nothing to reflect.
  if (into >= 0.0f) return velocity;
  kx::Vec3 normalPart = normal * into;
  kx::Vec3 along = velocity - normalPart;
  float e = -into < kx::Physics::BounceThreshold ? 0.0f : bounciness;
  // The surface's push is (1 + e) times the speed into it; friction takes at most mu times that
  // from the speed along it.
  float push = (1.0f + e) * -into;
  float alongSpeed = along.Magnitude();
  float left = std::max(alongSpeed - friction * push, 0.0f);
  kx::Vec3 keptAlong = alongSpeed > 0.0f ? along * (left / alongSpeed) : kx::Vec3::Zero();
  return keptAlong - normalPart * e;
}

GrenadePathEnd GrenadePath::Bouncing(kx::Vec3 startPoint, kx::Vec3 velocity, uint32_t mask,
                                     const GrenadeFlight& flight, std::vector<kx::Vec3>& points) {
  points.clear();
  points.push_back(startPoint);
  GrenadePathEnd end;
  const float r = std::max(flight.radius, 0.0f);
  float total = 0.0f;  // seconds since the throw
  auto full = [&] { return static_cast<int>(points.size()) >= maxPoints; };
  // Reads total by reference, so the time must be brought up to date before this is called.
  auto finish = [&](kx::Vec3 at, bool onSurface, bool rest, kx::Vec3 normal) {
    end.point = at;
    end.onSurface = onSurface;
    end.atRest = rest;
    end.normal = normal;
    end.time = total;
    return end;
  };

  // In flight: a parabola from arcStart, sampled every timeStep until the sphere meets a surface.
  kx::Vec3 arcStart = startPoint, arcVelocity = velocity;
  kx::Vec3 castFrom = startPoint;  // the last sample, lifted off the surface after a bounce
  float arcTime = 0.0f;
  bool sliding = false;
  kx::Vec3 ground{0.0f, 1.0f, 0.0f};
  kx::Vec3 position = startPoint, slideVelocity;
  Surface under;

  while (!full()) {
    // Shortens the last step to end on the fuse: 0.1 seconds give steps of 0.06 and about 0.04.
    // With no fuse at all the path is just the start point.
    float step = std::min(timeStep, flight.fuse - total);
    if (step <= 0.0f) return finish(points.back(), sliding, false, ground);

    if (!sliding) {
      kx::Vec3 from = castFrom;
      kx::Vec3 next = CalculatePositionInTime(arcStart, arcVelocity, arcTime + step);
      kx::Vec3 move = next - from;
      float length = move.Magnitude();
      kx::RaycastHit hit;
      bool struck = length > 1e-6f && kx::Physics::SphereCast(from, r, move / length, hit, length, mask);
      // A sphere that starts touching a surface does not see it; the centre's line still does.
      if (!struck && length > 1e-6f && kx::Physics::Linecast(from, next, hit, mask)) {
        struck = true;
        // The line measures from the centre to the surface, so the radius comes off to find where
        // the centre stops: 0.3 with radius 0.1 leaves 0.2. Closer than the radius counts as 0.
        hit.distance = std::max(hit.distance - r, 0.0f);
      }
      if (!struck) {
        points.push_back(next);
        castFrom = next;
        arcTime += step;
        total += step;
        continue;
      }
      // Only the share of the step before the hit is used up. A hit halfway through a 0.06 step
      // adds 0.03 seconds, and the next step starts from there.
      float part = hit.distance / length;
      kx::Vec3 centre = from + move * part;
      float hitTime = arcTime + step * part;
      total += step * part;
      points.push_back(centre);
      kx::Vec3 v{arcVelocity.x, arcVelocity.y + GravityY() * hitTime, arcVelocity.z};
      Surface s = SurfaceOf(hit);
      kx::Vec3 out = Bounce(v, hit.normal, kx::Physics::CombinedBounciness(flight.bounciness, s.bounciness),
                            kx::Physics::CombinedFriction(flight.friction, s.friction));
      float away = kx::Vec3::Dot(out, hit.normal);
      // Sliding needs both a floor-like surface and a slow rebound; on steeper surfaces the
      // grenade keeps hopping however slow it is. The contact point is already stored, so no
      // sample is added here.
      if (hit.normal.y >= kFloorDot && away < kSettleSpeed) {
        sliding = true;
        ground = hit.normal;
        under = s;
        position = centre;
        slideVelocity = out - hit.normal * away;
        continue;
      }
      // The new arc starts slightly off the surface so that the next cast does not begin in
      // contact. Its clock restarts because positions are computed from arcStart.
      arcStart = centre + hit.normal * kSkin;
      castFrom = arcStart;
      arcVelocity = out;
      arcTime = 0.0f;
      continue;
    }

    // Sliding: gravity along the ground pulls, friction against it holds back.
    float mu = kx::Physics::CombinedFriction(flight.friction, under.friction);
    kx::Vec3 gravity{0.0f, GravityY(), 0.0f};
    // Gravity splits into the pull into the ground and the pull along it. On flat ground with
    // gravity -10, pressing is 10 and downhill is zero.
    float pressing = -kx::Vec3::Dot(gravity, ground);
    kx::Vec3 downhill = gravity + ground * pressing;
    // Being slow is not enough for rest: friction must also hold against the downhill pull, or a
    // grenade starting from standstill on a slope would be taken as stopped.
    if (slideVelocity.Magnitude() < 1e-3f && downhill.Magnitude() <= mu * std::max(pressing, 0.0f))
      return finish(position, true, true, ground);
    kx::Vec3 target = position;
    float h = step / kSlideSubsteps;
    for (int i = 0; i < kSlideSubsteps; ++i) {
      slideVelocity += downhill * h;
      float speed = slideVelocity.Magnitude();
      // Clamped at zero so that friction can stop the slide but not reverse it.
      float slowed = std::max(speed - mu * std::max(pressing, 0.0f) * h, 0.0f);
      slideVelocity = speed > 0.0f ? slideVelocity * (slowed / speed) : kx::Vec3::Zero();
      target += slideVelocity * h;
    }
    kx::Vec3 move = target - position;
    float length = move.Magnitude();
    kx::RaycastHit hit;
    // Cast from slightly above the ground, so that the surface being slid on is not taken for a
    // wall.
    if (length > 1e-6f &&
        kx::Physics::SphereCast(position + ground * kSkin, r, move / length, hit, length, mask)) {
      // A wall: bounce off it and slide on.
      position = position + ground * kSkin + move / length * hit.distance + hit.normal * kSkin;
      Surface s = SurfaceOf(hit);
      slideVelocity =
          Bounce(slideVelocity, hit.normal, kx::Physics::CombinedBounciness(flight.bounciness, s.bounciness),
                 kx::Physics::CombinedFriction(flight.friction, s.friction));
      slideVelocity -= ground * kx::Vec3::Dot(slideVelocity, ground);
    } else {
      position = target;
    }
    total += step;
    kx::RaycastHit below;
    kx::Vec3 probeFrom = position + ground * kSkin * 5.0f;
    // Starts 0.1 above the grenade and reaches 0.25 down, so ground up to 0.15 lower still carries
    // it; a larger drop sends it back into flight.
    if (kx::Physics::SphereCast(probeFrom, r, ground * -1.0f, below, kSkin * 5.0f + kProbe, mask)) {
      position = probeFrom - ground * below.distance;
      if (below.normal.y >= kFloorDot) {
        ground = below.normal;
        under = SurfaceOf(below);
      }
      slideVelocity -= ground * kx::Vec3::Dot(slideVelocity, ground);
      points.push_back(position);
      continue;
    }
    // Off an edge: back in the air.
    points.push_back(position);
    sliding = false;
    arcStart = position;
    castFrom = position;
    arcVelocity = slideVelocity;
    arcTime = 0.0f;
  }
  return finish(points.back(), sliding, false, ground);
}

}  // namespace Korvex
