// One frame of the town, headless, from input to the end of the frame, with the player walking;
// and the physics step of the same world alone, to show its share.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/player/PlayerBehaviour.h"
#include "game/runtime/Runtime.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void StartWalking(Korvex::Runtime& rt) {
  std::string error;
  if (!rt.StartScene("ShooterTown", error)) throw std::runtime_error(error);
  rt.Input().Feed(kx::InputEvent::Key(rt.Input().Frame() + 1, kx::KeyCode::W, true));
  for (int i = 0; i < 60; ++i) rt.Step(kFrame);  // settle: the player is on the ground and walking
}

void BM_ShooterTownFrame(benchmark::State& state) {
  kx::Log::SetEcho(false);
  Korvex::Runtime rt;
  StartWalking(rt);
  for (auto _ : state) rt.Step(kFrame);
  state.counters["objects"] = static_cast<double>(rt.World().ObjectCount());
}
BENCHMARK(BM_ShooterTownFrame)->Unit(benchmark::kMicrosecond);

// The same frame with the player standing on the hill's slope, so that the ground check and the
// camera's probe meet the terrain every frame.
void BM_ShooterTownFrameOnTheHill(benchmark::State& state) {
  kx::Log::SetEcho(false);
  Korvex::Runtime rt;
  std::string error;
  if (!rt.StartScene("ShooterTown", error)) throw std::runtime_error(error);
  auto* player = Korvex::PlayerBehaviour::GetInstance();
  if (!player) throw std::runtime_error("the town has no player");
  player->transform()->SetPosition({1, 2.5f, 68});
  for (int i = 0; i < 60; ++i) rt.Step(kFrame);  // settle on the slope
  if (!player->IsGrounded()) state.SkipWithError("the player is not standing on the hill");
  for (auto _ : state) rt.Step(kFrame);
  state.counters["height"] = static_cast<double>(player->transform()->Position().y);
}
BENCHMARK(BM_ShooterTownFrameOnTheHill)->Unit(benchmark::kMicrosecond);

void BM_ShooterTownPhysicsStep(benchmark::State& state) {
  kx::Log::SetEcho(false);
  Korvex::Runtime rt;
  StartWalking(rt);
  float step = rt.World().time().fixedDeltaTime;
  // A frame at 60 Hz runs 0.83 fixed steps of 0.02 s on average; this is one step.
  for (auto _ : state) rt.Physics().FixedStep(rt.World(), step);
}
BENCHMARK(BM_ShooterTownPhysicsStep)->Unit(benchmark::kMicrosecond);

// Loading the largest level of the build list with every game type and engine service present.
void BM_LoadShooterTown(benchmark::State& state) {
  kx::Log::SetEcho(false);
  Korvex::Runtime rt;
  std::string error;
  for (auto _ : state) {
    if (!rt.StartScene("ShooterTown", error)) state.SkipWithError(error.c_str());
  }
  state.counters["objects"] = static_cast<double>(rt.World().ObjectCount());
}
BENCHMARK(BM_LoadShooterTown)->Unit(benchmark::kMillisecond);

}  // namespace
