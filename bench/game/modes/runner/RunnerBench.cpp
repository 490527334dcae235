// One frame of the hardest night runner level, headless, with obstacles flying and the runner never
// hit, at a steady speed; and loading that level.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "game/modes/runner/GameControl.h"
#include "game/modes/runner/RunnerControl.h"
#include "game/runtime/Runtime.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void StartEndlessRun(Korvex::Runtime& rt) {
  std::string error;
  if (!rt.StartScene("NightHard", error)) throw std::runtime_error(error);
  rt.Step(kFrame);
  for (GameControl* gc : rt.World().FindObjectsOfType<GameControl>()) gc->timeToBoost = 1e9f;
  for (RunnerControl* r : rt.World().FindObjectsOfType<RunnerControl>()) r->hitTag = "Nothing Hits";
  for (int i = 0; i < 240; ++i) rt.Step(kFrame);  // the scenery is placed and obstacles are on their way
}

void BM_RunnerLevelFrame(benchmark::State& state) {
  kx::Log::SetEcho(false);
  Korvex::Runtime rt;
  StartEndlessRun(rt);
  for (auto _ : state) rt.Step(kFrame);
  state.counters["objects"] = static_cast<double>(rt.World().ObjectCount());
}
BENCHMARK(BM_RunnerLevelFrame)->Unit(benchmark::kMicrosecond);

void BM_LoadRunnerLevel(benchmark::State& state) {
  kx::Log::SetEcho(false);
  Korvex::Runtime rt;
  std::string error;
  for (auto _ : state) {
    if (!rt.StartScene("NightHard", error)) state.SkipWithError(error.c_str());
  }
  state.counters["objects"] = static_cast<double>(rt.World().ObjectCount());
}
BENCHMARK(BM_LoadRunnerLevel)->Unit(benchmark::kMillisecond);

}  // namespace
