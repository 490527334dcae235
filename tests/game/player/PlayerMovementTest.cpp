/*
 * Steps a player through a small physics world and checks what movement, jumping, crouching,
 * noise, vehicles and value clamping leave behind. Tests write to the static InputController
 * fields or call static Events, advance frames with Step, then read the player, its animator, the
 * character controller and the event recorder. Input and events are shared static state, so the
 * two tests that rebuild the player per table row call TearDown and SetUp themselves. A default
 * frame lasts 1/60 s, which is why Step(60) stands for one second and a distance covered in it can
 * be compared directly with a speed.
 */
#include <cmath>

#include "tests/game/player/PlayerFixture.h"

namespace Korvex::test {
namespace {

class PlayerMovement : public PlayerWorld {
 protected:
  // A grounded player on the floor.
  void Stand() {
    Floor();
    MakePlayer();
    Step(5);
    // A fatal assertion in a helper returns from the helper alone: the failure is recorded, but
    // the calling test still runs on.
    ASSERT_TRUE(player->IsGrounded());
  }
};

TEST_F(PlayerMovement, InputIsApproachedLinearlyAtFifteenPerSecond) {
  Stand();
  InputController::VerticalMovement = 1.0f;
  InputController::HorizontalMovement = -1.0f;
  // At 15 per second a 1/60 s frame moves the value by 0.25, so an input of 1 is reached in four
  // frames. The fifth entry checks that it then holds without overshooting.
  const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
  for (float e : expected) {
    Step();
    EXPECT_NEAR(player->SmoothedForward(), e, 1e-4f);
    EXPECT_NEAR(player->SmoothedStrafe(), -e, 1e-4f);
    EXPECT_NEAR(animator->GetFloat("Forward"), e, 1e-4f);
    EXPECT_NEAR(animator->GetFloat("Strafe"), -e, 1e-4f);
  }
}

TEST_F(PlayerMovement, SmallForwardInputStillMovesAtFullWalkingSpeed) {
  Stand();
  // One frame's approach of 0.25 exceeds this input, so the smoothed value settles at once. The
  // animator shows 0.1 while the body is expected to move at the whole ForwardSpeed: the input's
  // size does not scale walking speed.
  InputController::VerticalMovement = 0.1f;
  Step(10);
  float z0 = player->transform()->Position().z;
  Step(60);
  float speed = (player->transform()->Position().z - z0);  // over one second
  EXPECT_NEAR(speed, player->movementSettings.ForwardSpeed, 0.15f);
  EXPECT_NEAR(animator->GetFloat("Forward"), 0.1f, 1e-4f);
}

struct RunCase {
  const char* what;
  bool armed;
  float vertical;
  bool crouch;
  bool runs;
};

TEST_F(PlayerMovement, RunRules) {
  // An armed player runs on forward input only, and 0.3 is too little. Unarmed, direction does not
  // matter and even zero input counts as running. Crouching blocks it in a case that would
  // otherwise run.
  const RunCase cases[] = {
      {"armed forward", true, 1.0f, false, true},         {"armed backward", true, -1.0f, false, false},
      {"armed barely forward", true, 0.3f, false, false}, {"unarmed backward", false, -1.0f, false, true},
      {"unarmed standing", false, 0.0f, false, true},     {"crouched", false, 1.0f, true, false},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The test framework calls these once per test, so the loop renews the world itself. The first
    // pass discards the world the framework made, and the last one is left for its own TearDown.
    TearDown();
    SetUp();
    Floor();
    if (c.armed) {
      PlayerWeapon* gun = MakeGun("Rifle");
      MakeArmedPlayer({gun}, gun);
      ASSERT_FALSE(player->IsUnarmedMode());
    } else {
      MakePlayer();
      ASSERT_TRUE(player->IsUnarmedMode());
    }
    if (c.crouch) player->Crouch();
    InputController::IsRun = true;
    InputController::VerticalMovement = c.vertical;
    // Smoothed input needs four frames to reach 1, so ten let the run decision settle before it is
    // read.
    Step(10);
    EXPECT_EQ(player->IsRunning(), c.runs);
    EXPECT_EQ(animator->GetBool("IsRun"), c.runs);
  }
}

TEST_F(PlayerMovement, RunningUsesTheSprintSpeed) {
  Stand();
  InputController::IsRun = true;
  InputController::VerticalMovement = 1.0f;
  Step(10);
  float z0 = player->transform()->Position().z;
  Step(60);
  EXPECT_NEAR(player->transform()->Position().z - z0, player->movementSettings.SprintSpeed, 0.15f);
}

TEST_F(PlayerMovement, JumpRisesAboutTwoUnitsAndLands) {
  Stand();
  GiveSounds();
  // Emptied here so that the error check at the end covers the jump and landing, not the setup.
  kx::Log::Clear();
  float ground = Feet();
  Events::JumpRequested.Call();
  // Read before any Step: the event call itself starts the push and raises the noise.
  EXPECT_TRUE(player->IsJumpPushActive());
  EXPECT_EQ(player->GetNoise(), 7.0f);
  float top = ground;
  bool left = false;
  // Six frames are 0.1 s, still inside the 0.25 s push, so the second request arrives while the
  // first is at work.
  Step(6);
  Events::JumpRequested.Call();  // during the push: nothing more
  for (int i = 0; i < 180; ++i) {
    Step();
    top = std::max(top, Feet());
    left = left || !player->IsGrounded();
    // This is the 13th frame of the loop and the 19th since the first request: 0.317 s, past the
    // 0.25 s push. Only 0.217 s have passed since the second request, so a push restarted by it
    // would still be active here.
    if (i == 12) {
      EXPECT_FALSE(player->IsJumpPushActive());  // 0.25 s after the request, not after the second
    }
  }
  EXPECT_TRUE(left);
  EXPECT_NEAR(top - ground, 2.0f, 0.3f);
  EXPECT_TRUE(player->IsGrounded());
  EXPECT_NEAR(Feet(), ground, 0.02f);
  // The grounded value is back, so the fall's own speed has not been carried past the landing.
  EXPECT_FLOAT_EQ(player->FallSpeed(), 50.0f);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(PlayerMovement, JumpRequestInTheAirDoesNothing) {
  Floor();
  MakePlayer({0, 10, 0});
  Step();
  ASSERT_FALSE(player->IsGrounded());
  Events::JumpRequested.Call();
  EXPECT_FALSE(player->IsJumpPushActive());
}

TEST_F(PlayerMovement, FallingOffALedgeStartsAtResetSpeedAndGrowsByGravity) {
  Floor();
  Box({0, 1.5f, 0}, {4, 3, 4}, kx::Layers::Default, "Ledge");  // top at y = 3, edge at z = 2
  MakePlayer({0, 3, 1.0f});
  Step(5);
  ASSERT_TRUE(player->IsGrounded());
  EXPECT_FLOAT_EQ(player->FallSpeed(), 50.0f);
  InputController::VerticalMovement = 1.0f;
  int airborne = 0;
  float previous = 0.0f;
  // Runs from the walk on the ledge to the first landing after it, with 200 frames as a cap.
  // Grounded frames before the edge are skipped, so the airborne frames form one unbroken fall.
  for (int i = 0; i < 200 && (airborne == 0 || !player->IsGrounded()); ++i) {
    Step();
    if (player->IsGrounded()) continue;
    ++airborne;
    // The grounded 50 must not leak into the fall. The first airborne frame gives 1.2 + 9.81/60 =
    // 1.3635, the second 1.527, and so on by 0.1635 a frame.
    float expected = airborne == 1 ? 1.2f + 9.81f * kDt : previous + 9.81f * kDt;
    EXPECT_NEAR(player->FallSpeed(), expected, 1e-4f) << "airborne frame " << airborne;
    previous = player->FallSpeed();
  }
  // Without this the test could pass with the speed check inside the loop hardly used.
  EXPECT_GT(airborne, 10);
  EXPECT_TRUE(player->IsGrounded());
  EXPECT_FLOAT_EQ(player->FallSpeed(), 50.0f);
  EXPECT_NEAR(Feet(), 0.0f, 0.05f);
}

TEST_F(PlayerMovement, CrouchSetsTheCapsuleAndStandRestoresIt) {
  Stand();
  Events::CrouchRequested.Call();
  EXPECT_TRUE(player->IsCrouching());
  EXPECT_TRUE(animator->GetBool("IsCrouch"));
  EXPECT_FLOAT_EQ(cc->height, 1.2f);
  // The centre sits at half the height, 0.6 for 1.2 and 1 for 2, which keeps the capsule's bottom
  // at the feet in both poses.
  EXPECT_EQ(cc->center, Vec3(0, 0.6f, 0));
  Step(10);
  EXPECT_TRUE(player->IsGrounded());  // the shorter probe still finds the floor
  EXPECT_NEAR(Feet(), 0.0f, 0.02f);
  // The same request toggles: a crouched player stands up.
  Events::CrouchRequested.Call();
  EXPECT_FALSE(player->IsCrouching());
  EXPECT_FLOAT_EQ(cc->height, 2.0f);
  EXPECT_EQ(cc->center, Vec3(0, 1, 0));
  EXPECT_EQ(recorder.names, (std::vector<std::string>{"PlayerCrouch", "PlayerStand"}));
}

TEST_F(PlayerMovement, JumpWhileCrouchedOnlyStandsUp) {
  Stand();
  GiveSounds();
  player->Crouch();
  // The request is used up by standing. A push needs a second request once the player is upright.
  Events::JumpRequested.Call();
  EXPECT_FALSE(player->IsCrouching());
  EXPECT_FALSE(player->IsJumpPushActive());
  EXPECT_EQ(recorder.Count("PlayerStand"), 1);
  Step();
  Events::JumpRequested.Call();
  EXPECT_TRUE(player->IsJumpPushActive());
}

TEST_F(PlayerMovement, CrouchedMovementUsesCrouchSpeeds) {
  Stand();
  player->Crouch();
  InputController::HorizontalMovement = 1.0f;
  Step(10);
  float x0 = player->transform()->Position().x;
  Step(60);
  EXPECT_NEAR(player->transform()->Position().x - x0, player->movementSettings.CrouchStrafeSpeed, 0.1f);
}

// setup puts a freshly standing player into one state, and noise is the level expected straight
// afterwards.
struct NoiseCase {
  const char* what;
  std::function<void(PlayerBehaviour*)> setup;
  float noise;
};

TEST_F(PlayerMovement, NoiseLevels) {
  // Stand makes an unarmed player, so in the firing row the request alone gives 30. The walking
  // rows write the animator floats directly, because noise is taken from them; -0.2 shows that a
  // negative strafe counts too.
  const NoiseCase cases[] = {
      {"still", [](PlayerBehaviour*) {}, 0.0f},
      {"driving", [](PlayerBehaviour* p) { p->SetIsDrivingVehicle(true); }, 30.0f},
      {"firing", [](PlayerBehaviour*) { Events::FireRequested.Call(); }, 30.0f},
      {"jump push", [](PlayerBehaviour*) { Events::JumpRequested.Call(); }, 7.0f},
      {"walking", [](PlayerBehaviour* p) { p->GetAnimator()->SetFloat("Forward", 0.5f); }, 5.0f},
      {"strafing crouched",
       [](PlayerBehaviour* p) {
         p->Crouch();
         p->GetAnimator()->SetFloat("Strafe", -0.2f);
       },
       3.0f},
  };
  for (const NoiseCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Stand();
    // No Step follows, since the next frame would smooth the animator floats back towards the idle
    // input.
    c.setup(player);
    EXPECT_EQ(player->GetNoise(), c.noise);
    EXPECT_EQ(player->Noise(), c.noise);
  }
}

TEST_F(PlayerMovement, StandingStillWhileReloadingMakesNoiseThree) {
  Floor();
  PlayerWeapon* gun = MakeGun("Rifle");
  gun->BulletsInMag = 10;
  MakeArmedPlayer({gun}, gun);
  Step(3);
  Events::ReloadRequested.Call();
  ASSERT_TRUE(player->IsReloading());
  // The same motionless pose scores 0 in the noise table, so the 3 comes from the reload.
  EXPECT_EQ(player->GetNoise(), 3.0f);
}

TEST_F(PlayerMovement, DrivingIgnoresJumpCrouchAndMovement) {
  Stand();
  player->SetIsDrivingVehicle(true);
  Vec3 before = player->transform()->Position();
  Events::JumpRequested.Call();
  Events::CrouchRequested.Call();
  InputController::VerticalMovement = 1.0f;
  Step(30);
  EXPECT_FALSE(player->IsJumpPushActive());
  EXPECT_FALSE(player->IsCrouching());
  // The position must not change at all, so a driving player is not even pulled down or settled
  // onto the floor.
  EXPECT_EQ(player->transform()->Position(), before);
  EXPECT_EQ(player->SmoothedForward(), 0.0f);
}

TEST_F(PlayerMovement, CollisionsComeBackTwoPhysicsStepsAfterLeavingTheVehicle) {
  Stand();
  Events::PlayerGetInVehicle.Call();
  EXPECT_TRUE(animator->GetBool("InVehicle"));
  EXPECT_FALSE(cc->detectCollisions);
  // The animator flag clears at once, while collisions wait for two physics steps so that they do
  // not return in the same call.
  Events::PlayerGetOutVehicle.Call();
  EXPECT_FALSE(animator->GetBool("InVehicle"));
  EXPECT_FALSE(cc->detectCollisions);
  Step(2);  // 0.033 s: less than 2 x 0.02 s
  EXPECT_FALSE(cc->detectCollisions);
  // Four frames make 0.067 s, past the 0.04 s that two physics steps take.
  Step(2);
  EXPECT_TRUE(cc->detectCollisions);
}

TEST_F(PlayerMovement, WrongLayerIsReportedAndThePlayerStillWorks) {
  Floor();
  MakePlayer({}, {}, kx::Layers::Default);
  int layerErrors = 0;
  // Counts the exact message, so other errors from the setup cannot hide a missing or doubled
  // report.
  for (auto& e : Errors()) layerErrors += e == "PlayerBehaviour: Player has to be layered as Player.";
  EXPECT_EQ(layerErrors, 1);
  InputController::VerticalMovement = 1.0f;
  Step(30);
  EXPECT_GT(player->transform()->Position().z, 1.0f);
}

TEST_F(PlayerMovement, RightLayerLogsNothing) {
  Stand();
  EXPECT_FALSE(Logged("layered"));
}

TEST_F(PlayerMovement, MissingClipIsReported) {
  Stand();
  kx::Log::Clear();
  player->sounds.PlaySound(nullptr);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"PlayerBehaviour: AudioClip is not settuped."}));
}

