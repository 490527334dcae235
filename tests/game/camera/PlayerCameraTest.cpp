// The camera rig with the game's own player, walking on a floor: what the camera reads of the player
// (crouching, the gun in hand) comes from the real PlayerBehaviour here, not from a stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "game/camera/TPSCamera.h"
#include "game/core/CustomExtensions.h"
#include "game/core/Events.h"
#include "game/core/InputController.h"
#include "game/player/PlayerBehaviour.h"
#include "game/player/PlayerWeapon.h"
#include "tests/game/camera/CameraFixture.h"

namespace Korvex::test {
namespace {

using kx::Vec3;
using Nimbra::Events;

// Fixture that puts a floor, a real player and a camera rig into one world. The tests feed
// InputController and Events, advance time with Step or Simulate, and read the result from the
// transforms. The rig carries the yaw and the pivot below it the pitch, so the two angles are read
// from different objects.
class PlayerCameraTest : public CameraWorld {
 protected:
  void SetUp() override {
    CameraWorld::SetUp();

    kx::GameObject* floor = Create("Floor");
    // The box is 1 high and centred at -0.5, so its top lies at y = 0, level with the foot of the
    // capsule below (centre 1 minus half of height 2).
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<kx::BoxCollider>()->size = {200, 1, 200};

    world->HoldAwake();
    kx::GameObject* body = Create("Player");
    body->SetLayer(kx::Layers::Player);
    body->SetTag("Player");
    auto* cc = body->AddComponent<kx::CharacterController>();
    cc->center = {0, 1, 0};
    cc->height = 2.0f;
    cc->radius = 0.4f;
    player = body->AddComponent<PlayerBehaviour>();
    world->ReleaseAwake();

    // The player has to exist before the rig, because the camera's target is its transform. The
    // hold lasts until target, pivot and both lens transforms are assigned.
    world->HoldAwake();
    kx::GameObject* rigObject = Create("Rig");
    pivot = Create("Pivot")->transform();
    pivot->SetParent(rigObject->transform(), false);
    pivot->SetLocalPosition(kPivot);
    container = Create("Container")->transform();
    container->SetParent(pivot, false);
    container->SetLocalPosition(kLens);
    kx::GameObject* lensObject = Create("Main Camera");
    lensObject->SetTag("MainCamera");
    lensObject->transform()->SetParent(container, false);
    lens = lensObject->AddComponent<kx::Camera>();
    cam = rigObject->AddComponent<TPSCamera>();
    cam->target = player->transform();
    cam->pivot = pivot;
    cam->cameraContainer = container;
    cam->cameraTransform = lensObject->transform();
    world->ReleaseAwake();
  }

  // A gun in the player's hand whose scope point sits at `scopeAt` in the lens holder's space.
  PlayerWeapon* GiveGun(Vec3 scopeAt, float scopeFov) {
    // Scope point and field of view are filled in before the hold ends, and the gun goes into the
    // player's hand last, when it is fully set up.
    world->HoldAwake();
    kx::GameObject* go = Create("Gun");
    go->transform()->SetParent(player->transform(), false);
    auto* gun = go->AddComponent<PlayerWeapon>();
    kx::GameObject* scope = Create("ScopePoint");
    scope->transform()->SetParent(go->transform(), false);
    scope->transform()->SetLocalPosition(scopeAt);
    gun->ScopeSettings.CameraPosition = scope->transform();
    gun->ScopeSettings.FieldOfView = scopeFov;
    world->ReleaseAwake();
    player->weaponSettings.CurrentWeapon = gun;
    return gun;
  }

  kx::Transform* rig() const { return cam->transform(); }
  float Pitch() const { return Wrapped(pivot->LocalEulerAngles().x); }

