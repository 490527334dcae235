// Agents that avoid each other: two walking head-on and a squad crossing a crowd.
#include <algorithm>
#include <cmath>

#include "tests/nav/NavFixture.h"

namespace kx::test {
namespace {

// Walks two agents at each other in lanes 0.05 apart and measures how near their centres come,
// once with avoidance and once without. HeadOn steps the world itself, so the mesh must be baked
// and both destinations set first; with no path on either agent it returns 1e9 at once.
class NavCrowd : public NavWorld {
 protected:
  // The closest the two came, on the ground plane.
  float HeadOn(NavMeshAgent* a, NavMeshAgent* b, float& seconds) {
    float closest = 1e9f;
    seconds = 0.0f;
    while ((a->hasPath() || b->hasPath()) && seconds < 10.0f) {
      Step();
      seconds += kFrame;
      Vec3 d = a->transform()->Position() - b->transform()->Position();
      closest = std::min(closest, std::sqrt(d.x * d.x + d.z * d.z));
    }
    return closest;
  }
};

TEST_F(NavCrowd, TwoAgentsWalkingHeadOnStepAsideAndBothArrive) {
  NavGeometry g;
  g.AddBox(Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
  Bake(g);
  NavMeshAgent* a = Agent(Vec3(0, 0, -6), "A");
  NavMeshAgent* b = Agent(Vec3(0.05f, 0, 6), "B");
  Step();
  ASSERT_TRUE(a->SetDestination(Vec3(0, 0, 6)));
  ASSERT_TRUE(b->SetDestination(Vec3(0.05f, 0, -6)));
  float seconds = 0.0f;
  float closest = HeadOn(a, b, seconds);
  // At the sum of the radii the two just touch; a tenth of overlap is tolerated.
  EXPECT_GE(closest, (a->radius + b->radius) * 0.9f);
  // At 5 units/s the 12 units take about 2.4 s, so the bound leaves time for a detour but still
  // catches a standoff.
  EXPECT_LT(seconds, 6.0f);
  EXPECT_LT(Vec3::Distance(a->transform()->Position(), Vec3(0, 0, 6)), 0.3f);
  EXPECT_LT(Vec3::Distance(b->transform()->Position(), Vec3(0.05f, 0, -6)), 0.3f);
}

TEST_F(NavCrowd, WithAvoidanceOffTheyWalkThroughEachOther) {
  NavGeometry g;
  g.AddBox(Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
  Bake(g);
  NavMeshAgent* a = Agent(Vec3(0, 0, -6), "A");
  NavMeshAgent* b = Agent(Vec3(0.05f, 0, 6), "B");
  a->avoidOthers = b->avoidOthers = false;
  Step();
  a->SetDestination(Vec3(0, 0, 6));
  b->SetDestination(Vec3(0.05f, 0, -6));
  float seconds = 0.0f;
  EXPECT_LT(HeadOn(a, b, seconds), 0.2f);
}

}  // namespace
}  // namespace kx::test