TEST_F(PlayerMovement, SoundPlaysOnTheSource) {
  Stand();
  GiveSounds();
  player->LandSound();
  auto* src = player->sounds.AudioSource.Get();
  EXPECT_EQ(src->clip, player->sounds.LandSound);
  EXPECT_TRUE(src->isPlaying());
}

TEST_F(PlayerMovement, EditedValuesAreClamped) {
  Stand();
  PlayerWeapon* a = MakeGun("A");
  PlayerWeapon* b = MakeGun("B");
  // Height is held between 0 and 2, and only the centre's y is raised to 0 while x and z stay.
  // Negative speeds and times become 0, and the valid ForwardSpeed of 3 shows that good values are
  // left alone.
  player->crouchSettings.CharacterHeightCrouching = 3.5f;
  player->crouchSettings.CharacterCenterCrouching = {0.1f, -1.0f, 0.2f};
  player->movementSettings.AirSpeed = -1.0f;
  player->movementSettings.JumpTime = -0.5f;
  player->movementSettings.SprintSpeed = -7.0f;
  player->movementSettings.ForwardSpeed = 3.0f;
  // The weapon list is held at eight slots: three entries are padded with the first ones kept in
  // place, and ten are cut.
  player->weaponSettings.AllWeapons = {a, b, nullptr};
  player->OnValidate();
  EXPECT_FLOAT_EQ(player->crouchSettings.CharacterHeightCrouching, 2.0f);
  EXPECT_EQ(player->crouchSettings.CharacterCenterCrouching, Vec3(0.1f, 0.0f, 0.2f));
  EXPECT_EQ(player->movementSettings.AirSpeed, 0.0f);
  EXPECT_EQ(player->movementSettings.JumpTime, 0.0f);
  EXPECT_EQ(player->movementSettings.SprintSpeed, 0.0f);
  EXPECT_EQ(player->movementSettings.ForwardSpeed, 3.0f);
  ASSERT_EQ(player->weaponSettings.AllWeapons.size(), 8u);
  EXPECT_EQ(player->weaponSettings.AllWeapons[0].Get(), a);
  EXPECT_EQ(player->weaponSettings.AllWeapons[1].Get(), b);
  player->weaponSettings.AllWeapons.assign(10, a);
  player->OnValidate();
  EXPECT_EQ(player->weaponSettings.AllWeapons.size(), 8u);
  player->crouchSettings.CharacterHeightCrouching = -1.0f;
  player->OnValidate();
  EXPECT_EQ(player->crouchSettings.CharacterHeightCrouching, 0.0f);
}

