/*
 * Puts one player into situations where two of its states meet, such as reloading and swapping,
 * throwing and dying, or driving and firing, and checks which of them wins. The tests build a
 * player over the fixture's floor, raise requests through the static events or write the static
 * input fields, step the world, and then read the player, its animator, its gun or the recorder.
 * Stepping matters: input takes effect over frames, while the event requests are mostly checked
 * straight after the call. The last two tests cover the kill plane, both the death it causes and
 * the scene check that looks for it.
 */
#include <cmath>

#include "game/player/KillPlane.h"
#include "tests/game/player/PlayerFixture.h"

namespace Korvex::test {
namespace {

class PlayerEdge : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    Floor();
  }
  // Distance covered along `axis` over one second of held input, after the input has settled.
  float SpeedAlong(Vec3 axis) {
    // Ten frames let the input settle before measuring. The 60 that follow last one second, so
    // with an axis of unit length the returned distance reads directly as a speed in units per
    // second.
    Step(10);
    Vec3 p0 = player->transform()->Position();
    Step(60);
    return Vec3::Dot(player->transform()->Position() - p0, axis);
  }
};

TEST_F(PlayerEdge, WalkingFollowsTheFacing) {
  MakePlayer();
  // A yaw of 90 degrees turns forward from +z to +x, so forward input has to show up on x while z
  // stays at zero.
  player->transform()->SetEulerAngles({0, 90, 0});
  Step(5);
  InputController::VerticalMovement = 1.0f;
  EXPECT_NEAR(SpeedAlong({1, 0, 0}), player->movementSettings.ForwardSpeed, 0.15f);
  EXPECT_NEAR(player->transform()->Position().z, 0.0f, 0.05f);
}

TEST_F(PlayerEdge, RootMotionLeavesHorizontalMovementToTheAnimation) {
  // The setting is made before the player wakes, and the animator must already carry it when
  // MakePlayer returns, before a single step.
  MakePlayer({}, [](PlayerBehaviour* p) { p->movementSettings.ApplyRootMotion = true; });
  EXPECT_TRUE(animator->applyRootMotion);
  Step(5);
  InputController::VerticalMovement = 1.0f;
  // The default graph has one still state, so no animation moves the body. Zero distance therefore
  // shows that the player adds no movement of its own, while the Forward parameter still receives
  // the full input.
  EXPECT_NEAR(SpeedAlong({0, 0, 1}), 0.0f, 1e-4f);
  EXPECT_NEAR(animator->GetFloat("Forward"), 1.0f, 1e-4f);
}

TEST_F(PlayerEdge, AirborneMovementUsesTheAirSpeed) {
  // From 200 units up the player stays in the air for all 40 steps; the two grounded checks guard
  // that assumption.
  MakePlayer({0, 200, 0});
  InputController::VerticalMovement = -1.0f;
  Step(10);
  ASSERT_FALSE(player->IsGrounded());
  float z0 = player->transform()->Position().z;
  Step(30);
  ASSERT_FALSE(player->IsGrounded());
  // Thirty steps are half a second, hence the factor 0.5, and the backward input gives the minus
  // sign.
  EXPECT_NEAR(player->transform()->Position().z - z0, -0.5f * player->movementSettings.AirSpeed, 0.05f);
}

TEST_F(PlayerEdge, TheDeadNeitherFallNorMove) {
  MakePlayer({0, 5, 0});
  Step(2);
  player->Die();
  // Taken in mid-air with a fall under way, so an unchanged position after 30 steps rules out both
  // gravity and the held input.
  Vec3 at = player->transform()->Position();
  InputController::VerticalMovement = 1.0f;
  Step(30);
  EXPECT_EQ(player->transform()->Position(), at);
}

struct NoiseOrderCase {
  const char* what;
  std::function<void(PlayerBehaviour*)> setup;
  float noise;
};

// The rows fix the precedence: driving gives 30 even at full walk, a jump push beats walking with
// 7, walking while reloading gives 5, and crouching lowers that to 3. The walk is read from the
// animator's Forward and Strafe values, so the setups write those directly and no step is needed
// before asking for the noise.
TEST_F(PlayerEdge, NoiseTakesTheFirstMatchingRule) {
  PlayerWeapon* gun = nullptr;
  const NoiseOrderCase cases[] = {
      {"driving while walking",
       [](PlayerBehaviour* p) {
         p->GetAnimator()->SetFloat("Forward", 1.0f);
         p->SetIsDrivingVehicle(true);
       },
       30.0f},
      {"jump push while walking",
       [](PlayerBehaviour* p) {
         Events::JumpRequested.Call();
         p->GetAnimator()->SetFloat("Forward", 1.0f);
       },
       7.0f},
      {"walking while reloading",
       [&](PlayerBehaviour* p) {
         Events::ReloadRequested.Call();
         ASSERT_TRUE(p->IsReloading());
         p->GetAnimator()->SetFloat("Strafe", 0.5f);
       },
       5.0f},
      {"crouched walking while reloading",
       [&](PlayerBehaviour* p) {
         Events::ReloadRequested.Call();
         p->Crouch();
         p->GetAnimator()->SetFloat("Forward", -0.1f);
       },
       3.0f},
  };
  for (const NoiseOrderCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Rebuilding the whole fixture keeps one row's state out of the next. The player and gun of
    // the previous row are gone after this, so both are made again below.
    TearDown();
    SetUp();
    gun = MakeGun("Rifle");
    // A new gun holds 30 rounds; with 5 left there is room for the reload that two of the rows
    // request.
    gun->BulletsInMag = 5;
    MakeArmedPlayer({gun}, gun);
    Step(5);
    c.setup(player);
    EXPECT_EQ(player->GetNoise(), c.noise);
  }
}

