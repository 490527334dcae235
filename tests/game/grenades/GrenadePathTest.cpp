// The throw's predicted path: the plain arc, its cap, and the bouncing path against a real throw.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Time.h"
#include "game/grenades/GrenadePath.h"
#include "tests/game/grenades/GrenadeFixture.h"

namespace Korvex::test {
namespace {

using kx::Vec3;

class GrenadePathWorld : public GrenadeWorld {
 protected:
  std::vector<Vec3> points;
  // Bit 0 alone, so the grenade, which sits on the IgnoreRaycast layer, is never an obstacle to
  // its own path.
  static constexpr uint32_t kMask = 1u;  // Default only
};

TEST_F(GrenadePathWorld, ThePlainArcFollowsTheFormulaAndEndsExactlyOnTheFirstSurface) {
  Floor();
  // Centred at z 12 and 1 m thick, so the near face is at z 11.5. At 10 m/s forward the arc gets
  // there after 1.15 s; under a gravity of 9.81 it is then about 3.06 m up, below the wall's 4 m
  // top.
  Box({0, 2, 12}, {10, 4, 1}, "Wall");
  Step();
  Vec3 start{0, 1.5f, 0}, v{0, 7, 10};
  GrenadePathEnd end = GrenadePath::Arc(start, v, kMask, points);
  ASSERT_GE(points.size(), 2u);
  EXPECT_EQ(points.front(), start);
  // Every sample but the last lies on the parabola, timeStep apart.
  for (size_t i = 1; i + 1 < points.size(); ++i) {
    Vec3 expected =
        GrenadePath::CalculatePositionInTime(start, v, GrenadePath::timeStep * static_cast<float>(i));
    EXPECT_NEAR(Vec3::Distance(points[i], expected), 0.0f, 1e-4f) << i;
  }
  // The last is where the line from the one before meets the wall's face, and nothing is beyond.
  EXPECT_TRUE(end.onSurface);
  EXPECT_NEAR(points.back().z, 11.5f, 1e-3f);
  EXPECT_EQ(end.point, points.back());
  EXPECT_NEAR(end.normal.z, -1.0f, 1e-4f);
  kx::RaycastHit hit;
  // The end point lies on the face itself, so the line is carried 1 cm further to be sure of
  // crossing it.
  EXPECT_TRUE(
      kx::Physics::Linecast(points[points.size() - 2], points.back() + Vec3(0, 0, 0.01f), hit, kMask));
  EXPECT_FALSE(kx::Physics::Linecast(points.front(), points[points.size() - 2], hit, kMask));
}

TEST_F(GrenadePathWorld, WithNothingBelowThePathTheSamplesStopAtTheCap) {
  Step();
  GrenadePathEnd plain = GrenadePath::Arc({0, 1, 0}, {0, 7, 10}, kMask, points);
  EXPECT_EQ(static_cast<int>(points.size()), GrenadePath::maxPoints);
  EXPECT_FALSE(plain.onSurface);
  GrenadeFlight flight;
  // A fuse this long cannot end the path first, which leaves the cap on points as the only limit.
  flight.fuse = 1000.0f;
  GrenadePathEnd bouncing = GrenadePath::Bouncing({0, 1, 0}, {0, 7, 10}, kMask, flight, points);
  EXPECT_EQ(static_cast<int>(points.size()), GrenadePath::maxPoints);
  EXPECT_FALSE(bouncing.onSurface);
}

TEST_F(GrenadePathWorld, ABounceKeepsTheBouncinessOfTheSpeedIntoTheSurfaceAndRubsOffTheRest) {
  Vec3 up{0, 1, 0};
  Vec3 out = GrenadePath::Bounce({6, -10, 0}, up, 0.5f, 0.2f);
  EXPECT_NEAR(out.y, 5.0f, 1e-5f);
  // The speed into the floor goes from 10 down to 5 up, a change of 15. Friction takes 0.2 of that
  // change, 3, off the sliding speed, so 6 becomes 3.
  EXPECT_NEAR(out.x, 6.0f - 0.2f * 1.5f * 10.0f, 1e-5f);
  // Friction stops the sliding part at most; it never turns it back.
  out = GrenadePath::Bounce({1, -10, 0}, up, 0.5f, 1.0f);
  // Friction could take 15 here but only 1 is there to lose, so the result is 0 and not -14.
  EXPECT_NEAR(out.x, 0.0f, 1e-6f);
  // Slower than the bounce threshold into the surface: no bounce.
  out = GrenadePath::Bounce({1, -0.1f, 0}, up, 0.5f, 0.0f);
  // Bouncing would give 0.05 upward. Friction is zero in this case, so only the threshold is being
  // tried.
  EXPECT_NEAR(out.y, 0.0f, 1e-6f);
  // Leaving the surface already: untouched.
  EXPECT_EQ(GrenadePath::Bounce({1, 2, 0}, up, 0.5f, 1.0f), Vec3(1, 2, 0));
}

TEST_F(GrenadePathWorld, TheBouncingPathEndsWithinHalfAMetreOfWhereAThrownGrenadeComesToRest) {
  Floor();
  // Each obstacle stands in the way of one throw: this wall spans x -5 to -1 with its near face at
  // z 8.7, for the throw from x -3, and the step spans x 4 to 8 with its top at 0.5, for the one
  // from x 6.
  Box({-3, 1, 9}, {4, 2, 0.6f}, "Low Wall");
  Box({6, 0.25f, 6}, {4, 0.5f, 4}, "Step");
  Step();
  struct Throw {
    const char* what;
    Vec3 start, velocity;
  } throws[] = {
      {"along the open street", {0, 1.6f, 0}, {0, 7, 10}},
      {"into a wall, bouncing back", {-3, 1.6f, 0}, {0, 4, 12}},
      {"onto a raised step", {6, 1.6f, 0}, {0, 6, 5}},
      {"a high lob", {0, 1.6f, 0}, {4, 10, 4}},
  };
  GrenadeFlight flight;
  flight.radius = 0.08f;
  flight.bounciness = 0.35f;
  flight.friction = 0.8f;
  // Long enough for the path to end by coming to rest, which the atRest check requires, and not by
  // the fuse running out.
  flight.fuse = 20.0f;
  for (const Throw& t : throws) {
    GrenadePathEnd predicted = GrenadePath::Bouncing(t.start, t.velocity, kMask, flight, points);
    ASSERT_TRUE(predicted.atRest) << t.what << " " << points.size() << " points, ends at "
                                  << predicted.point.x << ", " << predicted.point.y << ", "
                                  << predicted.point.z << " after " << predicted.time << " s";

    // The 30 s fuse outlasts the wait of about 8 s below, so the grenade cannot explode before its
    // resting place is read.
    PlayerGrenade* g = MakeGrenade(t.start, 30.0f);
    g->OnReady();
    g->Throw(t.velocity);
    float still = 0.0f, waited = 0.0f;
    // Rest means 0.3 s in a row below 0.02 m/s; one faster frame sets the count back to zero, so a
    // brief slow moment in a bounce does not pass for rest. The 8 s limit ends the loop if the
    // grenade never settles, and the distance is then checked wherever it is.
    while (still < 0.3f && waited < 8.0f) {
      Step();
      waited += kFrame;
      still = body->Velocity().Magnitude() < 0.02f ? still + kFrame : 0.0f;
    }
    Vec3 rest = g->transform()->Position();
    EXPECT_LT(Vec3::Distance(rest, predicted.point), 0.5f)
        << t.what << ": rests at " << rest.x << ", " << rest.y << ", " << rest.z << " predicted "
        << predicted.point.x << ", " << predicted.point.y << ", " << predicted.point.z;
    // The grenade has to go before the next throw, which would otherwise share the world with it
    // and could strike it.
    world->DestroyImmediate(g->gameObject());
    Step();
  }
}

}  // namespace
}  // namespace Korvex::test