TEST_F(PlayerMovement, InstanceIsTheLivePlayerAndClearsOnDestroy) {
  Stand();
  EXPECT_EQ(PlayerBehaviour::GetInstance(), player);
  world->Destroy(player->gameObject());
  // The checks come a frame after Destroy, once the removal has taken effect.
  Step();
  EXPECT_EQ(PlayerBehaviour::GetInstance(), nullptr);
  Events::JumpRequested.Call();  // unsubscribed: nothing runs on the destroyed player
  EXPECT_EQ(Events::JumpRequested.SubscriberCount(), 0u);
}

TEST_F(PlayerMovement, ContentGraphCallsTheJumpEvents) {
  Floor();
  // Uses the content animator graph in place of the fixture's default, so IsJumping is driven by
  // the events in that graph.
  MakePlayer({}, {}, kx::Layers::Player, ContentGraph());
  GiveSounds();
  Step(5);
  Events::JumpRequested.Call();
  bool sawJumping = false;
  for (int i = 0; i < 30; ++i) {
    Step();
    // Latched, because the flag may hold for just part of the half second watched.
    sawJumping = sawJumping || player->IsJumping();
  }
  EXPECT_TRUE(sawJumping);
  Simulate(2.0f);
  EXPECT_FALSE(player->IsJumping());
  // Landing is the last sound of the jump, so its clip is the one left on the source.
  EXPECT_EQ(player->sounds.AudioSource->clip, player->sounds.LandSound);
}

}  // namespace
}  // namespace Korvex::test
