// The cars and the helicopter in the real town: parked, driven by the player through the use
// request and the shared input, running soldiers and zombies over, and seen by the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/content/Library.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Terrain.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/World.h"
#include "game/ai/enemy/EnemyBehaviour.h"
#include "game/ai/zombie/ZombieBehaviour.h"
#include "game/camera/TPSCamera.h"
#include "game/core/CustomExtensions.h"
#include "game/core/Events.h"
#include "game/core/InputController.h"
#include "game/player/FootstepSounds.h"
#include "game/player/PlayerBehaviour.h"
#include "game/player/PlayerVehicleAbility.h"
#include "game/runtime/Runtime.h"
#include "game/vehicles/Helicopter.h"
#include "game/vehicles/Vehicle.h"
#include "game/vehicles/VehicleHP.h"
#include "game/vehicles/WheelDrive.h"
#include "tests/game/ai/enemy/TownSoldiers.h"

namespace Korvex::test {
namespace {

using kx::Vec3;
using Nimbra::Events;

// Every frame has this fixed length, so a case covers the same simulated time however fast the
// machine is.
constexpr float kDt = 1.0f / 60.0f;

// One town for every case: loading it is the dear part. Each case puts back what it moves.
class VehicleTown : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    kx::Log::SetEcho(false);
    // The error count checked by the parked cars case starts from here, so errors logged while the
    // town loads are included.
    kx::Log::Clear();
    InputController::Reset();
    rt = new Runtime();
    std::string error;
    ASSERT_TRUE(rt->StartScene("ShooterTown", error)) << error;
    RemoveTheTownsSoldiers(rt->World());
    // Two and a half seconds for the cars to settle on their wheels before the first case looks at
    // them.
    Steps(150);
  }
  static void TearDownTestSuite() {
    delete rt;
    rt = nullptr;
    InputController::Reset();
  }
  void SetUp() override {
    ASSERT_NE(rt, nullptr);
    player = PlayerBehaviour::GetInstance();
    ASSERT_NE(player, nullptr);
    player->hp = 1e9f;
    ability = player->GetComponent<PlayerVehicleAbility>();
    ASSERT_NE(ability, nullptr);
    InputController::Reset();
  }
  // Runs after a failed assertion too, so it lets go of keys a case may have left down and gets
  // the player out of the car. Without this the next case would start with the throttle on or in a
  // driver's seat.
  void TearDown() override {
    for (kx::KeyCode k : {kx::KeyCode::W, kx::KeyCode::D, kx::KeyCode::Space}) Key(k, false);
    InputController::Reset();
    // The same request gets in and out, so it is sent only while driving; on foot it could put the
    // player into a car.
    if (ability && ability->IsDriving()) Events::UseVehicleRequested.Call();
    Steps(5);
  }

  static void Steps(int frames) {
    for (int i = 0; i < frames; ++i) rt->Step(kDt);
  }
  // The half rounds to the nearest frame: 0.5 s gives 30 frames, even if the division lands
  // slightly below 30.
  static void Seconds(float s) { Steps(static_cast<int>(s / kDt + 0.5f)); }
  // Null when there is no object of that name or it carries no Vehicle.
  static Vehicle* Car(const std::string& name) {
    kx::GameObject* go = rt->World().Find(name);
    return go ? go->GetComponent<Vehicle>() : nullptr;
  }
  // Pressed or released from the next frame on, as the desktop input reads the keyboard.
  static void Key(kx::KeyCode key, bool down) {
    // Stamped with the coming frame, which the step then runs, so the key has taken effect when
    // this returns. A pressed key stays down until it is fed as released.
    rt->Input().Feed(kx::InputEvent::Key(rt->Input().Frame() + 1, key, down));
    Steps(1);
  }
  static kx::Transform* Rig() { return rt->World().Find("Camera Rig")->transform(); }
  static TPSCamera* Camera() { return rt->World().Find("Camera Rig")->GetComponent<TPSCamera>(); }

