/*
 * Walks navigation agents over small baked levels in a world stepped by hand, and checks their
 * paths, speed, turning and registration with the navigation system. The usual order is to bake a
 * mesh, create an agent, step once, set a destination, then step until the path is gone. A
 * destination is refused when there is no mesh or the agent is too far from it. Arrival clears the
 * path, so the loops use hasPath as their end condition.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/nav/NavFixture.h"

namespace kx::test {
namespace {

class NavAgent : public NavWorld {
 protected:
  // The wall level baked, and an agent on its way along the near side, from x = -8 to x = 8.
  NavMeshAgent* AlongTheNearSide() {
    Bake(WallLevel());
    NavMeshAgent* a = Agent(Vec3(-8, 0, -8));
    Step();
    a->SetDestination(Vec3(8, 0, -8));
    return a;
  }
};

TEST_F(NavAgent, WalksAroundAWallToItsDestination) {
  Bake(WallLevel());
  NavMeshAgent* a = Agent(Vec3(0, 0, -5));
  Step();
  ASSERT_TRUE(a->isOnNavMesh());
  ASSERT_TRUE(a->SetDestination(Vec3(0, 0, 5)));
  // The first corner is the end of the wall, not the destination behind it.
  EXPECT_GT(std::fabs(a->steeringTarget().x), 6.0f);
  bool crossedWall = false;
  float t = 0.0f;
  // The time limit keeps an agent that never arrives from hanging the test.
  while (a->hasPath() && t < 10.0f) {
    Step();
    t += kFrame;
    Vec3 p = a->transform()->Position();
    if (std::fabs(p.x) < 6.0f && std::fabs(p.z) < 0.5f) crossedWall = true;
  }
  EXPECT_FALSE(crossedWall);
  EXPECT_FALSE(a->hasPath());
  Vec3 end = a->transform()->Position();
  EXPECT_NEAR(end.x, 0.0f, 0.05f);
  EXPECT_NEAR(end.z, 5.0f, 0.05f);
  // Straight through would be 10 units (2 s); around the wall is longer.
  EXPECT_GT(t, 2.8f);
  // Rounding the wall end near (6, 0) makes two legs of about 7.8 units, √(36 + 25), so some 15.6
  // units or 3.1 s at 5 units/s, plus the time to speed up.
  EXPECT_LT(t, 5.0f);
  EXPECT_EQ(a->velocity(), Vec3::Zero());
  EXPECT_EQ(a->remainingDistance(), 0.0f);
}

TEST_F(NavAgent, AcceleratesToItsSpeed) {
  NavMeshAgent* a = AlongTheNearSide();
  ASSERT_TRUE(a->hasPath());
  Step();
  // One step from rest gains acceleration times frame time, with an acceleration of 20. The full
  // speed of 5 takes 5 / 20 = 0.25 s, so half a second later it must be at the cap.
  EXPECT_NEAR(a->velocity().Magnitude(), 20.0f * kFrame, 1e-3f);
  Simulate(0.5f);
  EXPECT_NEAR(a->velocity().Magnitude(), 5.0f, 1e-3f);
  EXPECT_GT(a->velocity().x, 4.9f);
}

TEST_F(NavAgent, BrakingOnlyWhenAutoBraking) {
  Bake(WallLevel());
  for (bool braking : {false, true}) {
    NavMeshAgent* a = Agent(Vec3(-8, 0, -8));
    a->autoBraking = braking;
    Step();
    ASSERT_TRUE(a->SetDestination(Vec3(8, 0, -8)));
    float lastSpeed = 0.0f;
    while (a->hasPath()) {
      // Read before the step, because arrival sets the velocity to zero; this keeps the speed at
      // which the agent entered its last frame.
      lastSpeed = a->velocity().Magnitude();
      Step();
    }
    if (braking) {
      EXPECT_LT(lastSpeed, 2.5f);
    } else {
      EXPECT_NEAR(lastSpeed, 5.0f, 1e-3f);
    }
    EXPECT_NEAR(a->transform()->Position().x, 8.0f, 0.05f) << braking;
    // Removes the agent so that the second round starts from the same place with nobody in the
    // way.
    world->Destroy(a->gameObject());
    Step();
  }
}

TEST_F(NavAgent, DestinationInsideAnObstacleGoesToTheNearestReachablePoint) {
  NavGeometry g = WallLevel();
  g.AddBox(Vec3(5, 1.5f, 6), Vec3(2, 3, 2));  // a pillar at x 4..6, z 5..7
  Bake(g);
  NavMeshAgent* a = Agent(Vec3(-5, 0, 6));
  Step();
  ASSERT_TRUE(a->SetDestination(Vec3(4.4f, 0, 6)));
  // The requested point lies inside the pillar, so the path is partial and destination() gives the
  // reachable point used instead. The nearest face is at x = 4, and keeping 0.5 away gives 3.5.
  EXPECT_TRUE(a->isPathPartial());
  // Outside the pillar's nearest face by about the agent radius.
  EXPECT_NEAR(a->destination().x, 3.5f, 0.3f);
  EXPECT_NEAR(a->destination().z, 6.0f, 0.3f);
  RunUntilArrived(a, 10.0f);
  EXPECT_FALSE(a->hasPath());
  EXPECT_NEAR(Vec3::Distance(a->transform()->Position(), a->destination()), 0.0f, 0.05f);
}

// The large ground ends at x = 10 and the small one starts at 17, with nothing between. The agent
// therefore stops half a unit inside the edge, at 9.5.
TEST_F(NavAgent, DestinationOnAnIslandStopsAtTheNearestEdge) {
  NavGeometry g;
  g.AddGround(Vec3(0, 0, 0), Vec2(20, 20));
  g.AddGround(Vec3(20, 0, 0), Vec2(6, 6));
  Bake(g);
  NavMeshAgent* a = Agent(Vec3(0, 0, 0));
  Step();
  ASSERT_TRUE(a->SetDestination(Vec3(20, 0, 0)));
  EXPECT_TRUE(a->isPathPartial());
  RunUntilArrived(a, 10.0f);
  Vec3 p = a->transform()->Position();
  EXPECT_NEAR(p.x, 9.5f, 0.3f);
  EXPECT_NEAR(p.z, 0.0f, 0.3f);
  EXPECT_NEAR(Vec3::Distance(p, a->destination()), 0.0f, 0.05f);
}

TEST_F(NavAgent, StoppedWithZeroVelocityHoldsStillThenResumes) {
  NavMeshAgent* a = AlongTheNearSide();
  ASSERT_TRUE(a->hasPath());
  Simulate(0.5f);
  // Stopping keeps the path and destination; it just ends the driving. Zeroing the velocity as
  // well removes the coasting, so the position can be compared exactly.
  a->isStopped = true;
  a->SetVelocity(Vec3::Zero());
  Vec3 held = a->transform()->Position();
  Simulate(1.0f);
  EXPECT_EQ(a->transform()->Position(), held);
  EXPECT_EQ(a->velocity(), Vec3::Zero());
  EXPECT_TRUE(a->hasPath());
  EXPECT_NEAR(a->destination().x, 8.0f, 0.05f);
  a->isStopped = false;
  RunUntilArrived(a, 10.0f);
  EXPECT_NEAR(a->transform()->Position().x, 8.0f, 0.05f);
}

TEST_F(NavAgent, StoppedWithoutZeroingCoastsToAHalt) {
  NavMeshAgent* a = AlongTheNearSide();
  ASSERT_TRUE(a->hasPath());
  Simulate(0.5f);
  a->isStopped = true;
  float x0 = a->transform()->Position().x;
  // Braking from 5 takes 0.25 s and covers 5² / (2 * 20) units, so one second is ample to reach a
  // halt.
  Simulate(1.0f);
  // 5 units/s braking at 20 units/s² covers 0.625 units.
  EXPECT_NEAR(a->transform()->Position().x - x0, 0.625f, 0.1f);
  EXPECT_EQ(a->velocity(), Vec3::Zero());
}

TEST_F(NavAgent, TurnsTowardItsMotionAtAngularSpeed) {
  Bake(WallLevel());
  for (bool rotate : {true, false}) {
    NavMeshAgent* a = Agent(Vec3(-8, 0, -8));
    a->angularSpeed = 180.0f;
    a->updateRotation = rotate;
    Step();
    ASSERT_TRUE(a->SetDestination(Vec3(8, 0, -8)));  // along +x; the object faces +z
    // The quarter turn takes 0.5 s at 180 degrees per second, so this first check falls in
    // mid-turn and the one after 30 more frames comes when it is done. With updateRotation off the
    // object keeps facing +z.
    Step(15);
    float turned = Vec3::Angle(Vec3::Forward(), a->transform()->Forward());
    EXPECT_NEAR(turned, rotate ? 180.0f * 15 * kFrame : 0.0f, 1.0f) << rotate;
    Step(30);
    if (rotate) {
      EXPECT_NEAR(Vec3::Angle(Vec3::Right(), a->transform()->Forward()), 0.0f, 0.5f);
    }
    world->Destroy(a->gameObject());
    Step();
  }
}

TEST_F(NavAgent, BaseOffsetRaisesTheObjectAboveTheSurface) {
  Bake(WallLevel());
  NavMeshAgent* a = Agent(Vec3(-8, 3, -8));
  a->baseOffset = 1.0f;
  Step();
  ASSERT_TRUE(a->isOnNavMesh());
  // nextPosition is the point on the mesh, and the object sits baseOffset above it. The starting
  // height of 3 is not kept.
  EXPECT_NEAR(a->transform()->Position().y - a->nextPosition().y, 1.0f, 1e-4f);
  EXPECT_NEAR(a->transform()->Position().y, 1.0f, 0.2f);
}

TEST_F(NavAgent, WarpMovesAndDropsThePath) {
  NavMeshAgent* a = AlongTheNearSide();
  ASSERT_TRUE(a->hasPath());
  Simulate(0.2f);
  // The target is on the other side of the wall. Path and velocity are both dropped, otherwise the
  // agent would drift off or walk back during the half second that follows.
  ASSERT_TRUE(a->Warp(Vec3(4, 0, 6)));
  EXPECT_FALSE(a->hasPath());
  EXPECT_EQ(a->velocity(), Vec3::Zero());
  Simulate(0.5f);
  EXPECT_NEAR(a->transform()->Position().x, 4.0f, 1e-3f);
  EXPECT_NEAR(a->transform()->Position().z, 6.0f, 1e-3f);
  EXPECT_FALSE(a->Warp(Vec3(100, 0, 100)));
}

TEST_F(NavAgent, FollowsOutsideMovesAndKeepsItsPath) {
  NavMeshAgent* a = AlongTheNearSide();
  ASSERT_TRUE(a->hasPath());
  Step();
  a->transform()->SetPosition(Vec3(0, 0, -6));  // a script shoves it
  // The agent takes the moved transform as its own position instead of pulling it back to z = -8,
  // and goes on from there to the same destination.
  Step();
  Vec3 p = a->transform()->Position();
  EXPECT_NEAR(p.z, -6.0f, 0.3f);
  EXPECT_GT(p.x, -0.1f);
  EXPECT_TRUE(a->hasPath());
  RunUntilArrived(a, 10.0f);
  EXPECT_NEAR(a->transform()->Position().x, 8.0f, 0.05f);
  EXPECT_NEAR(a->transform()->Position().z, -8.0f, 0.05f);
}

TEST_F(NavAgent, DisabledAgentStaysAndIsDroppedFromUpdates) {
  NavMeshAgent* a = AlongTheNearSide();
  ASSERT_TRUE(a->hasPath());
  EXPECT_EQ(nav->AgentCount(), 1u);
  a->SetEnabled(false);
  EXPECT_EQ(nav->AgentCount(), 0u);
  Vec3 held = a->transform()->Position();
  Simulate(0.5f);
  EXPECT_EQ(a->transform()->Position(), held);
  a->SetEnabled(true);
  EXPECT_EQ(nav->AgentCount(), 1u);
  // The destination is given anew after enabling, so the test does not count on the old path
  // surviving the pause.
  ASSERT_TRUE(a->SetDestination(Vec3(8, 0, -8)));
  RunUntilArrived(a, 10.0f);
  EXPECT_NEAR(a->transform()->Position().x, 8.0f, 0.05f);
}

TEST_F(NavAgent, WithoutAMeshSetDestinationFailsWithAWarning) {
  NavMeshAgent* a = Agent(Vec3(0, 0, 0));
  Step();
  EXPECT_FALSE(a->SetDestination(Vec3(3, 0, 3)));
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_TRUE(Logged("SetDestination without a navigation mesh"));
}

// At 30 units above the ground the agent is not snapped down: its position stays as it was, and
// the warning names the object.
TEST_F(NavAgent, FarFromTheMeshItIsNotPlaced) {
  Bake(WallLevel());
  NavMeshAgent* a = Agent(Vec3(0, 30, 0), "Floater");
  Step();
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->SetDestination(Vec3(3, 0, 3)));
  EXPECT_TRUE(Logged("NavMeshAgent on 'Floater': not close enough"));
  EXPECT_EQ(a->transform()->Position(), Vec3(0, 30, 0));
}

TEST_F(NavAgent, DestroyedAgentsLeaveTheSystem) {
  Bake(WallLevel());
  NavMeshAgent* a = Agent(Vec3(-8, 0, -8));
  Agent(Vec3(8, 0, 8));
  // Agents are counted as soon as they are created, before a step has run.
  EXPECT_EQ(nav->AgentCount(), 2u);
  world->Destroy(a->gameObject());
  Step();
  EXPECT_EQ(nav->AgentCount(), 1u);
}

TEST_F(NavAgent, AttachAdoptsAgentsCreatedBefore) {
  // The agent is created while no system exists, so it cannot register itself; the constructor of
  // the new one has to find it. Baking comes afterwards because it needs a system again.
  nav.reset();
  NavMeshAgent* a = Agent(Vec3(-8, 0, -8));
  nav = std::make_unique<NavSystem>(*world);
  EXPECT_EQ(nav->AgentCount(), 1u);
  Bake(WallLevel());
  Step();
  EXPECT_TRUE(a->SetDestination(Vec3(-4, 0, -8)));
  RunUntilArrived(a, 5.0f);
  EXPECT_NEAR(a->transform()->Position().x, -4.0f, 0.05f);
}

// Runs the same scene twice in one world and compares the final states bit for bit. Leftover
// state, or an update order that varies, would show up as a difference.
TEST_F(NavAgent, ReplaysExactly) {
  Bake(WallLevel());
  auto run = [&]() {
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 5; ++i) {
      // Starts run from x = -8 to 8 and targets from 8 down to -4, so the routes cross, and the
      // accelerations of 6 to 10 keep the agents from moving in step.
      agents.push_back(Agent(Vec3(-8.0f + 4.0f * static_cast<float>(i), 0, -8)));
      agents.back()->acceleration = 6.0f + static_cast<float>(i);
    }
    Step();
    for (int i = 0; i < 5; ++i)
      agents[static_cast<size_t>(i)]->SetDestination(Vec3(8.0f - 3.0f * static_cast<float>(i), 0, 7));
    Step(150);  // frames, not seconds: the clock's rounding differs between runs
    std::vector<float> state;
    for (NavMeshAgent* a : agents) {
      Vec3 p = a->transform()->Position();
      Vec3 v = a->velocity();
      Quat q = a->transform()->Rotation();
      state.insert(state.end(), {p.x, p.y, p.z, v.x, v.y, v.z, q.x, q.y, q.z, q.w});
      // The second run must find the world without agents, as the first did.
      world->Destroy(a->gameObject());
    }
    Step();
    return state;
  };
  std::vector<float> first = run();
  std::vector<float> second = run();
  ASSERT_EQ(first.size(), second.size());
  // Comparing bytes is stricter than ==, which would take 0 and -0 as equal.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
  // They were mid-walk, not all parked.
  float moving = 0.0f;
  // Each agent fills 10 floats, with x and z velocity at offsets 3 and 5, so the second one is
  // read at 13 and 15. Agents at rest would make the comparison above prove little.
  for (size_t i = 0; i < first.size(); i += 10) moving += std::fabs(first[i + 3]) + std::fabs(first[i + 5]);
  EXPECT_GT(moving, 1.0f);
}

}  // namespace
}  // namespace kx::test
