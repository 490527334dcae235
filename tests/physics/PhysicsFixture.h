#pragma once
// A headless world with physics at a 0.02 s fixed step, and builders for the usual shapes.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace kx::test {

inline constexpr float kStep = 0.02f;

// Counts every contact and trigger call it receives.
struct Recorder : Component {
  int collisionEnter = 0, collisionExit = 0, triggerEnter = 0, triggerExit = 0, enter2D = 0;
  std::vector<Collider*> triggerOthers;
  Collision lastCollision;
  Collision2D last2D;
  std::function<void(Collider*)> onTriggerEnter;
  int* calls = nullptr;  // outlives the recorder, for checks after it is destroyed
  void Count() {
    if (calls) ++*calls;
  }
  void OnCollisionEnter(const Collision& c) override {
    Count();
    ++collisionEnter;
    lastCollision = c;
  }
  void OnCollisionExit(const Collision&) override {
    Count();
    ++collisionExit;
  }
  void OnTriggerEnter(Collider* other) override {
    Count();
    ++triggerEnter;
    triggerOthers.push_back(other);
    if (onTriggerEnter) onTriggerEnter(other);
  }
  void OnTriggerExit(Collider*) override {
    Count();
    ++triggerExit;
  }
  void OnCollisionEnter2D(const Collision2D& c) override {
    Count();
    ++enter2D;
    last2D = c;
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() {
    Log::SetEcho(false);
    Log::Clear();
    physics.Attach(world);
    world.time().fixedDeltaTime = kStep;
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step(kStep);
  }
  void Simulate(float seconds) { Step(static_cast<int>(seconds / kStep + 0.5f)); }

  GameObject* Object(const char* name, Vec3 pos, Quat rot = Quat::Identity()) {
    GameObject* go = world.CreateGameObject(name);
    go->transform()->SetPosition(pos);
    go->transform()->SetRotation(rot);
    return go;
  }
  BoxCollider* Box(Vec3 pos, Vec3 size, Quat rot = Quat::Identity(), int layer = Layers::Default) {
    GameObject* go = Object("box", pos, rot);
    go->SetLayer(layer);
    auto* b = go->AddComponent<BoxCollider>();
    b->size = size;
    return b;
  }
  // A 40 x 1 x 40 floor whose top is at y = 0.
  BoxCollider* Floor() { return Box({0, -0.5f, 0}, {40, 1, 40}); }
  Rigidbody* DynamicBox(Vec3 pos, Vec3 size = {1, 1, 1}, float mass = 1.0f) {
    BoxCollider* b = Box(pos, size);
    auto* rb = b->gameObject()->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    return rb;
  }
  Rigidbody* Ball(Vec3 pos, float radius = 0.5f) {
    GameObject* go = Object("ball", pos);
    go->AddComponent<SphereCollider>()->radius = radius;
    return go->AddComponent<Rigidbody>();
  }

  PhysicsWorld physics;  // declared first so it outlives the world
  World world;
};

}  // namespace kx::test