  // Stands the player beside the car's left door, turned to it, so the crosshair rests on it.
  void WalkUpTo(Vehicle* car) {
    kx::Transform* c = car->transform();
    // 1.6 to the left of the car's centre. The height is set apart from this, near street level,
    // whatever height the car has.
    Vec3 side = c->Position() - c->Right() * 1.6f;
    player->transform()->SetPosition({side.x, 0.05f, side.z});
    Vec3 to = c->Position() - side;
    // Yaw measured from +z towards +x. For a car facing +z, the way to it is (1.6, 0, 0), which
    // gives 90 degrees.
    float yaw = std::atan2(to.x, to.z) * kx::Mathf::Rad2Deg;
    Rig()->SetEulerAngles({0, yaw, 0});
    // Level with the door: the view may have been kicked up by earlier shots.
    auto* tps = rt->World().Find("Camera Rig")->GetComponent<TPSCamera>();
    // The pitch is held both in the camera state and on the pivot, so both get the same 8 degrees
    // and agree when the next frame runs.
    tps->PlayerState()->pivotCurrentLocalRotation = {8.0f, 0.0f, 0.0f};
    tps->pivot->SetLocalRotation(kx::Quat::Euler(8.0f, 0.0f, 0.0f));
    player->transform()->SetEulerAngles({0, yaw, 0});
    // A few frames for the camera and the car detection to work from the new pose.
    Steps(3);
  }
  // A failed assertion here leaves only this helper, not the case that called it; the case goes on
  // with the failure recorded.
  void GetIn(Vehicle* car) {
    WalkUpTo(car);
    ASSERT_TRUE(ability->IsCarDetected()) << "the car under the crosshair is offered";
    Events::UseVehicleRequested.Call();
    ASSERT_TRUE(ability->IsDriving());
    ASSERT_EQ(ability->CurrentVehicle(), car);
  }
  // Null if the template cannot be loaded, so callers assert on the result before using it.
  EnemyBehaviour* Soldier(Vec3 at) {
    kx::GameObject* t = rt->Scenes().Library().Template("templates/Soldier.json");
    return t ? kx::Instantiate(t, at, kx::Quat::Identity())->GetComponent<EnemyBehaviour>() : nullptr;
  }
  ZombieBehaviour* Zombie(Vec3 at) {
    kx::GameObject* t = rt->Scenes().Library().Template("templates/Zombie.json");
    return t ? kx::Instantiate(t, at, kx::Quat::Identity())->GetComponent<ZombieBehaviour>() : nullptr;
  }

  static inline Runtime* rt = nullptr;
  // Fetched afresh for each case in SetUp, while the town itself is shared.
  PlayerBehaviour* player = nullptr;
  PlayerVehicleAbility* ability = nullptr;
};

TEST_F(VehicleTown, BothCarsStandParkedOnFourVisibleWheels) {
  for (const char* name : {"Saloon", "PickUp"}) {
    SCOPED_TRACE(name);
    Vehicle* car = Car(name);
    ASSERT_NE(car, nullptr);
    const auto& wheels = car->GetWheelDrive()->Wheels();
    ASSERT_EQ(wheels.size(), 4u);
    for (kx::WheelCollider* w : wheels) {
      EXPECT_TRUE(w->isGrounded());
      // The first child is the wheel that is seen; it must follow the simulated pose of the
      // collider to within a thousandth of a unit.
      ASSERT_GT(w->transform()->ChildCount(), 0);
      Vec3 p;
      kx::Quat q;
      w->GetWorldPose(p, q);
      EXPECT_LT(Vec3::Distance(w->transform()->GetChild(0)->Position(), p), 1e-3f);
    }
    EXPECT_LT(car->GetComponent<kx::Rigidbody>()->Velocity().Magnitude(), 0.05f);
    EXPECT_FALSE(car->IsPlayerIn());
  }
  EXPECT_EQ(kx::Log::ErrorCount(), 0u);
}

