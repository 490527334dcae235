// The first-person walker: walking where it faces, look limits, jumping and the ground check.
#include <gtest/gtest.h>

#include "engine/firstperson/FirstPersonWalker.h"
#include "engine/physics/Rigidbody.h"
#include "tests/physics/PhysicsFixture.h"

namespace kx::test {
namespace {

// Each call to Walker overwrites body and camera, so they refer to the walker built last; a test
// with several walkers keeps the returned pointers instead.
class FirstPersonWalkerTest : public PhysicsTest {
 protected:
  // A walker standing on the floor at `pos`, facing `yaw`, with its camera child one eye up.
  FirstPersonWalker* Walker(Vec3 pos = {0, 0, 0}, float yaw = 0.0f) {
    GameObject* go = Object("walker", pos, Quat::Euler(0, yaw, 0));
    go->SetLayer(Layers::IgnoreRaycast);
    auto* capsule = go->AddComponent<CapsuleCollider>();
    // The centre sits at half the height, 0.9 of 1.8, so the capsule's lowest point is at the
    // object's origin. Position().y is therefore the height of the feet, which the landing and
    // falling checks rely on.
    capsule->center = {0, 0.9f, 0};
    capsule->radius = 0.35f;
    capsule->height = 1.8f;
    body = go->AddComponent<Rigidbody>();
    body->SetMass(70.0f);
    GameObject* head = world.CreateGameObject("head");
    head->transform()->SetParent(go->transform(), false);
    head->transform()->SetLocalPosition({0, 1.6f, 0});
    camera = head->transform();
    auto* w = go->AddComponent<FirstPersonWalker>();
    // With this off, the tests drive the walker through runInput, lookInput and jumpInput.
    w->desktopInput = false;
    return w;
  }
  Rigidbody* body = nullptr;
  Transform* camera = nullptr;
};

TEST_F(FirstPersonWalkerTest, WalksAlongWhereItFacesAtTheSpeedOfEachDirection) {
  struct Case {
    Vec2 input;
    Vec3 perSecond;  // expected travel with the walker facing +x
  };
  // At yaw 90 forward is +x and right is -z, so input {1, 0} travels towards -z. Forward runs at 6
  // m/s, back and sideways at 4, and since each walk lasts one second the expected travel equals
  // the speed.
  const Case cases[] = {
      {{0, 1}, {6, 0, 0}}, {{0, -1}, {-4, 0, 0}}, {{1, 0}, {0, 0, -4}}, {{-1, 0}, {0, 0, 4}}};
  // The walkers of earlier cases stay in the world, so each starts in its own lane: z = -15, -5, 5
  // and 15. The longest walk is 6 m, less than the 10 m between lanes.
  float z = -15.0f;
  Floor();
  for (const Case& c : cases) {
    FirstPersonWalker* w = Walker({0, 0.02f, z}, 90.0f);
    z += 10.0f;
    Simulate(0.3f);  // settle on the floor
    ASSERT_TRUE(w->Grounded());
    const Vec3 start = w->transform()->Position();
    w->runInput = c.input;
    Simulate(1.0f);
    const Vec3 moved = w->transform()->Position() - start;
    EXPECT_NEAR(moved.x, c.perSecond.x, 0.35f) << c.input.x << "," << c.input.y;
    EXPECT_NEAR(moved.z, c.perSecond.z, 0.35f) << c.input.x << "," << c.input.y;
    EXPECT_NEAR(moved.y, 0.0f, 0.05f);
    w->runInput = {};
    // A tenth of a second is allowed for braking; the position is taken after it, and half a
    // second more may shift it by 2 cm at most.
    Simulate(0.1f);
    const Vec3 stop = w->transform()->Position();
    Simulate(0.5f);
    EXPECT_NEAR(Vec3::Distance(stop, w->transform()->Position()), 0.0f, 0.02f)
        << "slides after the input ends";
  }
}

TEST_F(FirstPersonWalkerTest, LookTurnsTheBodyAndPitchesOnlyTheCameraWithinItsLimits) {
  Floor();
  FirstPersonWalker* w = Walker({0, 0.02f, 0});
  w->touchLookRate = 0.2f;
  w->minimumPitch = -60.0f;
  w->maximumPitch = 70.0f;
  Step();
  w->lookInput = {100, 0};  // 20 degrees a frame to the right
  Step(2);
  // The input acts on every frame it is held. Two frames of 20 degrees give 40, and the extra step
  // with no input must add nothing.
  w->lookInput = {};
  Step();
  EXPECT_NEAR(w->Yaw(), 40.0f, 1e-3f);
  EXPECT_NEAR(w->transform()->Forward().x, std::sin(40.0f * Mathf::Deg2Rad), 1e-3f);
  // At 0.2 degrees a unit this asks for 2000 degrees in one frame, so the pitch must end exactly
  // on the limit. Looking down is positive pitch.
  w->lookInput = {0, -10000};  // pulling down looks down, as far as the limit
  Step();
  EXPECT_FLOAT_EQ(w->Pitch(), 70.0f);
  EXPECT_NEAR(camera->LocalEulerAngles().x, 70.0f, 0.01f);
  w->lookInput = {0, 10000};
  Step();
  EXPECT_FLOAT_EQ(w->Pitch(), -60.0f);
  // The turned up vector keeps y = 1 only if the body has neither pitch nor roll, whatever its
  // yaw.
  const Vec3 up = w->transform()->Rotation() * Vec3::Up();
  EXPECT_NEAR(up.y, 1.0f, 1e-4f) << "the body itself never pitches";
}

TEST_F(FirstPersonWalkerTest, JumpsFromTheGroundOnlyAndLandsAgain) {
  Floor();
  FirstPersonWalker* w = Walker({0, 0.02f, 0});
  Simulate(0.3f);
  ASSERT_TRUE(w->Grounded());
  w->jumpInput = true;
  Step();
  w->jumpInput = false;
  float peak = 0.0f;
  bool leftGround = false;
  for (int i = 0; i < 40; ++i) {
    Step();
    peak = std::max(peak, w->transform()->Position().y);
    leftGround |= !w->Grounded();
    // By the eleventh frame the walker must be well off the ground, so this press tests the ground
    // condition and not a jump that has yet to start.
    if (i == 10) {
      EXPECT_FALSE(w->Grounded());
      w->jumpInput = true;  // a press in the air does nothing
      Step();
      w->jumpInput = false;
    }
  }
  EXPECT_TRUE(leftGround);
  // 5.2 m/s up reaches about v^2 / 2g = 1.38 m; a second jump in the air would go higher.
  EXPECT_GT(peak, 1.1f);
  EXPECT_LT(peak, 1.6f);
  Simulate(1.5f);
  EXPECT_TRUE(w->Grounded());
  EXPECT_FALSE(w->Jumping());
  EXPECT_NEAR(w->transform()->Position().y, 0.0f, 0.05f);
}

TEST_F(FirstPersonWalkerTest, TheGroundCheckSeesSolidGroundButNotTriggersOrItself) {
  // The pad's top is at y = 0, directly under the first walker. The trigger spans y 0 to 1 around
  // the second one, which has no solid floor below it.
  BoxCollider* pad = Box({0, -0.5f, 0}, {4, 1, 4});
  BoxCollider* zone = Box({10, 0.5f, 0}, {4, 1, 4});
  zone->SetTrigger(true);
  FirstPersonWalker* onPad = Walker({0, 0.02f, 0});
  FirstPersonWalker* inZone = Walker({10, 0.02f, 0});
  Step(2);
  EXPECT_TRUE(onPad->Grounded());
  EXPECT_FALSE(inZone->Grounded()) << "a trigger is not ground";
  Simulate(0.5f);
  EXPECT_FALSE(inZone->Grounded()) << "falls with nothing under it";
  EXPECT_LT(inZone->transform()->Position().y, -0.5f);
  // Taking the ground away must show within a few frames, so a walker may not keep an old grounded
  // answer.
  pad->gameObject()->SetActive(false);
  Step(3);
  EXPECT_FALSE(onPad->Grounded());
}

TEST_F(FirstPersonWalkerTest, WalkingIntoAWallNeverTipsTheBodyOver) {
  Floor();
  // The wall's near face is at z = 2 - 0.25 = 1.75. With a capsule radius of 0.35 the walker stops
  // near z = 1.4, inside the 1.5 limit checked below.
  Box({0, 1.5f, 2.0f}, {6, 3, 0.5f});
  FirstPersonWalker* w = Walker({0.2f, 0.02f, 0});
  // The slanted input keeps pushing sideways along the wall while it blocks the way forward, the
  // kind of contact that could twist a free body.
  w->runInput = {0.3f, 1.0f};
  Simulate(1.5f);
  const Vec3 up = w->transform()->Rotation() * Vec3::Up();
  EXPECT_NEAR(up.y, 1.0f, 1e-4f);
  EXPECT_LT(w->transform()->Position().z, 1.5f) << "the wall stops it";
  EXPECT_TRUE(w->Grounded());
}

}  // namespace
}  // namespace kx::test