TEST_F(PlayerEdge, VehicleHidesTheGunInHandAndShowsItOnExit) {
  PlayerWeapon* gun = MakeGun("Rifle");
  gun->ScopeSettings.IsFPS = false;
  MakeArmedPlayer({gun}, gun);
  Step(2);
  Events::AimActivateRequested.Call();
  player->Crouch();
  // Raised by hand with no vehicle in the world, so what follows is purely the player's own answer
  // to the event.
  Events::PlayerGetInVehicle.Call();
  EXPECT_FALSE(gun->gameObject()->activeSelf());
  EXPECT_FALSE(player->IsAiming());
  EXPECT_TRUE(player->IsCrouching());  // entering does not stand the player up
  Events::PlayerGetOutVehicle.Call();
  EXPECT_TRUE(gun->gameObject()->activeSelf());
}

TEST_F(PlayerEdge, DeathWhileDrivingSkipsTheDeathAnimation) {
  // The pass on foot is the control: it proves that death normally sets Died, which gives the
  // missing flag in the driving pass its meaning.
  for (bool driving : {false, true}) {
    SCOPED_TRACE(driving);
    TearDown();
    SetUp();
    MakePlayer();
    Step();
    player->SetIsDrivingVehicle(driving);
    player->Die();
    EXPECT_EQ(animator->GetBool("Died"), !driving);
    EXPECT_FALSE(player->IsAlive());
  }
}

TEST_F(PlayerEdge, DeathDuringAThrowFinishesIt) {
  GameObject* prefab = Create("GrenadeTemplate");
  prefab->SetActive(false);
  MakePlayer({}, [&](PlayerBehaviour* p) { p->grenadeSettings.GrenadePrefab = prefab; });
  Events::GrenadeStartThrowRequest.Call();
  ASSERT_TRUE(player->IsThrowingGrenade());
  EXPECT_TRUE(animator->GetBool("StandGrenade"));
  EXPECT_FALSE(animator->GetBool("ThrowGrenade"));
  // No release was requested, so only the death can turn ThrowGrenade on.
  player->Die();
  EXPECT_TRUE(animator->GetBool("ThrowGrenade"));
}

TEST_F(PlayerEdge, FireRequestsShootNeitherFromAVehicleNorDuringAThrow) {
  GameObject* prefab = Create("GrenadeTemplate");
  prefab->SetActive(false);
  PlayerWeapon* gun = MakeGun("Rifle");
  MakeArmedPlayer({gun}, gun);
  player->grenadeSettings.GrenadePrefab = prefab;
  Step(2);
  player->SetIsDrivingVehicle(true);
  Events::FireRequested.Call();
  // The request is still noted while driving, but no round leaves the magazine.
  EXPECT_TRUE(player->IsFire());
  EXPECT_EQ(gun->BulletsInMag, 30);
  player->SetIsDrivingVehicle(false);
  Events::GrenadeStartThrowRequest.Call();
  Events::FireRequested.Call();
  EXPECT_EQ(gun->BulletsInMag, 30);
  EXPECT_EQ(recorder.Count("PlayerFire"), 0);
  // Called by hand because the quiet graph raises no animation events. It ends the throw, and the
  // next request spends a round, 30 to 29, proving that the gun could fire all along.
  player->GrenadeThrown();
  Events::FireRequested.Call();
  EXPECT_EQ(gun->BulletsInMag, 29);
}

TEST_F(PlayerEdge, ReleaseRaisesTheNoticeEvenWhenTheGrenadeIsGone) {
  int finished = 0;
  // The recorder does not listen to this notification, so a local counter does. It lives on the
  // stack and is gone before TearDown resets the events, which is why the test unsubscribes it
  // itself.
  struct Counter {
    int* n;
    void On() { ++*n; }
  } counter{&finished};
  Events::PlayerFinishGreandeThrow.Subscribe(&counter, &Counter::On);
  GameObject* prefab = Create("GrenadeTemplate");
  prefab->SetActive(false);
  MakePlayer({}, [&](PlayerBehaviour* p) { p->grenadeSettings.GrenadePrefab = prefab; });
  Events::GrenadeStartThrowRequest.Call();
  ASSERT_NE(player->CurrentGrenade(), nullptr);
  world->Destroy(player->CurrentGrenade());
  // Lets the removal go through before the release looks for the grenade.
  Step();
  player->GrenadeStartFlying();
  EXPECT_EQ(finished, 1);
  Events::PlayerFinishGreandeThrow.Unsubscribe(&counter, &Counter::On);
}