TEST_F(VehicleTown, ThePlayerDrivesTheSaloonDownTheStreetWithTheCameraBehindAndGetsOut) {
  Vehicle* car = Car("Saloon");
  Vec3 parked = car->transform()->Position();
  kx::Quat parkedTurn = car->transform()->Rotation();
  GetIn(car);
  EXPECT_TRUE(player->IsDrivingVehicle());
  EXPECT_FALSE(rt->World().Find("Player")->transform()->Find("Hips")->gameObject()->activeSelf());
  EXPECT_EQ(Camera()->CurrentState(), Camera()->VehicleState());
  Key(kx::KeyCode::W, true);
  Seconds(2.0f);
  Vec3 moved = car->transform()->Position() - parked;
  // Measured along the car's own forward direction, so sliding sideways or rolling back does not
  // count as driving.
  EXPECT_GT(Vec3::Dot(moved, car->transform()->Forward()), 5.0f);
  EXPECT_LT(Vec3::Distance(player->transform()->Position(), car->playerSit->Position()), 0.05f);
  // Turning right at speed, it corners and keeps its wheels down.
  Key(kx::KeyCode::D, true);
  float before = car->transform()->EulerAngles().y;
  Seconds(1.0f);
  Key(kx::KeyCode::D, false);
  // The yaw can pass through 360: from 350 to 10 the plain difference is -340, while the real turn
  // is 20.
  float turned = std::fabs(CustomExtensions::WrapAngle(car->transform()->EulerAngles().y - before));
  EXPECT_GT(turned, 15.0f);
  // The car may lean by about 18 degrees at most, the angle whose cosine is 0.95.
  EXPECT_GT(Vec3::Dot(car->transform()->Up(), Vec3::Up()), 0.95f);
  Key(kx::KeyCode::W, false);
  // The throttle is released first, so the hand brake does not work against the motor.
  Key(kx::KeyCode::Space, true);
  Seconds(2.0f);
  Key(kx::KeyCode::Space, false);
  // The camera sits behind the car, its fixed distance from the orbit centre.
  Seconds(2.0f);
  kx::Transform* lens = Camera()->cameraContainer.Get();
  EXPECT_NEAR(Vec3::Distance(lens->Position(), car->transform()->Position()), 8.0f, 0.5f);
  // Distance alone would also accept a camera in front or at the side; of the 8 units, more than 6
  // must lie behind the car.
  EXPECT_LT(Vec3::Dot(lens->Position() - car->transform()->Position(), car->transform()->Forward()), -6.0f);
  Events::UseVehicleRequested.Call();
  EXPECT_FALSE(ability->IsDriving());
  EXPECT_EQ(Camera()->CurrentState(), Camera()->PlayerState());
  // Time for the player to come to the ground and for the parking brake to hold the car.
  Seconds(1.0f);
  EXPECT_TRUE(player->IsGrounded());
  EXPECT_LT(car->GetComponent<kx::Rigidbody>()->Velocity().Magnitude(), 0.05f);
  // Back where it was parked, for the other cases.
  car->GetComponent<kx::Rigidbody>()->SetVelocity(Vec3::Zero());
  // The town is shared, so the pose is restored and the car gets half a second to settle on its
  // wheels again.
  car->transform()->SetPosition(parked);
  car->transform()->SetRotation(parkedTurn);
  Seconds(0.5f);
}

TEST_F(VehicleTown, TheParkingBrakeHoldsTheCarOnTheHill) {
  Vehicle* car = Car("PickUp");
  auto* body = car->GetComponent<kx::Rigidbody>();
  kx::Terrain* hill = rt->World().Find("Hill")->GetComponent<kx::Terrain>();
  ASSERT_NE(hill, nullptr);
  // The steepest place along the hill's middle line, nose uphill.
  Vec3 o = hill->Position(), size = hill->Size();
  Vec3 best;
  float steepest = 0.0f, x = o.x + size.x * 0.5f;
  // Samples one unit apart, staying 4 units from both ends so that the points on either side of
  // each sample are still on the hill.
  for (float z = o.z + 4; z < o.z + size.z - 4; z += 1.0f) {
    // Rise over run across two units: heights of 3 and 2 on either side give a slope of 0.5. The
    // sign is dropped because the direction is found separately below.
    float slope = std::fabs(hill->SampleHeight({x, 0, z + 1}) - hill->SampleHeight({x, 0, z - 1})) / 2.0f;
    if (slope > steepest) {
      steepest = slope;
      best = {x, o.y + hill->SampleHeight({x, 0, z}), z};
    }
  }
  ASSERT_GT(steepest, 0.1f) << "the hill has a slope";
  // Yaw 0 looks along +z, so the car is turned round when the hill rises the other way.
  float up = hill->SampleHeight({x, 0, best.z + 1}) > hill->SampleHeight({x, 0, best.z - 1}) ? 0.0f : 180.0f;
  // A negative pitch lifts the nose; a slope of 0.5 gives about -26.6 degrees.
  float pitch = -std::atan(steepest) * kx::Mathf::Rad2Deg;
  car->transform()->SetPosition(best + Vec3(0, 1.2f, 0));
  // The yaw stands on the left, so the pitch acts about the car's own side axis and the nose goes
  // up whichever way the car faces.
  car->transform()->SetRotation(kx::Quat::Euler(0, up, 0) * kx::Quat::Euler(pitch, 0, 0));
  body->SetVelocity(Vec3::Zero());
  // The parking brake is put on by getting out, so the car is entered and left at once; a car that
  // was never entered has no brake.
  car->PlayerGetIn();
  car->PlayerGetOut();
  // The drop and the give of the springs are over before the reference position is taken; only
  // creep after that counts, at most 0.05 in 3 s.
  Seconds(2.0f);
  Vec3 settled = car->transform()->Position();
  Seconds(3.0f);
  EXPECT_LT(Vec3::Distance(car->transform()->Position(), settled), 0.05f);
  EXPECT_LT(body->Velocity().Magnitude(), 0.05f);
}

