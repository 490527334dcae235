/*
 * Moves character capsules against floors, walls, steps and ramps, and checks where they stop and
 * which contacts they report. Mover places a capsule by its feet; a test then calls Move for a
 * single displacement or Walk for a timed run that pairs each Move with a world step. Move takes
 * effect at once, and several tests read the position without stepping. Feet and WorldCenter are
 * the two measures used throughout.
 */
#include <cmath>

#include "tests/physics/PhysicsFixture.h"

namespace kx::test {
namespace {

class ControllerTest : public PhysicsTest {
 protected:
  // A standing capsule whose feet are at `feet`.
  CharacterController* Mover(Vec3 feet) {
    // The centre sits 1 above the feet because the default capsule is 2 high; this holds only for
    // the default height and centre.
    GameObject* go = Object("player", feet + Vec3(0, 1, 0));
    return go->AddComponent<CharacterController>();
  }
  // Based on the capsule's centre rather than the transform, so it stays right when height and
  // centre change.
  float Feet(CharacterController* cc) { return cc->WorldCenter().y - cc->height * 0.5f; }
  // Walks at `velocity` for `seconds`, with gravity held at a small constant fall per frame.
  void Walk(CharacterController* cc, Vec3 velocity, float seconds) {
    // The added half rounds to the nearest frame; plain truncation could lose one when the
    // division lands just under a whole number.
    int frames = static_cast<int>(seconds / kStep + 0.5f);
    for (int i = 0; i < frames; ++i) {
      cc->Move((velocity + Vec3(0, -2.0f, 0)) * kStep);
      Step();
    }
  }
  // A ramp rising along +z from z = 0 at `degrees`, wide on x.
  void Ramp(float degrees) {
    float len = 20.0f;
    float a = degrees * Mathf::Deg2Rad;
    // Half the length up the slope, then half the thickness of 1 back along its normal, so the top
    // surface begins exactly at y = 0, z = 0. At 20 degrees the centre is near y = 2.95, z = 9.57.
    Vec3 center{0, std::sin(a) * len * 0.5f - std::cos(a) * 0.5f,
                std::cos(a) * len * 0.5f + std::sin(a) * 0.5f};
    Box(center, {20, 1, len}, Quat::Euler(-degrees, 0, 0));
  }
};

TEST_F(ControllerTest, RestsOnTheFloorWithoutSinkingAndIsGrounded) {
  Floor();
  CharacterController* cc = Mover({0, 0.5f, 0});
  EXPECT_FALSE(cc->isGrounded());
  for (int i = 0; i < 50; ++i) {
    cc->Move({0, -0.2f, 0});
    Step();
    EXPECT_GE(Feet(cc), -1e-3f);
  }
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(Feet(cc), 0.0f, 0.01f);
  EXPECT_TRUE(cc->collisionFlags() & CollisionBelow);
  // A fall far larger than the capsule in one move still lands on top.
  cc->transform()->SetPosition({0, 20, 0});
  // The feet start at 19, so the move asks for 21 units more than there is room for.
  cc->Move({0, -40, 0});
  EXPECT_NEAR(Feet(cc), 0.0f, 0.01f);
  EXPECT_TRUE(cc->isGrounded());
}

TEST_F(ControllerTest, GroundedOnlyWithGroundBelow) {
  Floor();
  CharacterController* air = Mover({0, 5, 0});
  air->Move({0, -0.1f, 0});
  EXPECT_FALSE(air->isGrounded());
  EXPECT_NEAR(Feet(air), 4.9f, 1e-4f);
  // Against a wall but in the air: touching sideways is not ground.
  Box({3, 5, 0}, {1, 10, 10});
  // The wall's face is at x = 2.5, only 0.6 from the capsule's centre, so a sideways move of 1
  // must run into it.
  CharacterController* wallHugger = Mover({1.9f, 3, 0});
  wallHugger->Move({1, -0.05f, 0});
  EXPECT_FALSE(wallHugger->isGrounded());
  EXPECT_TRUE(wallHugger->collisionFlags() & CollisionSides);
  CharacterController* standing = Mover({-5, 0.02f, 0});
  standing->Move({0, -0.05f, 0});
  EXPECT_TRUE(standing->isGrounded());
}

TEST_F(ControllerTest, SlidesAlongAWall) {
  Floor();
  Box({2, 1, 0}, {1, 2, 40});  // wall face at x = 1.5
  CharacterController* cc = Mover({0, 0, 0});
  Walk(cc, {3, 0, 3}, 1.0f);
  Vec3 c = cc->WorldCenter();
  EXPECT_LE(c.x, 1.5f - cc->radius + 1e-3f);
  EXPECT_GT(c.x, 1.5f - cc->radius - 0.02f);
  // Most of the motion along the wall survives.
  EXPECT_GT(c.z, 2.5f);
  EXPECT_NEAR(Feet(cc), 0.0f, 0.01f);
}

TEST_F(ControllerTest, DoesNotTunnelAThinWall) {
  Floor();
  Box({0, 1, 2}, {10, 2, 0.05f});
  CharacterController* cc = Mover({0, 0, 0});
  // A single move of 10 would end far behind the wall, so checking only the end position would
  // miss it; the whole way has to be swept.
  cc->Move({0, 0, 10});
  EXPECT_LT(cc->WorldCenter().z, 2.0f - 0.025f - cc->radius + 1e-3f);
  // Rules out a move that was refused outright instead of being cut short at the wall.
  EXPECT_GT(cc->WorldCenter().z, 1.3f);
}

struct StepCase {
  const char* name;
  float height;
  bool climbs;
};

TEST_F(ControllerTest, ClimbsStepsUpToTheStepOffset) {
  // The heights lie on both sides of the default step offset, which must fall between 0.28 and
  // 0.45 for these cases to hold.
  const StepCase cases[] = {{"kerb", 0.15f, true}, {"stair", 0.28f, true}, {"ledge", 0.45f, false}};
  float x = 0.0f;
  Floor();
  for (const StepCase& c : cases) {
    // A block whose near face is at z = 1.
    Box({x, c.height * 0.5f, 3}, {2, c.height, 4});
    CharacterController* cc = Mover({x, 0, 0});
    // Three units of walking end at about z = 3, still on top of the block, which spans z 1 to 5.
    Walk(cc, {0, 0, 2}, 1.5f);
    if (c.climbs) {
      EXPECT_NEAR(Feet(cc), c.height, 0.02f) << c.name;
      EXPECT_GT(cc->WorldCenter().z, 1.5f) << c.name;
    } else {
      EXPECT_NEAR(Feet(cc), 0.0f, 0.02f) << c.name;
      EXPECT_LT(cc->WorldCenter().z, 1.0f - cc->radius + 0.01f) << c.name;
    }
    x += 5.0f;
  }
}

TEST_F(ControllerTest, WalksUpAGentleSlopeButNotASteepOne) {
  Floor();
  Ramp(20.0f);
  CharacterController* cc = Mover({0, 0, -2});
  Walk(cc, {0, 0, 3}, 2.0f);
  // On the slope, above the floor, and grounded.
  EXPECT_GT(cc->WorldCenter().z, 2.0f);
  // At z = 2 a 20 degree ramp is already about 0.73 high.
  EXPECT_GT(Feet(cc), 0.5f);
  EXPECT_TRUE(cc->isGrounded());
}

TEST_F(ControllerTest, SteepSlopeActsAsAWall) {
  Floor();
  Ramp(60.0f);
  CharacterController* cc = Mover({0, 0, -2});
  Walk(cc, {0, 0, 3}, 3.0f);
  EXPECT_LT(Feet(cc), 0.2f);
  // Unhindered, the walk would reach z = 7; the capsule must stop at the foot of the ramp.
  EXPECT_LT(cc->WorldCenter().z, 0.3f);
}

TEST_F(ControllerTest, StandsStillOnAGentleSlope) {
  Ramp(25.0f);
  CharacterController* cc = Mover({0, 6, 5});
  for (int i = 0; i < 30; ++i) {
    cc->Move({0, -0.3f, 0});
    Step();
  }
  ASSERT_TRUE(cc->isGrounded());
  Vec3 settled = cc->WorldCenter();
  for (int i = 0; i < 50; ++i) {
    cc->Move({0, 0, 0});
    Step();
  }
  // Compared exactly: a zero move must not nudge the capsule at all, not even by a tiny correction
  // out of the slope.
  EXPECT_EQ(cc->WorldCenter(), settled);
  EXPECT_EQ(cc->Velocity(), Vec3::Zero());
  // Pressed down by gravity it still does not creep down the slope.
  for (int i = 0; i < 50; ++i) {
    cc->Move({0, -0.1f, 0});
    Step();
  }
  // The pushes add up to 5 units downwards, and almost none of that may turn into sliding.
  EXPECT_NEAR(cc->WorldCenter().z, settled.z, 2e-3f);
  EXPECT_NEAR(cc->WorldCenter().y, settled.y, 2e-3f);
}

TEST_F(ControllerTest, VelocityIsTheMoveMadeOverTheFrame) {
  Floor();
  Box({0, 1, 2}, {10, 2, 1});  // face at z = 1.5
  CharacterController* cc = Mover({0, 0, 0});
  Step();
  cc->Move({0, 0, 0.1f});
  EXPECT_NEAR(cc->Velocity().z, 0.1f / kStep, 1e-3f);
  // No step runs between these moves. The last ones are blocked by the wall, so a result of zero
  // shows that the velocity comes from the latest move and not from their sum.
  for (int i = 0; i < 20; ++i) cc->Move({0, 0, 0.1f});
  EXPECT_NEAR(cc->Velocity().z, 0.0f, 1e-3f);
}

TEST_F(ControllerTest, CrouchedCapsuleFitsUnderALowBar) {
  Floor();
  Box({0, 1.75f, 2}, {10, 0.5f, 0.5f});  // a bar from 1.5 to 2 high
  CharacterController* tall = Mover({0, 0, 0});
  Walk(tall, {0, 0, 2}, 2.0f);
  EXPECT_LT(tall->WorldCenter().z, 1.75f - tall->radius + 0.01f);
  // Height and centre have to change together: the centre drops to 0.6, half the new height, which
  // keeps the feet at 0 and puts the top at 1.2, below the bar.
  tall->height = 1.2f;
  tall->center = {0, -0.4f, 0};  // feet stay where they are
  Walk(tall, {0, 0, 2}, 2.0f);
  EXPECT_GT(tall->WorldCenter().z, 3.0f);
}

TEST_F(ControllerTest, WalksThroughLayersItIgnores) {
  Floor();
  Box({0, 1, 2}, {10, 2, 0.5f}, Quat::Identity(), Layers::Water);
  CharacterController* cc = Mover({0, 0, 0});
  cc->gameObject()->SetLayer(Layers::Player);
  Walk(cc, {0, 0, 2}, 0.5f);
  EXPECT_LT(cc->WorldCenter().z, 1.75f - cc->radius + 1e-3f);
  physics.IgnoreLayerCollision(Layers::Player, Layers::Water);
  // Three more units carry the capsule past the far face at z = 2.25.
  Walk(cc, {0, 0, 2}, 1.5f);
  EXPECT_GT(cc->WorldCenter().z, 3.0f);
}

TEST_F(ControllerTest, DisabledControllerDoesNotMove) {
  Floor();
  CharacterController* cc = Mover({0, 0, 0});
  Vec3 before = cc->WorldCenter();
  cc->SetEnabled(false);
  cc->Move({1, 0, 0});
  EXPECT_EQ(cc->WorldCenter(), before);
}

TEST_F(ControllerTest, OtherQueriesSeeTheCapsuleUnlessDetectionIsOff) {
  Floor();
  CharacterController* cc = Mover({0, 0, 0});
  Step();
  auto hit = physics.Raycast({0, 1, -5}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, cc);
  cc->detectCollisions = false;
  Step();
  EXPECT_FALSE(physics.Raycast({0, 1, -5}, {0, 0, 1}));
  // It still collides itself.
  cc->Move({0, -1, 0});
  // The feet are already on the floor, so a capsule that had stopped colliding would sink by the
  // full unit.
  EXPECT_NEAR(Feet(cc), 0.0f, 0.01f);
}

}  // namespace
}  // namespace kx::test
