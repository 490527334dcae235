// "ShooterTown" drawn at 1280x720 on two cores of software GL, beside a minimal reference scene
// (200 lit cubes, one draw each) drawn by the same program in the same run, frame for frame: the
// ratio of the reference's frame time to the town's is the figure to compare across machines.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <stdexcept>
#include <string>

#include "bench/support/SoftwareGl.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Window.h"
#include "engine/render/ReferenceScene.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "game/runtime/Runtime.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The processor time of the whole process (the rasteriser's threads included), in seconds. Frames
// here are drawn to the end before the next starts, so its difference over a frame is that frame's
// work alone, whatever else the machine is running; wall time also counts waiting for the cores.
double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_ShooterTownVsReference(benchmark::State& state) {
  kx::Log::SetEcho(false);
  kxbench::PinnedCores cores = kxbench::PinToTwoSoftwareCores();
  kx::WindowOptions o;
  o.width = 1280;
  o.height = 720;
  o.vSyncCount = 0;
  std::string error;
  auto window = kx::Window::Create(o, error);
  if (!window) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  Korvex::Runtime rt;
  if (std::string e = rt.Render().AttachWindow(*window); !e.empty()) {
    state.SkipWithError(e.c_str());
    return;
  }
  rt.Render().swapBuffers = false;
  kx::RenderScaleSettings scale;
  scale.scale = static_cast<float>(state.range(0)) / 100.0f;
  rt.Render().Scale().Configure(scale);
  rt.SetScreenSize(window->Width(), window->Height());
  kx::ReferenceScene reference;
  if (std::string e = reference.Init(*window); !e.empty()) {
    state.SkipWithError(e.c_str());
    return;
  }
  if (!rt.StartScene("ShooterTown", error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // The player walks up the street and back, so the camera and the shadowed area move as in play.
  auto& input = rt.Input();
  int frame = 0;
  auto walk = [&] {
    int phase = frame % 240;
    if (phase == 0) input.Feed(kx::InputEvent::Key(input.Frame() + 1, kx::KeyCode::W, true));
    if (phase == 120) {
      input.Feed(kx::InputEvent::Key(input.Frame() + 1, kx::KeyCode::W, false));
      input.Feed(kx::InputEvent::Key(input.Frame() + 1, kx::KeyCode::S, true));
    }
    if (phase == 239) input.Feed(kx::InputEvent::Key(input.Frame() + 1, kx::KeyCode::S, false));
    ++frame;
  };
  for (int i = 0; i < 30; ++i) {  // settle, and let every upload happen
    walk();
    rt.Step(kFrame);
    rt.Render().WaitForFrame();
    reference.DrawAndWait();
  }
  double town = 0.0, ref = 0.0, townCpu = 0.0, refCpu = 0.0;
  int shadowRedraws = 0;
  for (auto _ : state) {
    walk();
    auto t0 = Clock::now();
    double c0 = ProcessSeconds();
    rt.Step(kFrame);
    rt.Render().WaitForFrame();
    auto t1 = Clock::now();
    double c1 = ProcessSeconds();
    shadowRedraws += rt.Render().Stats().shadowRedraws;
    reference.DrawAndWait();
    auto t2 = Clock::now();
    double c2 = ProcessSeconds();
    town += Seconds(t0, t1);
    ref += Seconds(t1, t2);
    townCpu += c1 - c0;
    refCpu += c2 - c1;
    state.SetIterationTime(Seconds(t0, t1));
  }
  double n = static_cast<double>(state.iterations());
  if (n > 0 && town > 0.0) {
    state.counters["town_ms"] = town / n * 1e3;
    state.counters["reference_ms"] = ref / n * 1e3;
    state.counters["ratio"] = ref / town;
  }
  // The same frames' processor time: steadier than wall time on a shared machine.
  if (n > 0 && townCpu > 0.0) {
    state.counters["town_cpu_ms"] = townCpu / n * 1e3;
    state.counters["reference_cpu_ms"] = refCpu / n * 1e3;
    state.counters["cpu_ratio"] = refCpu / townCpu;
  }
  state.counters["cores"] = cores.count;
  state.counters["drawCalls"] = rt.Render().Stats().drawCalls;
  state.counters["shadowRedraws"] = shadowRedraws;
  state.counters["triangles"] = rt.Render().Stats().triangles;
  state.SetLabel(cores.Describe() + ", " + window->Description());
  rt.Render().DetachWindow();
}
// The argument is the render scale in percent.
BENCHMARK(BM_ShooterTownVsReference)
    ->Arg(100)
    ->Arg(75)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(3.0);

}  // namespace
