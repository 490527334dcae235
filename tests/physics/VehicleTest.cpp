/*
 * Puts a four-wheeled car into the physics world and checks how it stands, accelerates, brakes,
 * steers, corners and rolls. The car tests share one pattern: lay a ground box, call BuildCar, let
 * the simulation run, set the pedals and steering with Drive, simulate again and read back
 * positions, speeds and wheel poses. Wheel settings stay in force until the next Drive call, so a
 * second Drive marks a new phase of a test. Results are compared with ranges and tolerances, since
 * they come out of a stepped simulation.
 */
#include <algorithm>
#include <cmath>

#include "tests/physics/PhysicsFixture.h"

namespace kx::test {
namespace {

class VehicleTest : public PhysicsTest {
 protected:
  // A 1200 kg box on four wheels, facing +z.
  void BuildCar(Vec3 pos, Quat rot = Quat::Identity()) {
    car = Object("car", pos, rot);
    car->SetLayer(Layers::Vehicle);
    // Half of the 0.6 height is the 0.3 that StandsOnItsWheels subtracts to get from the car's
    // centre to its underside.
    car->AddComponent<BoxCollider>()->size = {1.8f, 0.6f, 4.0f};
    body = car->AddComponent<Rigidbody>();
    body->SetMass(1200.0f);
    // The order matters: entries 0 and 1 are the front pair (z = 1.3), 2 and 3 the rear pair.
    // Drive and the names below pick axles by index alone.
    const Vec3 mounts[4] = {
        {-0.85f, -0.3f, 1.3f}, {0.85f, -0.3f, 1.3f}, {-0.85f, -0.3f, -1.3f}, {0.85f, -0.3f, -1.3f}};
    for (int i = 0; i < 4; ++i) {
      GameObject* w = world.CreateGameObject(i < 2 ? "front wheel" : "rear wheel");
      w->transform()->SetParent(car->transform(), false);
      // Set after parenting, so the mount is an offset from the car and follows its rotation on a
      // slope.
      w->transform()->SetLocalPosition(mounts[i]);
      wheels[i] = w->AddComponent<WheelCollider>();
      wheels[i]->radius = 0.35f;
      wheels[i]->suspensionDistance = 0.3f;
    }
  }
  // Overwrites the three inputs on each wheel, so a call replaces the previous one completely and
  // a zero releases that input. The brake acts on four wheels, the motor on the rear two, the
  // steering on the front two.
  void Drive(float motor, float brake, float steer) {
    for (int i = 0; i < 4; ++i) {
      wheels[i]->motorTorque = i >= 2 ? motor : 0.0f;  // rear-wheel drive
      wheels[i]->brakeTorque = brake;
      wheels[i]->steerAngle = i < 2 ? steer : 0.0f;
    }
  }
  float Speed() const { return body->Velocity().Magnitude(); }
  float Heading() const { return car->transform()->EulerAngles().y; }

