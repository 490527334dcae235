/*
 * Builds a camera rig from plain transforms, drives it through static look values, event calls and
 * edited fields, then steps the world and reads back transforms, field of view and running tween
 * sequences. TestCamera answers the camera's questions about the player from public fields, so a
 * test changes posture, weapon or vehicle by assigning to them. State changes and look kicks are
 * expected within the event call itself, while following, smoothing and tweens need Step or
 * Simulate. Look input stays set until a test writes zero, and goes on turning the view until
 * then.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "game/camera/TPSCamera.h"
#include "game/core/CustomExtensions.h"
#include "game/core/Events.h"
#include "game/core/InputController.h"
#include "tests/game/camera/CameraFixture.h"

namespace Korvex::test {
namespace {

using kx::Vec3;
using Nimbra::Events;

// The tolerance holds for each axis on its own, so two points may lie up to about 1.7 times tol
// apart. A failure is reported at these lines, not at the caller's.
void ExpectNear(Vec3 got, Vec3 want, float tol = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// The player as the camera sees it.
class TestCamera : public TPSCamera {
 public:
  // These fields are read at each query, so a change made in the middle of a test counts from the
  // camera's next question.
  bool crouching = false;
  bool hasWeapon = true;
  CameraWeaponInfo weapon;

 protected:
  bool IsPlayerCrouching() const override { return crouching; }
  // Copies the weapon into out only when there is one; otherwise out keeps what the caller had in
  // it, and only the result tells the two cases apart.
  bool GetPlayerWeapon(CameraWeaponInfo& out) const override {
    if (hasWeapon) out = weapon;
    return hasWeapon;
  }
  kx::Transform* GetDrivingVehicle() const override { return driving; }

 public:
  // Null until a test assigns it, even where that test sends the get-in event.
  kx::Transform* driving = nullptr;
};

// The rig is a chain: rig, pivot, container, lens. On foot the heading sits on the rig, the pitch
// on the pivot, the distance on the container and the roll on the lens, so each can be measured
// without the others mixing in.
class CameraTest : public CameraWorld {
 protected:
  void SetUp() override {
    CameraWorld::SetUp();

    player = Create("Player")->transform();
    scope = Create("ScopePoint")->transform();
    scope->SetParent(player, false);
    scope->SetLocalPosition({0.3f, 0.1f, -1.0f});

    // The camera's fields have to be filled in before ReleaseAwake. Pieces still null at that
    // point are reported as errors, which the missing-piece test uses on purpose.
    world->HoldAwake();
    kx::GameObject* rig = Create("Rig");
    pivot = Create("Pivot")->transform();
    pivot->SetParent(rig->transform(), false);
    pivot->SetLocalPosition(kPivot);
    container = Create("Container")->transform();
    container->SetParent(pivot, false);
    container->SetLocalPosition(kLens);
    lens = Create("Lens")->transform();
    lens->SetParent(container, false);
    lensCamera = lens->gameObject()->AddComponent<kx::Camera>();
    cam = rig->AddComponent<TestCamera>();
    cam->target = player;
    cam->pivot = pivot;
    cam->cameraContainer = container;
    cam->cameraTransform = lens;
    cam->weapon.scopeCameraPosition = scope;
    // Well below the resting 60, so the direction of change tells the states apart: falling means
    // aiming, rising means back on foot.
    cam->weapon.scopeFieldOfView = 40.0f;
    world->ReleaseAwake();
  }

  kx::Transform* rig() const { return cam->transform(); }
  // Positive pitch looks down and negative looks up, the opposite sign to the look input. Wrapping
  // makes an Euler angle of 330 read as -30, so it compares directly with the limits.
  float Pitch() const { return Wrapped(pivot->LocalEulerAngles().x); }
  float Yaw() const { return Wrapped(rig()->EulerAngles().y); }
  float Roll() const { return Wrapped(lens->LocalEulerAngles().z); }
  // Counts what the camera still holds in its list. The tests that expect zero rely on finished
  // and stopped sequences having left that list.
  size_t SequencesWithId(std::string_view id) const {
    const auto& all = cam->Sequences();
    return static_cast<size_t>(
        std::count_if(all.begin(), all.end(), [&](const kx::Sequence& s) { return s.Id() == id; }));
  }

  kx::Transform* player = nullptr;
  kx::Transform* scope = nullptr;
  kx::Transform* pivot = nullptr;
  kx::Transform* container = nullptr;
  kx::Transform* lens = nullptr;
  kx::Camera* lensCamera = nullptr;
  TestCamera* cam = nullptr;
};

// No step is run here, so the state, the lens camera and the cached offsets must be ready as soon
// as SetUp ends.
TEST_F(CameraTest, StartsOnFootWithTheRestingLensAndStandingPivot) {
  EXPECT_EQ(cam->CurrentState(), cam->PlayerState());
  EXPECT_EQ(cam->GetCamera(), lensCamera);
  EXPECT_EQ(cam->CachedPivotLocalPos(), kPivot);
  EXPECT_EQ(cam->PlayerState()->cachedContainerLocalPos, kLens);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CameraTest, TheRigFollowsThePlayerWithoutSmoothing) {
  // The comparisons are exact and the second move is a jump of 37 units along z, so any easing
  // would leave the rig short of the player.
  player->SetPosition({5, 0, 3});
  Step();
  EXPECT_EQ(rig()->Position(), Vec3(5, 0, 3));
  player->SetPosition({-2, 1, 40});
  Step();
  EXPECT_EQ(rig()->Position(), Vec3(-2, 1, 40));
}

TEST_F(CameraTest, LookInputYawsTheRigAndTurnsThePlayerToTheCameraHeading) {
  // Input is in degrees per frame, not per second. Three frames of 10 give 30, then two of -50
  // give 30 - 100 = -70.
  InputController::HorizontalRotation = 10.0f;
  Step(3);
  EXPECT_NEAR(Yaw(), 30.0f, 1e-3f);
  EXPECT_NEAR(Wrapped(player->EulerAngles().y), 30.0f, 1e-3f);
  InputController::HorizontalRotation = -50.0f;
  Step(2);
  EXPECT_NEAR(Yaw(), -70.0f, 1e-3f);
  EXPECT_NEAR(Wrapped(player->EulerAngles().y), -70.0f, 1e-3f);
  // Only the heading: the rig keeps no pitch or roll.
  EXPECT_NEAR(Wrapped(rig()->EulerAngles().x), 0.0f, 1e-3f);
  EXPECT_NEAR(Wrapped(rig()->EulerAngles().z), 0.0f, 1e-3f);
}

struct PitchCase {
  const char* name;
  bool crouching;
  float input;  // per frame; positive raises the view
  // Degrees in the pitch's own sign, so a negative input runs into a positive limit.
  float limit;
};

TEST_F(CameraTest, PitchStopsAtTheLimitsOfThePosture) {
  const PitchCase cases[] = {
      {"standing, looking down", false, -5.0f, 70.0f},
      {"standing, looking up", false, 5.0f, -30.0f},
      {"crouched, looking down", true, -5.0f, 55.0f},
      {"crouched, looking up", true, 5.0f, -30.0f},
  };
  for (const PitchCase& c : cases) {
    SCOPED_TRACE(c.name);
    cam->crouching = c.crouching;
    InputController::VerticalRotation = c.input;
    // At 5 degrees a frame even the 70 degree limit is reached in 14 frames; the rest of the two
    // seconds lets the smoothed pivot catch up with its target.
    Simulate(2.0f);
    EXPECT_FLOAT_EQ(cam->PlayerState()->pivotCurrentLocalRotation.x, c.limit);
    EXPECT_NEAR(Pitch(), c.limit, 0.05f);
    InputController::VerticalRotation = 0.0f;
    // The cases share one camera, so the target is levelled and the pivot given a second to follow
    // before the posture changes.
    cam->PlayerState()->pivotCurrentLocalRotation.x = 0.0f;
    Simulate(1.0f);
  }
}

TEST_F(CameraTest, CrouchingNarrowsThePitchAtOnceAndThePivotFollowsSmoothly) {
  InputController::VerticalRotation = -5.0f;
  Simulate(2.0f);
  ASSERT_NEAR(Pitch(), 70.0f, 0.05f);
  InputController::VerticalRotation = 0.0f;
  cam->crouching = true;
  Step();
  // Two values are in play: this target, which is clamped to the new limit in a single frame, and
  // the pivot's real angle, which eases after it. The target must be exactly 55 while the pivot is
  // still on its way.
  EXPECT_FLOAT_EQ(cam->PlayerState()->pivotCurrentLocalRotation.x, 55.0f);
  float afterOne = Pitch();
  EXPECT_LT(afterOne, 69.9f);
  EXPECT_GT(afterOne, 55.5f);  // reached over several frames, not snapped
  Simulate(1.0f);
  EXPECT_NEAR(Pitch(), 55.0f, 0.05f);
}

TEST_F(CameraTest, AWallPullsTheLensInAtOnceAndItReturnsWhenTheWallGoes) {
  Step();
  // Between the pivot (0, 1.6, 0) and the lens (0.5, 1.6, -3).
  kx::GameObject* wall = Create("Wall");
  wall->transform()->SetPosition({0, 1.6f, -1.5f});
  wall->AddComponent<kx::BoxCollider>()->size = {10, 10, 0.2f};
  Step();
  float d = Vec3::Distance(container->Position(), pivot->Position());
  // The near face of the wall is at z = -1.4. The line to the lens is about 3.04 long and covers 3
  // units of z, so it meets the face 3.04 * 1.4 / 3, about 1.42, from the pivot. The lower bound
  // leaves room for a gap in front of the wall.
  EXPECT_LT(d, 1.45f);
  EXPECT_GT(d, 1.1f);
  // Still on the line from the pivot to the resting lens.
  Vec3 along = (container->Position() - pivot->Position()).Normalized();
  ExpectNear(along, kLens.Normalized(), 1e-3f);

  world->DestroyImmediate(wall);
  Step();  // one frame at 60 per second is enough
  ExpectNear(container->LocalPosition(), kLens, 1e-5f);
}

TEST_F(CameraTest, AboveAHundredFramesPerSecondTheLensTakesAFewFramesBack) {
  container->SetLocalPosition({0.25f, 0.0f, -1.5f});
  // Half the way back is covered: x goes from 0.25 to 0.375 and z from -1.5 to -2.25. A factor of
  // 0.5 for 0.005 s means it reaches 1 at 0.01 s, which is why a frame at 60 per second returns in
  // one go. Twelve more halvings leave under 0.001.
  Step(1, 0.005f);  // factor 0.5
  ExpectNear(container->LocalPosition(), {0.375f, 0.0f, -2.25f}, 1e-4f);
  Step(12, 0.005f);
  ExpectNear(container->LocalPosition(), kLens, 1e-3f);
}

TEST_F(CameraTest, WallLayersChooseWhatBlocksTheLens) {
  kx::GameObject* wall = Create("Glass");
  // The same wall as in the pull-in test, on another layer. The fixture sets no wall layers, so
  // this also pins down that the default ones leave Water out.
  wall->SetLayer(kx::Layers::Water);
  wall->transform()->SetPosition({0, 1.6f, -1.5f});
  wall->AddComponent<kx::BoxCollider>()->size = {10, 10, 0.2f};
  Step(2);
  ExpectNear(container->LocalPosition(), kLens, 1e-5f);
}

TEST_F(CameraTest, FieldOfViewEasesToTheNormalValue) {
  lensCamera->fieldOfView = 30.0f;
  Step();
  // The easing rate is 12 per second, so one frame covers 0.2 of the gap: 30 + 30 * 0.2 = 36.
  EXPECT_NEAR(lensCamera->fieldOfView, 30.0f + 30.0f * (12.0f / 60.0f), 1e-3f);
  Simulate(1.0f);
  EXPECT_NEAR(lensCamera->fieldOfView, 60.0f, 0.01f);
}

TEST_F(CameraTest, AimingMovesTheLensToTheScopePointAndTweensTheFieldOfView) {
  Step();
  Events::PlayerAimActivated.Call();
  EXPECT_EQ(cam->CurrentState(), cam->PlayerAimingState());
  // Lens position and field of view both change on aiming, and two sequences carry the shared id.
  // Leaving the state has to stop both.
  EXPECT_EQ(SequencesWithId("aimS"), 2u);
  Step(3);
  EXPECT_LT(lensCamera->fieldOfView, 60.0f);
  EXPECT_GT(lensCamera->fieldOfView, 40.0f);
  Simulate(0.2f);
  EXPECT_NEAR(lensCamera->fieldOfView, 40.0f, 1e-3f);
  ExpectNear(container->LocalPosition(), scope->LocalPosition(), 1e-4f);
  EXPECT_EQ(SequencesWithId("aimS"), 0u);

  // Looking around works the same while aiming.
  InputController::HorizontalRotation = 4.0f;
  Step(2);
  EXPECT_NEAR(Yaw(), 8.0f, 1e-3f);
  InputController::HorizontalRotation = 0.0f;

  Events::PlayerAimDeactivated.Call();
  EXPECT_EQ(cam->CurrentState(), cam->PlayerState());
  // The way back uses no aim sequence but the on-foot easing, which only approaches its goal,
  // hence the full second.
  Simulate(1.0f);
  EXPECT_NEAR(lensCamera->fieldOfView, 60.0f, 0.01f);
  ExpectNear(container->LocalPosition(), kLens, 1e-4f);
}

TEST_F(CameraTest, LeavingAimMidwayStopsTheAimTweens) {
  Step();
  Events::PlayerAimActivated.Call();
  Step(2);
  Events::PlayerAimDeactivated.Call();
  // Read before any step, so the tweens must be stopped inside the event call. One left running
  // would fight the on-foot easing over the same values.
  EXPECT_EQ(SequencesWithId("aimS"), 0u);
  float fov = lensCamera->fieldOfView;
  Step();
  // Only the on-foot interpolation now: towards 60, never on towards the scope's 40.
  EXPECT_GT(lensCamera->fieldOfView, fov);
}

TEST_F(CameraTest, ASecondAimRequestRestartsTheAimSequencesFromTheCurrentValues) {
  Step();
  Events::PlayerAimActivated.Call();
  Step(3);
  Events::PlayerAimActivated.Call();
  EXPECT_EQ(cam->CurrentState(), cam->PlayerAimingState());
  // Two and not four: the second request replaces the running pair instead of adding to it.
  EXPECT_EQ(SequencesWithId("aimS"), 2u);
  Simulate(0.2f);
  EXPECT_NEAR(lensCamera->fieldOfView, 40.0f, 1e-3f);
}

TEST_F(CameraTest, AimingWithoutAGunChangesStateButStartsNoTweens) {
  // With no weapon there is no scope point or scope field of view to tween to, so the lens has to
  // keep its resting place while the state still changes.
  cam->hasWeapon = false;
  Events::PlayerAimActivated.Call();
  EXPECT_EQ(cam->CurrentState(), cam->PlayerAimingState());
  EXPECT_EQ(SequencesWithId("aimS"), 0u);
  Simulate(0.5f);
  ExpectNear(container->LocalPosition(), kLens, 1e-4f);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CameraTest, CrouchAndStandMoveThePivot) {
  Events::PlayerCrouch.Call();
  EXPECT_EQ(SequencesWithId("crouch"), 1u);
  // The move must still be under way after 0.3 s and be finished after 0.65 s in total.
  Simulate(0.3f);
  float midway = pivot->LocalPosition().y;
  EXPECT_LT(midway, 1.6f);
  EXPECT_GT(midway, 1.2f);
  Simulate(0.35f);
  ExpectNear(pivot->LocalPosition(), {0, 1.2f, 0}, 1e-4f);

  // The pivot is already down at 1.2 here. What counts is that crouching and standing share one
  // id, since two live sequences would pull the pivot to different heights.
  Events::PlayerCrouch.Call();
  Step(5);
  Events::PlayerStand.Call();  // replaces the running one
  EXPECT_EQ(SequencesWithId("crouch"), 1u);
  Simulate(0.65f);
  ExpectNear(pivot->LocalPosition(), kPivot, 1e-4f);
}

TEST_F(CameraTest, FireRollsTheLensOnceAtATimeAndKicksEveryShot) {
  cam->weapon.shootFrequency = 0.2f;
  cam->weapon.cameraShakeForce = 3.0f;
  // Equal bounds take the chance out of the upward kick, so the sum over five shots can be checked
  // exactly. A zero sideways deviation does the same for the yaw.
  cam->weapon.minDeviationAlongY = 1.0f;
  cam->weapon.maxDeviationAlongY = 1.0f;
  cam->weapon.deviationAlongX = 0.0f;
  Step();
  float maxRoll = 0.0f;
  // Five shots a frame apart span about 0.08 s, well inside the 0.2 s roll, so the later shots
  // find it running and must leave a single sequence.
  for (int i = 0; i < 5; ++i) {
    Events::PlayerFire.Call();
    EXPECT_EQ(SequencesWithId("fireSh"), 1u);
    Step();
    maxRoll = std::max(maxRoll, std::fabs(Roll()));
  }
  // Every shot lifted the view by one degree.
  EXPECT_FLOAT_EQ(cam->PlayerState()->pivotCurrentLocalRotation.x, -5.0f);
  EXPECT_NEAR(Yaw(), 0.0f, 1e-4f);
  Simulate(0.2f);
  maxRoll = std::max(maxRoll, std::fabs(Roll()));
  EXPECT_GT(maxRoll, 2.5f);
  // Rolls do not add up: however many shots fall within one, the tilt stays within the shake force
  // of 3.
  EXPECT_LE(maxRoll, 3.0f + 1e-3f);
  EXPECT_EQ(SequencesWithId("fireSh"), 0u);
  EXPECT_NEAR(Roll(), 0.0f, 1e-3f);
  Simulate(0.3f);
  // The kicks changed the target at once, but the pivot eases after it and needs this extra time
  // to arrive at -5.
  EXPECT_NEAR(Pitch(), -5.0f, 0.01f);
}

TEST_F(CameraTest, YawKicksStayWithinTheWeaponsRange) {
  cam->weapon.deviationAlongX = 2.0f;
  float yaw = 0.0f;
  // Guards against an empty pass: kicks that were all zero would satisfy the range check too.
  bool moved = false;
  for (int i = 0; i < 20; ++i) {
    Events::PlayerFire.Call();
    // Read before the step, so the difference is the kick of this one shot. The player must have
    // been turned along with the rig in the same call.
    float now = Yaw();
    EXPECT_LE(std::fabs(now - yaw), 2.0f + 1e-3f);
    moved = moved || std::fabs(now - yaw) > 1e-4f;
    yaw = now;
    EXPECT_NEAR(Wrapped(player->EulerAngles().y), now, 1e-3f);
    Step();
  }
  EXPECT_TRUE(moved);
}

TEST_F(CameraTest, BothRollDirectionsOccur) {
  cam->weapon.shootFrequency = 0.1f;
  int positive = 0, negative = 0;
  for (int i = 0; i < 40; ++i) {
    Events::PlayerFire.Call();
    // Two steps of 0.025 s reach 0.05 s, half of the 0.1 s roll. The four steps below bring the
    // total to 0.15 s, so the roll is over before the next shot.
    Step(2, 0.025f);  // the middle of the roll
    (Roll() > 0.0f ? positive : negative)++;
    Step(4, 0.025f);
  }
  // The direction is random. With even odds, five or fewer out of 40 on either side comes up about
  // once or twice in a million runs.
  EXPECT_GT(positive, 5);
  EXPECT_GT(negative, 5);
}

TEST_F(CameraTest, AZeroShakeStillRunsTheSequenceForOneShotInterval) {
  cam->weapon.shootFrequency = 0.3f;
  cam->weapon.cameraShakeForce = 0.0f;
  Events::PlayerFire.Call();
  // Without any tilt the sequence still fills the shot interval: it is there at 0.2 s and gone at
  // 0.35 s, either side of 0.3 s.
  Simulate(0.2f);
  EXPECT_EQ(SequencesWithId("fireSh"), 1u);
  EXPECT_NEAR(Roll(), 0.0f, 1e-4f);
  Simulate(0.15f);
  EXPECT_EQ(SequencesWithId("fireSh"), 0u);
}

TEST_F(CameraTest, FireWhileAimingKicksTheAimingState) {
  cam->weapon.minDeviationAlongY = cam->weapon.maxDeviationAlongY = 2.0f;
  Events::PlayerAimActivated.Call();
  Events::PlayerFire.Call();
  // Each state keeps its own pitch target, and the kick goes to the current one only. Up is
  // negative, so 2 degrees of lift read as -2.
  EXPECT_FLOAT_EQ(cam->PlayerAimingState()->pivotCurrentLocalRotation.x, -2.0f);
  EXPECT_FLOAT_EQ(cam->PlayerState()->pivotCurrentLocalRotation.x, 0.0f);
}

TEST_F(CameraTest, FireWhileDrivingRollsButDoesNotKick) {
  // A kick of exactly 2 degrees would show at once if it reached the on-foot target.
  cam->weapon.minDeviationAlongY = cam->weapon.maxDeviationAlongY = 2.0f;
  Events::PlayerGetInVehicle.Call();
  EXPECT_EQ(cam->CurrentState(), cam->VehicleState());
  Events::PlayerFire.Call();
  EXPECT_EQ(SequencesWithId("fireSh"), 1u);
  EXPECT_FLOAT_EQ(cam->PlayerState()->pivotCurrentLocalRotation.x, 0.0f);
  Events::PlayerGetOutVehicle.Call();
  EXPECT_EQ(cam->CurrentState(), cam->PlayerState());
}

TEST_F(CameraTest, AfterDeathTheCameraIsFrozenForGood) {
  player->SetPosition({1, 0, 1});
  Step();
  Events::PlayerDied.Call();
  EXPECT_EQ(cam->CurrentState(), cam->FrozenState());
  Vec3 where = rig()->Position();
  kx::Quat turned = rig()->Rotation();
  Vec3 lensAt = container->LocalPosition();

  player->SetPosition({9, 0, 9});
  InputController::HorizontalRotation = 10.0f;
  InputController::VerticalRotation = 10.0f;
  // Stands between the pivot at z = 1 and the lens at z = -2, so it would pull the lens in if the
  // collision check still ran.
  kx::GameObject* wall = Create("Wall");
  wall->transform()->SetPosition({1, 1.6f, -0.5f});
  wall->AddComponent<kx::BoxCollider>()->size = {10, 10, 0.2f};
  // Each of these normally switches the state. None may lead out of the frozen one, whatever the
  // order.
  Events::PlayerAimActivated.Call();
  Events::PlayerGetOutVehicle.Call();
  Events::PlayerAimDeactivated.Call();
  Events::PlayerGetInVehicle.Call();
  Simulate(0.5f);
  EXPECT_EQ(cam->CurrentState(), cam->FrozenState());
  // Compared exactly, because nothing may write to these transforms any more, not even a small
  // easing step.
  EXPECT_EQ(rig()->Position(), where);
  EXPECT_EQ(rig()->Rotation(), turned);
  EXPECT_EQ(container->LocalPosition(), lensAt);

  // The reactions still run: the lens rolls, without a look kick.
  Events::PlayerFire.Call();
  EXPECT_EQ(SequencesWithId("fireSh"), 1u);
  EXPECT_FLOAT_EQ(cam->PlayerState()->pivotCurrentLocalRotation.x, 0.0f);
  Events::PlayerCrouch.Call();
  Simulate(0.7f);
  ExpectNear(pivot->LocalPosition(), {0, 1.2f, 0}, 1e-4f);
}

TEST_F(CameraTest, TheCameraLeavesTheBusWhenDestroyed) {
  const Nimbra::IEvent* events[] = {&Events::PlayerAimActivated, &Events::PlayerAimDeactivated,
                                    &Events::PlayerGetInVehicle, &Events::PlayerGetOutVehicle,
                                    &Events::PlayerCrouch,       &Events::PlayerStand,
                                    &Events::PlayerFire,         &Events::PlayerDied};
  // A count of exactly one relies on the fixture having cleared the bus, and on the camera being
  // the only subscriber in this world.
  for (const auto* e : events) EXPECT_EQ(e->SubscriberCount(), 1u) << e->name();
  world->DestroyImmediate(cam->gameObject());
  for (const auto* e : events) EXPECT_EQ(e->SubscriberCount(), 0u) << e->name();
  Events::PlayerFire.Call();  // nothing left to call
  EXPECT_TRUE(Errors().empty());
}

struct ClampCase {
  const char* name;
  PlayerCameraSettings in;
  PlayerCameraSettings want;
};

// The order is field of view, standing minimum and maximum, then crouched minimum and maximum. All
// five are plain floats, so swapped arguments compile without complaint.
PlayerCameraSettings Settings(float fov, float sMin, float sMax, float cMin, float cMax) {
  PlayerCameraSettings s;
  s.normalFieldOfView = fov;
  s.standMinAngle = sMin;
  s.standMaxAngle = sMax;
  s.crouchMinAngle = cMin;
  s.crouchMaxAngle = cMax;
  return s;
}

TEST_F(CameraTest, EditedSettingsAreClampedInOrder) {
  const ClampCase cases[] = {
      {"defaults stay", Settings(60, -30, 70, -30, 55), Settings(60, -30, 70, -30, 55)},
      {"field of view low", Settings(0, -30, 70, -30, 55), Settings(1, -30, 70, -30, 55)},
      {"field of view high", Settings(200, -30, 70, -30, 55), Settings(179, -30, 70, -30, 55)},
      {"beyond straight", Settings(60, -120, 120, -100, 95), Settings(60, -90, 90, -90, 90)},
      {"min above max", Settings(60, 80, 20, 50, 10), Settings(60, 20, 20, 10, 10)},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(c.name);
    cam->playerCameraSettings = c.in;
    // The field of view is held to 1..179 and the angles to -90..90. A minimum above its maximum
    // comes down to it: 80 and 20 become 20 and 20, and the maximum stays.
    cam->OnValidate();
    const PlayerCameraSettings& s = cam->playerCameraSettings;
    EXPECT_EQ(s.normalFieldOfView, c.want.normalFieldOfView);
    EXPECT_EQ(s.standMinAngle, c.want.standMinAngle);
    EXPECT_EQ(s.standMaxAngle, c.want.standMaxAngle);
    EXPECT_EQ(s.crouchMinAngle, c.want.crouchMinAngle);
    EXPECT_EQ(s.crouchMaxAngle, c.want.crouchMaxAngle);
  }
}

TEST_F(CameraTest, EditedDrivingSettingsAreClampedInOrder) {
  VehicleCameraSettings& v = cam->vehicleCameraSettings;
  v.distanceToVehicle = -2.0f;
  v.minTouchTime = -1.0f;
  // The upper limit is cut from 100 to 90, and the normal pitch of 10 is then raised to the lower
  // limit of 60, so it always lies within the range.
  v.vehiclePitchMinMax = {60.0f, 100.0f};
  v.normalVehiclePitch = 10.0f;
  cam->OnValidate();
  EXPECT_EQ(v.distanceToVehicle, 0.0f);
  EXPECT_EQ(v.minTouchTime, 0.0f);
  EXPECT_EQ(v.vehiclePitchMinMax, kx::Vec2(60.0f, 90.0f));
  EXPECT_EQ(v.normalVehiclePitch, 60.0f);
}

TEST_F(CameraTest, AMissingRigPieceIsReportedAndTheCameraKeepsStill) {
  world->HoldAwake();
  kx::GameObject* rig2 = Create("BrokenRig");
  auto* broken = rig2->AddComponent<TestCamera>();
  // Only the target is set. The first camera is alive too and hears the same events, so the checks
  // below look at the second rig alone.
  broken->target = player;
  world->ReleaseAwake();
  EXPECT_TRUE(Logged("TPSCamera: pivot is not set."));
  EXPECT_TRUE(Logged("TPSCamera: cameraContainer is not set."));
  EXPECT_TRUE(Logged("TPSCamera: cameraTransform is not set."));
  player->SetPosition({3, 0, 0});
  Events::PlayerFire.Call();
  Events::PlayerCrouch.Call();
  Events::PlayerAimActivated.Call();
  Simulate(0.3f);
  // The player has moved to x = 3 and the target is known, yet the rig stays put: missing pieces
  // switch off even the following, which needs none of them.
  EXPECT_EQ(rig2->transform()->Position(), Vec3::Zero());
}

class VehicleCameraTest : public CameraTest {
 protected:
  // A car 10 units north of the player, turned to face east, and the player inside it.
  void GetIn() {
    car = Create("Car")->transform();
    car->SetPosition({0, 0.5f, 10});
    car->SetEulerAngles({0, 90, 0});
    // Set before the event, because the camera changes state within the call and has to find the
    // car by then.
    cam->driving = car;
    Events::PlayerGetInVehicle.Call();
  }
  float PivotPitch() const { return Wrapped(pivot->LocalEulerAngles().x); }
  // While driving, yaw and pitch both sit on the pivot and are measured against the car's heading,
  // so a yaw of 0 is the view from straight behind.
  float PivotYaw() const { return Wrapped(pivot->LocalEulerAngles().y); }
  kx::Transform* car = nullptr;
};

TEST_F(VehicleCameraTest, EnteringKeepsTheViewWhereItWasThenSwingsBehindTheCarAtTheSetPitch) {
  // Turns the view to 40 degrees while the car faces 90, so that keeping the old view and swinging
  // behind the car are clearly different results.
  InputController::HorizontalRotation = 20.0f;
  Step(2);
  InputController::HorizontalRotation = 0.0f;
  Step();
  Vec3 lensBefore = container->Position();
  kx::Quat viewBefore = pivot->Rotation();
  GetIn();
  EXPECT_EQ(cam->CurrentState(), cam->VehicleState());
  // The rig jumps to the car and the pivot's offset drops to zero, so the container has to be
  // moved the other way for the lens to keep its place in the world.
  ExpectNear(container->Position(), lensBefore);
  EXPECT_LT(kx::Quat::Angle(pivot->Rotation(), viewBefore), 0.01f);
  ExpectNear(rig()->Position(), car->Position());
  ExpectNear(pivot->LocalPosition(), Vec3::Zero());
  EXPECT_TRUE(cam->VehicleState()->IsReturning());
  Simulate(2.0f);
  EXPECT_NEAR(PivotPitch(), 15.0f, 0.1f);
  EXPECT_NEAR(PivotYaw(), 0.0f, 0.1f);
  // Behind the car, the fixed distance from the pivot.
  Vec3 back = car->Position() - car->Forward() * 8.0f;
  EXPECT_NEAR(Vec3::Distance(container->Position(), car->Position()), 8.0f, 0.05f);
  // The car faces +x, so behind it is -x. A distance of 8 at a pitch of 15 degrees puts the lens
  // about 7.7 back and 2.1 up.
  EXPECT_LT(container->Position().x, car->Position().x - 7.0f);
  EXPECT_GT(container->Position().y, back.y);  // pitched down onto the car
  EXPECT_NEAR(lensCamera->fieldOfView, 60.0f, 0.5f);
}

TEST_F(VehicleCameraTest, LookInputTurnsTheViewByHandAndItReturnsAfterTheIdleTime) {
  GetIn();
  Simulate(2.0f);
  InputController::HorizontalRotation = 30.0f;
  // From the resting 15 the first frame gives 15 - 25 = -10. The second would give -35 and is held
  // at -15.
  InputController::VerticalRotation = 25.0f;  // up: the pitch falls, to its limit
  Step();
  EXPECT_FALSE(cam->VehicleState()->IsReturning());
  EXPECT_NEAR(PivotYaw(), 30.0f, 0.1f);
  EXPECT_NEAR(PivotPitch(), -10.0f, 0.1f);
  Step();
  EXPECT_NEAR(PivotPitch(), -15.0f, 0.1f);  // the lowest pitch by hand
  InputController::VerticalRotation = 0.0f;
  // With the two frames above this makes twelve at 30 degrees, a full circle, which a yaw limit
  // would have cut short.
  for (int i = 0; i < 10; ++i) Step();  // the yaw is unbounded: it can circle the car
  EXPECT_NEAR(Wrapped(cam->VehicleState()->currentPivotRotation.y), Wrapped(30.0f * 12), 0.5f);
  InputController::HorizontalRotation = 0.0f;
  // Still within the idle time, so the view must hold. The two seconds that follow cover both the
  // rest of the wait and the swing back.
  Simulate(1.4f);
  EXPECT_FALSE(cam->VehicleState()->IsReturning());
  EXPECT_NEAR(PivotPitch(), -15.0f, 0.1f);  // holds where the hand left it
  Simulate(2.0f);
  EXPECT_NEAR(PivotPitch(), 15.0f, 0.2f);
  EXPECT_NEAR(PivotYaw(), 0.0f, 0.2f);
}

TEST_F(VehicleCameraTest, ManualPitchGoesOnFromTheViewAboveTheHorizon) {
  GetIn();
  Simulate(2.0f);
  // An angle of -10 can be read back from a transform as 350. Taken that way, the next manual step
  // would clamp to the upper pitch limit instead of going on from just above the horizon.
  pivot->SetLocalEulerAngles({-10.0f, 0, 0});
  Step();  // returning pass: takes the view as it is, then a little towards 15
  InputController::VerticalRotation = -0.5f;
  float from = PivotPitch();
  Step();
  EXPECT_NEAR(PivotPitch(), from + 0.5f, 0.05f);
  EXPECT_LT(PivotPitch(), 0.0f);
}

TEST_F(VehicleCameraTest, AWallBehindPullsTheLensInAtOnceAndItEasesBackOut) {
  GetIn();
  Simulate(2.0f);
  kx::GameObject* wall = Create("Wall");
  wall->transform()->SetPosition(car->Position() - car->Forward() * 4.0f);
  wall->transform()->SetEulerAngles({0, 90, 0});
  wall->AddComponent<kx::BoxCollider>()->size = {10, 20, 0.2f};
  Step(2);
  float d = Vec3::Distance(container->Position(), pivot->Position());
  // The near face is 3.9 behind the car, and a line pitched by 15 degrees meets it after 3.9 / cos
  // 15, about 4.04. A result below 4 therefore means the lens stops a little short of the wall.
  EXPECT_LT(d, 4.0f);
  EXPECT_GT(d, 3.5f);
  world->DestroyImmediate(wall);
  Step();
  float next = Vec3::Distance(container->Position(), pivot->Position());
  EXPECT_GT(next, d);
  // On foot one such frame brings the lens all the way back; the driving view has to be still on
  // its way.
  EXPECT_LT(next, 8.0f - 0.5f);  // eased, not snapped
}

TEST_F(VehicleCameraTest, GettingOutRestoresThePivotHeightItHadBeforeEntering) {
  // Crouching first puts the pivot at 1.2, so the test can tell restoring the height saved on
  // entry from resetting to the standing 1.6.
  Events::PlayerCrouch.Call();
  Simulate(1.0f);
  Vec3 crouched = pivot->LocalPosition();
  ASSERT_LT(crouched.y, kPivot.y - 0.3f);
  GetIn();
  Simulate(1.0f);
  Events::PlayerGetOutVehicle.Call();
  EXPECT_EQ(cam->CurrentState(), cam->PlayerState());
  // Checked before any step: the height must be back within the get-out call, not eased in later.
  ExpectNear(pivot->LocalPosition(), crouched);
  Step();
  EXPECT_NEAR(Wrapped(rig()->EulerAngles().x), 0.0f, 1e-3f);
  EXPECT_NEAR(Wrapped(rig()->EulerAngles().z), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace Korvex::test
