// The camera's per-frame update on foot, with look input and the wall probe near buildings.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "game/camera/TPSCamera.h"
#include "game/core/InputController.h"

namespace Korvex {
namespace {

// Times the camera's late update alone, with the wall probe either in the open or blocked. The rig
// builds a small world of box colliders, a player and a pivot, container and lens chain, then
// steps it once. The timed loop moves the player, sets the shared static look input and calls
// LateUpdate directly, so no other world work is measured.
struct Rig {
  // Declared before the world so that it is destroyed after it.
  kx::PhysicsWorld physics;
  kx::World world;
  TPSCamera* camera = nullptr;
  kx::Transform* player = nullptr;

  explicit Rig(bool wallBehind) {
    kx::Log::SetEcho(false);
    physics.Attach(world);
    for (int i = 0; i < 200; ++i) {
      kx::GameObject* box = world.CreateGameObject("Box");
      // Ten rows of twenty: i = 25 gives x = -30, z = 16.
      box->transform()->SetPosition(
          {static_cast<float>(i % 20) * 6.0f - 60.0f, 2.0f, static_cast<float>(i / 20) * 6.0f + 10.0f});
      box->AddComponent<kx::BoxCollider>()->size = {3, 4, 3};
    }
    if (wallBehind) {
      kx::GameObject* wall = world.CreateGameObject("Wall");
      // The wall lies between the pivot (z from 0 to 1) and the lens's rest place 3 m behind it.
      wall->transform()->SetPosition({0, 1.6f, -1.5f});
      wall->AddComponent<kx::BoxCollider>()->size = {10, 10, 0.2f};
    }
    player = world.CreateGameObject("Player")->transform();
    // Awake calls wait until the camera's references are assigned below.
    world.HoldAwake();
    kx::GameObject* rig = world.CreateGameObject("Rig");
    kx::Transform* pivot = world.CreateGameObject("Pivot")->transform();
    pivot->SetParent(rig->transform(), false);
    pivot->SetLocalPosition({0, 1.6f, 0});
    kx::Transform* container = world.CreateGameObject("Container")->transform();
    container->SetParent(pivot, false);
    container->SetLocalPosition({0.5f, 0, -3});
    kx::Transform* lens = world.CreateGameObject("Lens")->transform();
    lens->SetParent(container, false);
    lens->gameObject()->AddComponent<kx::Camera>();
    camera = rig->AddComponent<TPSCamera>();
    camera->target = player;
    camera->pivot = pivot;
    camera->cameraContainer = container;
    camera->cameraTransform = lens;
    world.ReleaseAwake();
    world.Step(1.0f / 60.0f);
    // The timed loop never steps the world, so this value stays in force.
    world.time().deltaTime = 1.0f / 60.0f;
  }
};

void CameraUpdate(benchmark::State& state, bool wallBehind) {
  Rig rig(wallBehind);
  // Behind a wall the lens must stay in its shadow, so the view only turns in the open.
  InputController::HorizontalRotation = wallBehind ? 0.0f : 0.7f;
  float t = 0.0f;
  for (auto _ : state) {
    t += 0.01f;
    // The sign flips about every 100 updates, as t passes a whole number.
    InputController::VerticalRotation = (static_cast<int>(t) % 2) ? 0.5f : -0.5f;
    rig.player->SetPosition({0, 0, std::fmod(t, 1.0f)});
    rig.camera->LateUpdate();
  }
  // The input is static and would otherwise carry over into the next benchmark.
  InputController::Reset();
}

void BM_CameraUpdateOpen(benchmark::State& state) { CameraUpdate(state, false); }
void BM_CameraUpdateWallBehind(benchmark::State& state) { CameraUpdate(state, true); }
BENCHMARK(BM_CameraUpdateOpen)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_CameraUpdateWallBehind)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace Korvex