TEST_F(VehicleTown, ADrivenCarRunsASoldierAndAZombieOverAndAPushedOneDoesNot) {
  Vehicle* car = Car("Saloon");
  Vec3 parked = car->transform()->Position();
  kx::Quat parkedTurn = car->transform()->Rotation();
  auto* body = car->GetComponent<kx::Rigidbody>();
  Vec3 ahead = car->transform()->Forward();
  // Nobody drives: the car rolls into a soldier, who lives.
  EnemyBehaviour* bystander = Soldier(parked + ahead * 6.0f - Vec3(0, 0.85f, 0));
  ASSERT_NE(bystander, nullptr);
  Steps(2);
  // The speed is set on the body directly, so the car moves without a driver, which is what sets
  // this half apart from the next.
  body->SetVelocity(ahead * 6.0f);
  Seconds(1.5f);
  EXPECT_TRUE(bystander->IsAlive());
  // Removed so that he does not stand in the way of the driven run.
  rt->World().Destroy(bystander->gameObject());
  car->transform()->SetPosition(parked);
  car->transform()->SetRotation(parkedTurn);
  body->SetVelocity(Vec3::Zero());
  Steps(30);
  // Driven, it kills what it runs into.
  EnemyBehaviour* soldier = Soldier(parked + ahead * 12.0f - Vec3(0, 0.85f, 0));
  // Ten units beyond the soldier and slightly to the right, so one straight run along the street
  // meets them one after the other.
  ZombieBehaviour* zombie =
      Zombie(parked + ahead * 22.0f + car->transform()->Right() * 0.6f - Vec3(0, 0.85f, 0));
  ASSERT_NE(soldier, nullptr);
  ASSERT_NE(zombie, nullptr);
  GetIn(car);
  Key(kx::KeyCode::W, true);
  bool soldierDied = false, zombieDied = false;
  // Up to 5 s of driving, ending as soon as both are dead. The flags only ever turn true, so a
  // death seen in one frame is kept.
  for (int i = 0; i < 300 && !(soldierDied && zombieDied); ++i) {
    Steps(1);
    soldierDied |= !soldier->IsAlive();
    zombieDied |= !zombie->IsAlive();
  }
  EXPECT_TRUE(soldierDied);
  EXPECT_TRUE(zombieDied);
  Key(kx::KeyCode::W, false);
  Events::UseVehicleRequested.Call();
  Seconds(1.0f);
  car->transform()->SetPosition(parked);
  car->transform()->SetRotation(parkedTurn);
  body->SetVelocity(Vec3::Zero());
  Seconds(0.5f);
}