  // These stay null until BuildCar has run. Drive, Speed and Heading use them unchecked, so a test
  // has to build the car first.
  GameObject* car = nullptr;
  Rigidbody* body = nullptr;
  WheelCollider* wheels[4] = {};
};

TEST_F(VehicleTest, StandsOnItsWheels) {
  // Centred at y = -0.5 and 1 high, the box has its top at y = 0. A resting wheel's centre should
  // therefore sit one radius, 0.35, above zero.
  Box({0, -0.5f, 0}, {200, 1, 200});
  BuildCar({0, 1.0f, 0});
  Simulate(2.0f);
  for (WheelCollider* w : wheels) {
    EXPECT_TRUE(w->isGrounded());
    Vec3 p;
    Quat q;
    w->GetWorldPose(p, q);
    EXPECT_NEAR(p.y, w->radius, 0.03f);  // the wheel touches the ground
  }
  // Held up by the springs, not lying on the box.
  EXPECT_GT(car->transform()->Position().y - 0.3f, 0.2f);
  EXPECT_LT(Speed(), 0.05f);
}

TEST_F(VehicleTest, DrivesForwardBrakesAndStops) {
  Box({0, -0.5f, 0}, {400, 1, 400});
  BuildCar({0, 1.0f, 0});
  // Lets the car drop onto its springs first, so that z0 is taken from a settled car.
  Simulate(1.0f);
  float z0 = car->transform()->Position().z;
  Drive(800.0f, 0.0f, 0.0f);
  Simulate(3.0f);
  EXPECT_GT(car->transform()->Position().z - z0, 5.0f);
  EXPECT_GT(body->Velocity().z, 4.0f);
  EXPECT_NEAR(car->transform()->Position().x, 0.0f, 0.2f);
  EXPECT_GT(wheels[2]->rpm(), 50.0f);
  // The spinning wheel's drawn pose turns with it.
  Vec3 p;
  Quat q1, q2;
  wheels[2]->GetWorldPose(p, q1);
  // One step is enough to see the spin: 50 rpm is 300 degrees per second, or 3 degrees in a
  // hundredth of a second.
  Step();
  wheels[2]->GetWorldPose(p, q2);
  EXPECT_GT(Quat::Angle(q1, q2), 1.0f);

  Drive(0.0f, 3000.0f, 0.0f);
  Simulate(3.0f);
  EXPECT_LT(Speed(), 0.1f);
  EXPECT_NEAR(wheels[0]->rpm(), 0.0f, 2.0f);
}

TEST_F(VehicleTest, SteersToTheRight) {
  Box({0, -0.5f, 0}, {400, 1, 400});
  BuildCar({0, 1.0f, 0});
  Simulate(1.0f);
  Drive(600.0f, 0.0f, 25.0f);
  Simulate(4.0f);
  // Positive steer turns clockwise seen from above: heading grows and the car drifts to +x.
  float heading = Heading();
  // The upper bound matters too, because a slight left turn would read as an angle just under 360,
  // not as a negative one.
  EXPECT_GT(heading, 30.0f);
  EXPECT_LT(heading, 330.0f);
  EXPECT_GT(car->transform()->Position().x, 1.0f);
  // The front wheels' pose shows the steering.
  Vec3 p;
  Quat q;
  wheels[0]->GetWorldPose(p, q);
  // Rolling spins the wheel about its axle and leaves the axle's direction alone, so this vector
  // shows only the steering. Projecting it onto the ground plane takes out tilt before the angle
  // is compared with 25.
  Vec3 axle = q * Vec3::Right();
  Vec3 carRight = car->transform()->Right();
  EXPECT_NEAR(Vec3::Angle(Vec3::ProjectOnPlane(axle, Vec3::Up()), carRight), 25.0f, 3.0f);
}

TEST_F(VehicleTest, RestsOnASlopeWithItsBrakeOn) {
  Box({0, -0.5f, 0}, {200, 1, 200}, Quat::Euler(-8.0f, 0, 0));  // rises towards +z
  BuildCar({0, 1.2f, 0}, Quat::Euler(-8.0f, 0, 0));
  // The brake goes on before the first step, so the car cannot roll off while its springs settle.
  // Car and ground share the same tilt, which lets the four wheels land together.
  Drive(0.0f, 2000.0f, 0.0f);
  Simulate(2.0f);
  Vec3 settled = car->transform()->Position();
  Simulate(3.0f);
  EXPECT_LT(Vec3::Distance(car->transform()->Position(), settled), 0.05f);
  EXPECT_LT(Speed(), 0.05f);
  // Without the brake it rolls back down.
  Drive(0.0f, 0.0f, 0.0f);
  Simulate(3.0f);
  EXPECT_LT(car->transform()->Position().z, settled.z - 1.0f);
}

TEST_F(VehicleTest, ABrakeStrongerThanTheMotorHoldsTheCar) {
  Box({0, -0.5f, 0}, {400, 1, 400});
  BuildCar({0, 1.0f, 0});
  Simulate(1.0f);
  Drive(500.0f, 30000.0f, 0.0f);
  // Gives the brake half a second to take hold before the reference position is read.
  Simulate(0.5f);
  float held = car->transform()->Position().z;
  Simulate(2.0f);
  EXPECT_NEAR(car->transform()->Position().z, held, 0.005f);
  EXPECT_LT(Speed(), 0.02f);
  // Released, the same motor drives it off.
  Drive(500.0f, 0.0f, 0.0f);
  Simulate(1.0f);
  EXPECT_GT(car->transform()->Position().z - held, 0.3f);
}

TEST_F(VehicleTest, APushedCarRollsToAStopWithoutABrake) {
  Box({0, -0.5f, 0}, {400, 1, 400});
  BuildCar({0, 1.0f, 0});
  Simulate(1.0f);
  // Starts the car by velocity alone, with no torque on the wheels. It must keep more than 0.4 of
  // the 0.6 after half a second, yet come to rest within the next four.
  body->SetVelocity({0, 0, 0.6f});
  Simulate(0.5f);
  EXPECT_GT(Speed(), 0.4f);  // it rolls on, not braked
  Simulate(4.0f);
  EXPECT_LT(Speed(), 0.02f);
  EXPECT_GT(car->transform()->Position().z, 0.8f);
}

TEST_F(VehicleTest, SubstepSettingsAreKept) {
  Box({0, -0.5f, 0}, {20, 1, 20});
  BuildCar({0, 1.0f, 0});
  wheels[0]->ConfigureVehicleSubsteps(5.0f, 12, 15);
  EXPECT_EQ(wheels[0]->SubstepSpeedThreshold(), 5.0f);
  EXPECT_EQ(wheels[0]->StepsBelowThreshold(), 12);
  EXPECT_EQ(wheels[0]->StepsAboveThreshold(), 15);
}

TEST_F(VehicleTest, TheFirstWheelsSubstepsHoldForTheWholeCarBySpeed) {
  Box({0, -0.5f, 0}, {400, 1, 400});
  BuildCar({0, 1.0f, 0});
  // The arguments are a speed threshold, the steps below it and the steps above it: 4 sub-steps
  // under a speed of 5, and 1 beyond.
  wheels[0]->ConfigureVehicleSubsteps(5.0f, 4, 1);
  wheels[1]->ConfigureVehicleSubsteps(5.0f, 9, 9);  // not the first wheel: not read
  Simulate(1.0f);
  for (WheelCollider* w : wheels) EXPECT_EQ(w->LastSubsteps(), 4);
  // Sub-steps do not change how a parked car rests.
  EXPECT_LT(Speed(), 0.05f);
  Drive(1500.0f, 0.0f, 0.0f);
  // The step limit keeps a car that fails to accelerate from looping forever; the assertion after
  // it then stops the test.
  for (int i = 0; i < 600 && Speed() < 6.0f; ++i) Step();
  ASSERT_GT(Speed(), 6.0f);
  // This step starts above the threshold, so the sub-step count read next belongs to the fast
  // range.
  Step();
  for (WheelCollider* w : wheels) EXPECT_EQ(w->LastSubsteps(), 1);
  EXPECT_GT(wheels[2]->rpm(), 100.0f);
}

TEST_F(VehicleTest, CornersAtTownSpeedWithoutSlidingOut) {
  Box({0, -0.5f, 0}, {600, 1, 600});
  BuildCar({0, 1.0f, 0});
  Simulate(0.5f);
  Drive(1200.0f, 0.0f, 0.0f);
  for (int i = 0; i < 900 && Speed() < 12.0f; ++i) Step();
  ASSERT_GT(Speed(), 12.0f);
  Drive(300.0f, 0.0f, 20.0f);
  float worstSlip = 0.0f;
  for (int i = 0; i < 120; ++i) {
    Step();
    // The angle between travel and nose, both flattened onto the ground, is the sideways slip. The
    // worst of the 120 steps is kept, so a brief slide counts even if the car recovers.
    Vec3 v = Vec3::ProjectOnPlane(body->Velocity(), Vec3::Up());
    Vec3 f = Vec3::ProjectOnPlane(car->transform()->Forward(), Vec3::Up());
    worstSlip = std::max(worstSlip, Vec3::Angle(v, f));
  }
  // It turned a good deal, and its travel kept close to where it points.
  float heading = Heading();
  EXPECT_GT(heading, 30.0f);
  EXPECT_LT(heading, 300.0f);
  EXPECT_LT(worstSlip, 12.0f);
  EXPECT_NEAR(Vec3::Dot(car->transform()->Up(), Vec3::Up()), 1.0f, 0.05f);  // still on its wheels
}

// Uses the plain physics fixture because no car is wanted. The message is expected as soon as the
// component is added, before a step; the steps afterwards show that simulating such a wheel does
// not crash.
TEST_F(PhysicsTest, WheelWithoutABodySaysSo) {
  GameObject* loose = Object("loose wheel", {0, 1, 0});
  loose->AddComponent<WheelCollider>();
  EXPECT_TRUE(Log::Contains("WheelCollider on 'loose wheel' has no Rigidbody"));
  Step(3);
}

}  // namespace
}  // namespace kx::test