TEST_F(PlayerEdge, SwapsAreRefusedWhileReloadingThrowingOrDriving) {
  PlayerWeapon* a = MakeGun("A");
  PlayerWeapon* b = MakeGun("B");
  a->BulletsInMag = 5;
  MakeArmedPlayer({a, b}, a);
  Events::ReloadRequested.Call();
  ASSERT_TRUE(player->IsReloading());
  Events::SwapWeaponRequested.Call(1);
  EXPECT_EQ(player->CurrentWeaponIndex(), 0);
  player->FinishedReloading();
  player->SetIsDrivingVehicle(true);
  Events::SwapWeaponRequested.Call(1);
  EXPECT_EQ(player->CurrentWeaponIndex(), 0);
  player->SetIsDrivingVehicle(false);
  // The same request works once nothing blocks it, so slot 1 was a valid target in the refused
  // attempts too.
  Events::SwapWeaponRequested.Call(1);
  EXPECT_EQ(player->CurrentWeaponIndex(), 1);
}

TEST_F(PlayerEdge, SpineTakesTheGunsTurnOnlyWhileAiming) {
  PlayerWeapon* gun = MakeGun("Rifle");
  gun->ScopeSettings.IsFPS = false;
  gun->ScopeSettings.PlayerSpineRotation = {0, 30, 0};
  GameObject* spine = Create("Spine");
  spine->transform()->SetPosition({0, 1.3f, 0});
  MakeArmedPlayer({gun}, gun);
  player->IkSettings.Spine = spine->transform();
  player->IkSettings.SpineRotation = {0, -20, 0};
  // Straight ahead at the spine's own height, so looking at the target adds no turn and only the
  // configured rotation remains.
  player->IkSettings.LookAt->SetPosition({0, 1.3f, 10});
  Step();
  // Angles read back between 0 and 360, so the player's own -20 appears as 340. Aiming then
  // replaces it with the gun's 30 instead of adding the two.
  EXPECT_NEAR(spine->transform()->EulerAngles().y, 340.0f, 1e-2f);
  Events::AimActivateRequested.Call();
  Step();
  EXPECT_NEAR(spine->transform()->EulerAngles().y, 30.0f, 1e-2f);
}

TEST_F(PlayerEdge, LandingSnapsTheFallSpeedToTheGroundedValue) {
  MakePlayer({0, 3, 0});
  Step();
  ASSERT_FALSE(player->IsGrounded());
  // After one airborne frame the speed is 1.2 plus 9.81 / 60, about 1.36.
  EXPECT_NEAR(player->FallSpeed(), 1.2f + 9.81f * kDt, 1e-4f);
  Simulate(2.0f);
  EXPECT_TRUE(player->IsGrounded());
  // A drop of 3 units reaches less than 8 units per second, so 50 cannot come from falling; it is
  // the value set on the ground.
  EXPECT_FLOAT_EQ(player->FallSpeed(), 50.0f);
}

}  // namespace
}  // namespace Korvex::test

namespace Korvex::test {
namespace {

TEST_F(PlayerEdge, APlayerBelowTheKillPlaneDiesOnce) {
  world->CreateGameObject("Kill Plane")->AddComponent<KillPlane>()->height = -10.0f;
  // The floor ends at x = 100, and the start is one unit above the plane.
  MakePlayer({150.0f, -9.0f, 0.0f});  // beyond the floor's edge
  for (int i = 0; i < 60 && player->IsAlive(); ++i) Step();
  EXPECT_FALSE(player->IsAlive());
  // The body is still below the plane during these frames, so a repeated death would be counted
  // here.
  Step(30);
  EXPECT_EQ(recorder.Count("PlayerDied"), 1);
}

TEST_F(PlayerEdge, TheContentCheckWarnsOfALevelWithAPlayerButNoKillPlane) {
  MakePlayer();
  std::vector<GameObject*> roots = {player->gameObject()};
  std::vector<kx::content::ContentError> out;
  // The calls below use index 0, so they rely on exactly one check being registered.
  ASSERT_EQ(registry->SceneChecks().size(), 1u);
  registry->SceneChecks()[0]("scenes/Open.json", roots, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NE(
      out[0].ToString().find("scenes/Open.json: warning: the level has a player but no Korvex.KillPlane"),
      std::string::npos);
  GameObject* plane = Create("Kill Plane");
  plane->AddComponent<KillPlane>();
  // The check is handed a list of roots, so creating the plane in the world is not enough; it must
  // be listed too.
  roots.push_back(plane);
  out.clear();
  registry->SceneChecks()[0]("scenes/Closed.json", roots, out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace Korvex::test
