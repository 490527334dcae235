#pragma once
// The physics benchmarks' common ground: a physics world attached to a scene world stepping at a
// fixed 50 Hz, with a 200 x 200 m floor whose top is at y = 0.
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace kx::bench {

struct FlatGround {
  static constexpr float kStep = 0.02f;

  PhysicsWorld physics;
  World world;

  FlatGround() {
    Log::SetEcho(false);
    physics.Attach(world);
    world.time().fixedDeltaTime = kStep;
    GameObject* floor = world.CreateGameObject("floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {200, 1, 200};
  }
};

}  // namespace kx::bench
