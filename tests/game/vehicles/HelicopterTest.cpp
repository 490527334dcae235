/*
 * Flies a Helicopter through a simulated world and checks its path over the checkpoints, its rotor
 * and its motor sound. Each case calls Make, which fills heli, rotor and marks, then advances time
 * with Step or Simulate and reads the pose through At and Facing. The expected moments come from a
 * leg of moveTime seconds followed by a turn of two seconds on the spot.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Time.h"
#include "game/core/Events.h"
#include "game/vehicles/Helicopter.h"
#include "tests/game/vehicles/VehicleFixture.h"

namespace Korvex::test {
namespace {

using Nimbra::Events;

class HelicopterTest : public VehicleWorld {
 protected:
  // Checkpoints at the given places, each leg taking `moveTime`.
  Helicopter* Make(const std::vector<Vec3>& places, float moveTime = 3.0f) {
    // Waking is held back until points, rotor and motorSound are set, because the tests expect the
    // helicopter on its first checkpoint as soon as Make returns.
    world->HoldAwake();
    std::vector<Helicopter::CheckPoint> points;
    for (Vec3 p : places) {
      kx::Transform* t = Create("CheckPoint")->transform();
      t->SetPosition(p);
      marks.push_back(t);
      points.push_back({t, moveTime});
    }
    GameObject* go = Create("Helicopter");
    // Away from the checkpoints used here, so a helicopter that refuses to fly can be told by its
    // unchanged position.
    go->transform()->SetPosition({-50, 5, -50});
    rotor = Create("Rotor")->transform();
    rotor->SetParent(go->transform(), false);
    rotor->SetLocalPosition({0, 2, 0});
    heli = go->AddComponent<Helicopter>();
    heli->points = points;
    heli->rotor = rotor;
    heli->motorSound = Sound(go, "motor", true);
    world->ReleaseAwake();
    return heli;
  }
  Vec3 At() const { return heli->transform()->Position(); }
  // Angle in degrees between the nose and the direction to the target; it means nothing when the
  // helicopter is at the target itself.
  float Facing(Vec3 towards) const {
    return Vec3::Angle(heli->transform()->Forward(), (towards - At()).Normalized());
  }

  std::vector<kx::Transform*> marks;
  kx::Transform* rotor = nullptr;
  Helicopter* heli = nullptr;
};

TEST_F(HelicopterTest, FliesAClosedLoopHoveringTwoSecondsAtEachCheckpointWhileItTurns) {
  const Vec3 a{0, 20, 0}, b{40, 20, 0}, c{40, 20, 40};
  Make({a, b, c});
  // It starts on the first checkpoint, facing the second.
  EXPECT_EQ(At(), a);
  EXPECT_LT(Facing(b), 1.0f);
  EXPECT_EQ(heli->nextPointIndex, 1);
  // Half of the 3 s leg. The bounds of 5 and 35 out of 40 only ask that it is well under way, not
  // for an exact speed curve.
  Simulate(1.5f);
  EXPECT_GT(At().x, 5.0f);
  EXPECT_LT(At().x, 35.0f);
  Simulate(1.6f);  // 3.1 s: the leg is flown
  EXPECT_LT(Vec3::Distance(At(), b), 0.01f);
  EXPECT_EQ(heli->nextPointIndex, 2);
  // Turning on the spot towards the leg to c.
  Simulate(1.0f);
  // 4.1 s: the turn runs from 3 s to 5 s, so the position must not have changed.
  EXPECT_LT(Vec3::Distance(At(), b), 0.01f);
  Simulate(1.1f);
  EXPECT_LT(Facing(c), 1.0f);
  Simulate(3.0f);  // 8.2 s
  EXPECT_LT(Vec3::Distance(At(), c), 0.01f);
  Simulate(1.9f);
  EXPECT_LT(Facing(a), 1.0f);  // the last checkpoint faces the first
  Simulate(3.0f);
  EXPECT_LT(Vec3::Distance(At(), a), 0.01f);
  // The index counts on instead of wrapping: 1 at the start, then 2 at b, 3 at c and 4 back at a,
  // with only three points.
  EXPECT_EQ(heli->nextPointIndex, 4);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(HelicopterTest, WithTwoCheckpointsItShuttles) {
  const Vec3 a{0, 10, 0}, b{0, 10, 30};
  Make({a, b}, 2.0f);
  Simulate(2.05f);
  EXPECT_LT(Vec3::Distance(At(), b), 0.01f);
  // The turn ends at 4 s and this stops at 4.05 s, just after it; the leg back then ends at 6 s,
  // before the last check at 6.1 s.
  Simulate(2.0f);
  EXPECT_LT(Facing(a), 1.0f);
  Simulate(2.05f);
  EXPECT_LT(Vec3::Distance(At(), a), 0.01f);
}

TEST_F(HelicopterTest, AZeroMoveTimeIsAJumpAndTheTurnStillFollows) {
  const Vec3 a{0, 10, 0}, b{20, 10, 0};
  Make({a, b}, 0.0f);
  Step(2);
  EXPECT_LT(Vec3::Distance(At(), b), 0.01f);
  Simulate(1.0f);
  EXPECT_LT(Vec3::Distance(At(), b), 0.01f);  // still turning there
  Simulate(1.1f);
  Step(2);
  EXPECT_LT(Vec3::Distance(At(), a), 0.01f);
}

TEST_F(HelicopterTest, OneCheckpointIsReportedAndNoneIsSilentAndNeitherFlies) {
  Make({{5, 5, 5}});
  EXPECT_TRUE(Logged("Helicopter: points count must be more than 1."));
  Simulate(1.0f);
  EXPECT_EQ(At(), Vec3(-50, 5, -50));
  // Otherwise the message from the single checkpoint would still be found by the silent case
  // below.
  kx::Log::Clear();
  Make({});
  Simulate(1.0f);
  EXPECT_EQ(At(), Vec3(-50, 5, -50));
  EXPECT_FALSE(Logged("Helicopter:"));
}

TEST_F(HelicopterTest, TheRotorSpinsAtItsRateAndStandsStillWhileTimeIsStopped) {
  Make({{0, 10, 0}, {10, 10, 0}});
  kx::Quat before = rotor->LocalRotation();
  Step(15);  // a quarter second: 110 degrees about its own up axis
  // 110 degrees in 0.25 s is 440 a second. Fifteen frames keep the turn under 180 degrees, beyond
  // which the angle between two rotations no longer grows.
  EXPECT_NEAR(kx::Quat::Angle(before, rotor->LocalRotation()), 110.0f, 0.5f);
  EXPECT_NEAR(Vec3::Dot(rotor->Up(), heli->transform()->Up()), 1.0f, 1e-4f);
  kx::Time::SetTimeScale(0.0f);
  kx::Quat paused = rotor->LocalRotation();
  Vec3 where = At();
  Step(30);
  EXPECT_EQ(rotor->LocalRotation(), paused);
  EXPECT_EQ(At(), where);
  // The time scale is global, so a later test would stand still without this.
  kx::Time::SetTimeScale(1.0f);
}

TEST_F(HelicopterTest, TheMotorStopsOnPauseAndStartsAgainOnResume) {
  Make({{0, 10, 0}, {10, 10, 0}});
  kx::AudioSource* motor = heli->motorSound.Get();
  motor->Play();
  Events::GamePaused.Call();
  EXPECT_FALSE(motor->isPlaying());
  Events::GameResumed.Call();
  EXPECT_TRUE(motor->isPlaying());
  // Destroyed, it lets go of both (a sanitizer build sees a call into a dead helicopter).
  world->DestroyImmediate(heli->gameObject());
  Events::GamePaused.Call();
  Events::GameResumed.Call();
}

}  // namespace
}  // namespace Korvex::test
