#include <gtest/gtest.h>

#include <string>

#include "game/core/Events.h"
#include "game/core/InputController.h"
#include "tests/game/vehicles/VehicleFixture.h"

namespace Korvex::test {
namespace {

using Nimbra::Events;

struct WheelRole {
  float steer, brake, motor;
};
struct DriveCase {
  DriveType drive;
  WheelRole front, middle, rear;  // wheels at local z = 1.3, 0 and -1.3
};

class WheelRolesTest : public VehicleWorld, public ::testing::WithParamInterface<DriveCase> {};

// Full right, full throttle and the hand brake, for one frame.
TEST_P(WheelRolesTest, EachWheelTakesTheRoleOfItsPlaceAlongTheCar) {
  const DriveCase& c = GetParam();
  Floor();
  MakeCar({0, 1, 0}, {1.3f, 0.0f, -1.3f}, c.drive);
  vehicle->PlayerGetIn();
  InputController::HorizontalMovement = 1.0f;
  InputController::VerticalMovement = 1.0f;
  InputController::IsBrakePressed = true;
  Step();
  const WheelRole want[3] = {c.front, c.middle, c.rear};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("wheel " + std::to_string(i));
    EXPECT_FLOAT_EQ(wheels[i]->steerAngle, want[i].steer);
    EXPECT_FLOAT_EQ(wheels[i]->brakeTorque, want[i].brake);
    EXPECT_FLOAT_EQ(wheels[i]->motorTorque, want[i].motor);
  }
  EXPECT_FLOAT_EQ(drive_->angle, 30.0f);
  EXPECT_FLOAT_EQ(drive_->torque, 500.0f);
  EXPECT_FLOAT_EQ(drive_->handBrake, 30000.0f);
}

// Only wheels ahead of the centre steer, only wheels behind it hand-brake; a wheel at z = 0 is
// driven by front- and all-wheel drive.
INSTANTIATE_TEST_SUITE_P(
    DriveTypes, WheelRolesTest,
    ::testing::Values(DriveCase{DriveType::RearWheelDrive, {30, 0, 0}, {0, 0, 0}, {0, 30000, 500}},
                      DriveCase{DriveType::FrontWheelDrive, {30, 0, 500}, {0, 0, 500}, {0, 30000, 0}},
                      DriveCase{DriveType::AllWheelDrive, {30, 0, 500}, {0, 0, 500}, {0, 30000, 500}}));

TEST_F(VehicleWorld, ReverseIsNegativeTorqueAndTheWheelsAreFoundOnceAtStart) {
  Floor();
  MakeCar({0, 1, 0});
  vehicle->PlayerGetIn();
  InputController::VerticalMovement = -0.5f;
  Step();
  EXPECT_EQ(drive_->Wheels().size(), 4u);
  EXPECT_FLOAT_EQ(wheels[2]->motorTorque, -250.0f);
  EXPECT_FLOAT_EQ(wheels[0]->motorTorque, 0.0f);
  // The car's sub-step settings are put on its first wheel while driving.
  EXPECT_EQ(wheels[0]->StepsBelowThreshold(), drive_->stepsBelow);
}

TEST_F(VehicleWorld, ACarNeverEnteredHasNoBrakeAndCanBePushed) {
  Floor();
  MakeCar({0, 1, 0});
  InputController::VerticalMovement = 1.0f;  // nobody drives: the input is not read
  Simulate(1.0f);
  for (kx::WheelCollider* w : wheels) {
    EXPECT_EQ(w->brakeTorque, 0.0f);
    EXPECT_EQ(w->motorTorque, 0.0f);
  }
  body->SetVelocity({0, 0, 3});
  Simulate(0.5f);
  EXPECT_GT(car->transform()->Position().z, 0.5f);
}

TEST_F(VehicleWorld, GettingOutHoldsEveryWheelWithTheParkingBrakeAgainstTheLastTorque) {
  Floor();
  MakeCar({0, 1, 0});
  Simulate(0.5f);
  vehicle->PlayerGetIn();
  EXPECT_TRUE(vehicle->IsPlayerIn());
  InputController::VerticalMovement = 1.0f;
  Simulate(1.0f);
  float moved = car->transform()->Position().z;
  EXPECT_GT(moved, 0.3f);
  vehicle->PlayerGetOut();
  EXPECT_FALSE(vehicle->IsPlayerIn());
  Simulate(2.0f);
  for (kx::WheelCollider* w : wheels) EXPECT_EQ(w->brakeTorque, 30000.0f);
  EXPECT_EQ(wheels[2]->motorTorque, 500.0f);  // left as it was
  EXPECT_EQ(wheels[0]->motorTorque, 0.0f);
  float parked = car->transform()->Position().z;
  Simulate(1.0f);
  EXPECT_NEAR(car->transform()->Position().z, parked, 0.02f);
  EXPECT_LT(body->Velocity().Magnitude(), 0.05f);
}

TEST_F(VehicleWorld, ExplodingWhileDrivenBrakesAllWheelsThenTheRearGoBackToTheHandBrake) {
  Floor();
  MakeCar({0, 1, 0});
  vehicle->PlayerGetIn();
  Step();
  hp->Explode();
  for (kx::WheelCollider* w : wheels) EXPECT_EQ(w->brakeTorque, 30000.0f);
  Step();
  EXPECT_EQ(wheels[0]->brakeTorque, 30000.0f);
  EXPECT_EQ(wheels[1]->brakeTorque, 30000.0f);
  EXPECT_EQ(wheels[2]->brakeTorque, 0.0f);
  EXPECT_EQ(wheels[3]->brakeTorque, 0.0f);
  // The wreck stays, and the driver with it.
  EXPECT_TRUE(vehicle->IsPlayerIn());
  EXPECT_NE(world->Find("Car"), nullptr);
}

TEST_F(VehicleWorld, ASecondExplosionDoesNothing) {
  Floor();
  MakeCar({0, 1, 0});
  EXPECT_FALSE(hp->WasExplode());
  hp->Explode();
  EXPECT_TRUE(hp->WasExplode());
  EXPECT_TRUE(hp->explosionSound->isPlaying());
  EXPECT_TRUE(hp->explosionParticle->isPlaying());
  hp->explosionSound->Stop();
  hp->explosionParticle->Stop(true, kx::ParticleStopBehavior::StopEmittingAndClear);
  hp->Explode();
  EXPECT_FALSE(hp->explosionSound->isPlaying());
  EXPECT_FALSE(hp->explosionParticle->isPlaying());
}

TEST(EnginePitch, IsOneAtRestAndCapsAtTwoFromTwentyUnitsPerSecond) {
  const float cases[][2] = {{0, 1}, {4, 1.2f}, {10, 1.5f}, {20, 2}, {35, 2}};
  for (auto& c : cases) EXPECT_FLOAT_EQ(Vehicle::EnginePitch(c[0]), c[1]) << "speed " << c[0];
}

TEST_F(VehicleWorld, TheEngineSoundPlaysWhileDrivenWithItsPitchFollowingTheSpeed) {
  Floor();
  MakeCar({0, 1, 0});
  kx::AudioSource* engine = vehicle->idleSound.Get();
  Simulate(0.5f);
  vehicle->PlayerGetIn();
  EXPECT_TRUE(engine->isPlaying());
  EXPECT_NEAR(engine->pitch, 1.0f, 0.01f);  // the first pass runs at once
  InputController::VerticalMovement = 1.0f;
  Simulate(2.0f);
  float speed = body->Velocity().Magnitude();
  ASSERT_GT(speed, 2.0f);
  EXPECT_NEAR(engine->pitch, Vehicle::EnginePitch(speed), 0.05f);
  // Pause and resume stop and restart it only while someone drives.
  Events::GamePaused.Call();
  EXPECT_FALSE(engine->isPlaying());
  Events::GameResumed.Call();
  EXPECT_TRUE(engine->isPlaying());
  vehicle->PlayerGetOut();
  EXPECT_FALSE(engine->isPlaying());
  Events::GameResumed.Call();
  EXPECT_FALSE(engine->isPlaying());
  float pitch = engine->pitch;
  Simulate(0.5f);
  EXPECT_EQ(engine->pitch, pitch);  // the pitch routine ended with the drive
}

// Stands in for a soldier or a zombie: counts what the car tells it.
class Bystander : public kx::Component {
 public:
  std::string_view TypeName() const override { return "Bystander"; }
  void OnVehicleCollision() { ++hits; }
  int hits = 0;
};
class Zombieish : public Bystander {};

TEST_F(VehicleWorld, ACarTellsWhatItRunsIntoWhetherOrNotAnyoneDrives) {
  VehicleCollisionReceivers::enemy = VehicleCollisionReceivers::Calls<Bystander>();
  int zombieCalls = 0;
  VehicleCollisionReceivers::zombie = [&](GameObject* o) {
    zombieCalls += o && o->GetComponentInParent<Zombieish>() ? 1 : 0;
    return false;
  };
  Floor();
  MakeCar({0, 1, 0});
  // A soldier's limb: the body part is a child of the soldier's root.
  GameObject* soldier = Create("Soldier");
  soldier->transform()->SetPosition({0, 0.9f, 6});
  auto* who = soldier->AddComponent<Bystander>();
  GameObject* limb = Box({0, 0.9f, 6}, {0.6f, 1.8f, 0.6f}, kx::Quat::Identity(), "Limb");
  limb->transform()->SetParent(soldier->transform(), true);
  auto* limbBody = limb->AddComponent<kx::Rigidbody>();
  limbBody->SetMass(80.0f);
  Simulate(0.3f);
  body->SetVelocity({0, 0, 8});  // rolls into it with nobody in
  Simulate(1.5f);
  EXPECT_GE(who->hits, 1);
  EXPECT_EQ(zombieCalls, 0);  // the soldier took it
}

}  // namespace
}  // namespace Korvex::test
