// Cars and the helicopter in the town: one whole frame with three cars driven in circles and the
// helicopter flying its loop, beside the same frame with no vehicles at all; the difference is
// what the vehicles cost. And the physics step alone, with and without them.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "engine/content/Library.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"
#include "game/runtime/Runtime.h"
#include "game/vehicles/Vehicle.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void StartTown(Korvex::Runtime& rt, bool vehicles) {
  kx::Log::SetEcho(false);
  std::string error;
  if (!rt.StartScene("ShooterTown", error)) throw std::runtime_error(error);
  // The soldiers would shoot the player and their waves come and go: they are measured elsewhere.
  for (const char* name : {"Soldiers", "Enemy Generator"})
    if (kx::GameObject* g = rt.World().Find(name)) rt.World().DestroyImmediate(g);
  if (!vehicles) {
    rt.World().DestroyImmediate(rt.World().Find("Vehicles"));
  } else {
    kx::GameObject* saloon = rt.Scenes().Library().Template("templates/Saloon.json");
    kx::Instantiate(saloon, {-3, 0.9f, 30}, kx::Quat::Identity());
    for (Korvex::Vehicle* v : rt.World().FindObjectsOfType<Korvex::Vehicle>()) v->PlayerGetIn();
  }
  // Throttle and full right: the driven cars go round in circles.
  rt.Input().Feed(kx::InputEvent::Key(rt.Input().Frame() + 1, kx::KeyCode::W, true));
  rt.Input().Feed(kx::InputEvent::Key(rt.Input().Frame() + 1, kx::KeyCode::D, true));
  for (int i = 0; i < 120; ++i) rt.Step(kFrame);
}

void BM_TownFrameThreeDrivenCarsAndTheHelicopter(benchmark::State& state) {
  Korvex::Runtime rt;
  StartTown(rt, true);
  for (auto _ : state) rt.Step(kFrame);
  state.counters["cars"] = static_cast<double>(rt.World().FindObjectsOfType<Korvex::Vehicle>().size());
}
BENCHMARK(BM_TownFrameThreeDrivenCarsAndTheHelicopter)->Unit(benchmark::kMicrosecond);

void BM_TownFrameWithoutVehicles(benchmark::State& state) {
  Korvex::Runtime rt;
  StartTown(rt, false);
  for (auto _ : state) rt.Step(kFrame);
}
BENCHMARK(BM_TownFrameWithoutVehicles)->Unit(benchmark::kMicrosecond);

void BM_TownPhysicsStepThreeDrivenCars(benchmark::State& state) {
  Korvex::Runtime rt;
  StartTown(rt, true);
  float step = rt.World().time().fixedDeltaTime;
  for (auto _ : state) rt.Physics().FixedStep(rt.World(), step);
}
BENCHMARK(BM_TownPhysicsStepThreeDrivenCars)->Unit(benchmark::kMicrosecond);

void BM_TownPhysicsStepWithoutVehicles(benchmark::State& state) {
  Korvex::Runtime rt;
  StartTown(rt, false);
  float step = rt.World().time().fixedDeltaTime;
  for (auto _ : state) rt.Physics().FixedStep(rt.World(), step);
}
BENCHMARK(BM_TownPhysicsStepWithoutVehicles)->Unit(benchmark::kMicrosecond);

}  // namespace