  PlayerBehaviour* player = nullptr;
  kx::Transform* pivot = nullptr;
  kx::Transform* container = nullptr;
  kx::Camera* lens = nullptr;
  TPSCamera* cam = nullptr;
};

TEST_F(PlayerCameraTest, ThePlayerWalksWhereTheCameraFacesAndTheRigKeepsUp) {
  Step(5);
  ASSERT_TRUE(player->IsGrounded());
  InputController::HorizontalRotation = 90.0f;
  // One step with an input of 90 turns the rig by the full 90 degrees. The input is cleared
  // afterwards so that the heading stays put during the walk.
  Step();
  InputController::HorizontalRotation = 0.0f;
  EXPECT_NEAR(Wrapped(player->transform()->EulerAngles().y), Wrapped(rig()->EulerAngles().y), 1e-3f);
  EXPECT_NEAR(Wrapped(rig()->EulerAngles().y), 90.0f, 1e-3f);

  Vec3 from = player->transform()->Position();
  InputController::VerticalMovement = 1.0f;
  Simulate(1.0f);
  Vec3 moved = player->transform()->Position() - from;
  // Height is dropped so that only the walk counts. The length check must precede Normalized(),
  // since a body that hardly moved has no useful direction. A dot product above 0.99 allows about
  // 8 degrees of error.
  moved.y = 0.0f;
  ASSERT_GT(moved.Magnitude(), 0.5f);
  // Forward input moves the body along the camera heading, and the rig stands on the body.
  EXPECT_GT(Vec3::Dot(moved.Normalized(), rig()->Forward()), 0.99f);
  // Forward input is still held, so exact equality requires the rig to take the position the body
  // has at the end of this step.
  Step();
  EXPECT_EQ(rig()->Position(), player->transform()->Position());
  EXPECT_FALSE(Logged("TPSCamera"));
}

TEST_F(PlayerCameraTest, ThePlayersCrouchNarrowsThePitchAndLowersThePivot) {
  // This input stays on for the whole test and keeps pressing the pitch against its limit, which
  // is why the pitch returns to 70 after standing up without new input.
  InputController::VerticalRotation = -5.0f;  // look down as far as standing allows
  Simulate(2.0f);
  ASSERT_NEAR(Pitch(), 70.0f, 0.05f);

  Events::CrouchRequested.Call();
  ASSERT_TRUE(player->IsCrouching());
  Step();
  // The wanted pitch is cut from 70 to 55 within one step, while the pivot itself is given another
  // second to get there.
  EXPECT_FLOAT_EQ(cam->PlayerState()->pivotCurrentLocalRotation.x, 55.0f);
  Simulate(1.0f);
  EXPECT_NEAR(Pitch(), 55.0f, 0.05f);
  EXPECT_NEAR(pivot->LocalPosition().y, 1.2f, 1e-4f);

  Events::CrouchRequested.Call();  // stands up again
  ASSERT_FALSE(player->IsCrouching());
  Simulate(1.0f);
  EXPECT_NEAR(Pitch(), 70.0f, 0.05f);
  EXPECT_NEAR(pivot->LocalPosition().y, 1.6f, 1e-4f);
}

TEST_F(PlayerCameraTest, AimingAndFiringUseTheGunInThePlayersHand) {
  PlayerWeapon* gun = GiveGun({0.4f, 0.1f, -1.2f}, 35.0f);
  // Equal minimum and maximum leave one possible kick of 2 degrees, so the wanted pitch after the
  // shot is exactly 0 - 2 = -2.
  gun->MinDeviationAlongY = gun->MaxDeviationAlongY = 2.0f;
  gun->DeviationAlongX = 0.0f;
  gun->ShootFrequency = 0.4f;
  Step();
  Events::PlayerAimActivated.Call();
  ASSERT_EQ(cam->CurrentState(), cam->PlayerAimingState());
  Simulate(0.3f);
  EXPECT_NEAR(lens->fieldOfView, 35.0f, 1e-3f);
  EXPECT_NEAR(container->LocalPosition().z, -1.2f, 1e-4f);
  EXPECT_NEAR(container->LocalPosition().x, 0.4f, 1e-4f);

  Events::PlayerFire.Call();
  EXPECT_FLOAT_EQ(cam->PlayerAimingState()->pivotCurrentLocalRotation.x, -2.0f);
  EXPECT_TRUE(cam->ContainsSequence(TPSCamera::FireShakeSequenceID));
  // At 0.3 s the 0.4 s roll is still running; the next 0.15 s bring it to 0.45 s, past its end.
  Simulate(0.3f);  // the roll lasts the gun's shot interval
  EXPECT_TRUE(cam->ContainsSequence(TPSCamera::FireShakeSequenceID));
  Simulate(0.15f);
  EXPECT_FALSE(cam->ContainsSequence(TPSCamera::FireShakeSequenceID));
}

TEST_F(PlayerCameraTest, OnceThePlayerIsGoneTheCameraStaysWhereItWas) {
  player->transform()->SetPosition({2, 0, 3});
  // The rig must have caught up with the moved player before its position is recorded.
  Step(2);
  Vec3 where = rig()->Position();
  world->DestroyImmediate(player->gameObject());
  ASSERT_EQ(PlayerBehaviour::GetInstance(), nullptr);
  // Turning, firing and aiming are all tried without a player: the rig must not move and no shake
  // may start.
  InputController::HorizontalRotation = 10.0f;
  Events::PlayerFire.Call();
  Events::PlayerAimActivated.Call();
  Simulate(0.5f);
  EXPECT_EQ(rig()->Position(), where);
  EXPECT_FALSE(cam->ContainsSequence(TPSCamera::FireShakeSequenceID));
}

}  // namespace
}  // namespace Korvex::test