TEST_F(VehicleTown, TheHelicopterLoopsOverTheTownThroughItsFourCheckpoints) {
  Helicopter* heli = rt->World().Find("Helicopter")->GetComponent<Helicopter>();
  ASSERT_NE(heli, nullptr);
  ASSERT_EQ(heli->points.size(), 4u);
  // The helicopter has been flying since the town started and its index counts on, so only the
  // change from here can be checked.
  int legs = heli->nextPointIndex;
  Seconds(11.5f);  // one leg of 9 s and its 2 s turn
  EXPECT_EQ(heli->nextPointIndex, legs + 1);
  EXPECT_GT(heli->transform()->Position().y, 20.0f);
  kx::Transform* rotor = heli->rotor.Get();
  ASSERT_NE(rotor, nullptr);
  kx::Quat r0 = rotor->LocalRotation();
  Steps(5);
  // 20 degrees in five frames asks for at least 240 degrees a second.
  EXPECT_GT(kx::Quat::Angle(r0, rotor->LocalRotation()), 20.0f);
}

// The town's own surfaces with their footstep record: asphalt, pavement, the dirt ground and the
// grassy hill, metal and wood.
TEST_F(VehicleTown, FootstepsSoundByTheTownSurfaceUnderTheFoot) {
  auto* steps = player->GetComponent<FootstepSounds>();
  ASSERT_NE(steps, nullptr);
  kx::AudioSource* source = steps->audioSource.Get();
  ASSERT_NE(source, nullptr);
  kx::Terrain* hill = rt->World().Find("Hill")->GetComponent<kx::Terrain>();
  Vec3 onHill{0, 0, 60};
  // The sampled height is relative to the terrain, so the terrain's own height is added to get a
  // place in the world.
  onHill.y = hill->Position().y + hill->SampleHeight(onHill);
  struct Case {
    const char* surface;
    Vec3 feet;
    // Several names are separated by spaces.
    const char* clips;  // the clips that kind may pick
  };
  const Case cases[] = {
      {"asphalt", {-2, 0.02f, -30}, "footstep_concrete"},
      {"pavement", {6.5f, 0.15f, -30}, "footstep_concrete"},
      {"dirt ground", {0, 0.0f, -56}, "footstep_grass footstep_dirt"},
      {"hill", onHill, "footstep_grass footstep_dirt"},
      {"shed roof", {10, 1.72f, -26}, "footstep_metal"},
      {"crate", {-8.5f, 2.55f, -12}, "footstep_wood"},
  };
  Vec3 home = player->transform()->Position();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.surface);
    Steps(12);  // past the shortest time between two steps
    // Cleared before each surface, so the checks below cannot pass on the sound left by the one
    // before.
    source->Stop();
    source->clip = nullptr;
    player->transform()->SetPosition(c.feet + Vec3(0, 0.02f, 0));
    steps->PlayFootstepSound();
    ASSERT_TRUE(source->isPlaying());
    ASSERT_NE(source->clip, nullptr);
    // The played clip's name is searched for in the list, so either name passes where a surface
    // allows two.
    EXPECT_NE(std::string(c.clips).find(source->clip->Name()), std::string::npos) << source->clip->Name();
  }
  player->transform()->SetPosition(home);
  Steps(30);
}

// Last of the cases: it leaves a wreck in the street.
TEST_F(VehicleTown, ABlastWrecksThePickUpOnceWithItsFlashAndBangAndTheWreckIsNotOffered) {
  Vehicle* car = Car("PickUp");
  auto* hp = car->GetComponent<VehicleHP>();
  ASSERT_NE(hp, nullptr);
  ASSERT_NE(hp->explosionParticle.Get(), nullptr);
  ASSERT_NE(hp->explosionSound.Get(), nullptr);
  hp->Explode();
  // Frames for the particle system to emit, since the count is checked as well as the playing
  // state.
  Steps(2);
  EXPECT_TRUE(hp->WasExplode());
  EXPECT_TRUE(hp->explosionParticle->isPlaying());
  EXPECT_GT(hp->explosionParticle->particleCount(), 0);
  EXPECT_TRUE(hp->explosionSound->isPlaying());
  for (kx::WheelCollider* w : car->GetWheelDrive()->Wheels()) EXPECT_EQ(w->brakeTorque, 30000.0f);
  // The same approach that GetIn makes before it expects a car to be offered.
  WalkUpTo(car);
  EXPECT_FALSE(ability->IsCarDetected());
  // With no car detected the request must leave the player on foot.
  Events::UseVehicleRequested.Call();
  EXPECT_FALSE(ability->IsDriving());
}

}  // namespace
}  // namespace Korvex::test
