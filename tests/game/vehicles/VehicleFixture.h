/*
 * Builds the cars, boxes and sounds that the vehicle tests share, and leaves the parts of the
 * latest car in protected members for the tests to read and change. MakeCar holds waking back
 * until every component has its references, then releases it. It adds no ground, so a test that
 * needs some calls Floor itself.
 */
#pragma once
// A small headless world with physics and tweens, a floor, and a car built from parts: a box body
// on wheels at chosen places along it, with an engine sound and a blast effect.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "game/vehicles/Vehicle.h"
#include "game/vehicles/VehicleCollisionReceivers.h"
#include "game/vehicles/VehicleHP.h"
#include "game/vehicles/WheelDrive.h"
#include "tests/game/camera/CameraFixture.h"

namespace Korvex::test {

using kx::GameObject;
using kx::Vec3;

// The camera tests' world (events, input, tweens, physics) with the vehicles' collision receivers
// cleared as well.
class VehicleWorld : public CameraWorld {
 protected:
  void SetUp() override {
    // The receivers are static and a test may store a lambda there that refers to its own locals,
    // so they are cleared on both sides of each test.
    VehicleCollisionReceivers::Reset();
    CameraWorld::SetUp();
  }
  void TearDown() override {
    CameraWorld::TearDown();
    VehicleCollisionReceivers::Reset();
  }

  // A collider alone, with no rigidbody; a test that wants it to be moved by physics adds one.
  GameObject* Box(Vec3 center, Vec3 size, kx::Quat rotation = kx::Quat::Identity(),
                  const char* name = "Box") {
    GameObject* go = Create(name);
    go->transform()->SetPosition(center);
    go->transform()->SetRotation(rotation);
    go->AddComponent<kx::BoxCollider>()->size = size;
    return go;
  }
  // The centre is half the height below zero, so the top face lies at y = 0.
  void Floor() { Box({0, -0.5f, 0}, {300, 1, 300}, kx::Quat::Identity(), "Floor"); }

  static kx::AudioClipPtr Clip(const char* name) {
    return kx::AudioClip::Create(name, std::vector<float>(4800, 0.1f));
  }
  // It does not play on waking, so a sound heard in a test was started by the code under test or
  // by the test itself.
  kx::AudioSource* Sound(GameObject* on, const char* name, bool loop) {
    GameObject* go = Create(name);
    go->transform()->SetParent(on->transform(), false);
    auto* s = go->AddComponent<kx::AudioSource>();
    s->playOnAwake = false;
    s->loop = loop;
    s->clip = Clip(name);
    return s;
  }

  // A 1200 kg car facing +z; one wheel per entry of `wheelZ`, alternating left and right.
  GameObject* MakeCar(Vec3 at, std::initializer_list<float> wheelZ = {1.3f, 1.3f, -1.3f, -1.3f},
                      DriveType drive = DriveType::RearWheelDrive, kx::Quat rotation = kx::Quat::Identity()) {
    world->HoldAwake();
    car = Create("Car");
    car->transform()->SetPosition(at);
    car->transform()->SetRotation(rotation);
    car->AddComponent<kx::BoxCollider>()->size = {1.8f, 0.6f, 4.0f};
    body = car->AddComponent<kx::Rigidbody>();
    body->SetMass(1200.0f);
    wheels.clear();
    int i = 0;
    for (float z : wheelZ) {
      GameObject* w = Create("Wheel");
      w->transform()->SetParent(car->transform(), false);
      // Even entries go left and odd ones right. With the default list, wheels 0 and 1 are front
      // left and right, 2 and 3 rear left and right, and the tests index them in that order.
      w->transform()->SetLocalPosition({i++ % 2 ? 0.85f : -0.85f, -0.3f, z});
      auto* wc = w->AddComponent<kx::WheelCollider>();
      wc->radius = 0.35f;
      wheels.push_back(wc);
    }
    seat = Create("Seat")->transform();
    seat->SetParent(car->transform(), false);
    seat->SetLocalPosition({-0.4f, 0.2f, 0.2f});
    stand = Create("Stand")->transform();
    stand->SetParent(car->transform(), false);
    // Clear of the body, which reaches only 0.9 to the side; the yaw of -90 turns the stand away
    // from the car.
    stand->SetLocalPosition({-2.0f, -0.5f, 0.2f});
    stand->SetLocalEulerAngles({0, -90, 0});
    drive_ = car->AddComponent<WheelDrive>();
    drive_->driveType = drive;
    vehicle = car->AddComponent<Vehicle>();
    vehicle->playerSit = seat;
    vehicle->playerStand = stand;
    vehicle->idleSound = Sound(car, "engine", true);
    hp = car->AddComponent<VehicleHP>();
    hp->explosionSound = Sound(car, "blast", false);
    GameObject* fx = Create("Blast");
    fx->transform()->SetParent(car->transform(), false);
    hp->explosionParticle = fx->AddComponent<kx::ParticleSystem>();
    hp->explosionParticle->main.playOnAwake = false;
    hp->explosionParticle->main.loop = false;
    world->ReleaseAwake();
    return car;
  }

  // Null until MakeCar runs, and replaced by each later call. These only point into the world and
  // are not deleted here.
  GameObject* car = nullptr;
  kx::Rigidbody* body = nullptr;
  std::vector<kx::WheelCollider*> wheels;
  kx::Transform* seat = nullptr;
  kx::Transform* stand = nullptr;
  WheelDrive* drive_ = nullptr;
  Vehicle* vehicle = nullptr;
  VehicleHP* hp = nullptr;
};

}  // namespace Korvex::test
