// The HUD's per-frame work in the town: thirty soldiers' floating bars tested against the walls
// between them and the camera (argument 1: every bar at once; 0: one frame of their turns).
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/content/Library.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "game/runtime/Runtime.h"
#include "game/ui/hud/WorldCanvasOcclusion.h"

namespace {

constexpr int kSoldiers = 30;

void BM_ThirtyFloatingBarsTestedForWalls(benchmark::State& state) {
  kx::Log::SetEcho(false);
  Korvex::Runtime rt;
  std::string error;
  if (!rt.StartScene("ShooterTown", error)) throw std::runtime_error(error);
  for (const char* name : {"Soldiers", "Enemy Generator"})
    if (kx::GameObject* g = rt.World().Find(name)) rt.World().DestroyImmediate(g);
  kx::GameObject* tmpl = rt.Scenes().Library().Template("templates/Soldier.json");
  // Spread over the streets and behind the buildings, so some bars are in view and some are not.
  for (int i = 0; i < kSoldiers; ++i) {
    kx::Vec3 at{-36.0f + 2.4f * static_cast<float>(i), 0.05f, (i % 3 - 1) * 18.0f};
    kx::Instantiate(tmpl, at, kx::Quat::Identity());
  }
  rt.Step(1.0f / 60.0f);
  std::vector<Korvex::UI::WorldCanvasOcclusion*> bars =
      rt.World().FindObjectsOfType<Korvex::UI::WorldCanvasOcclusion>();
  if (bars.size() < kSoldiers) throw std::runtime_error("the soldiers' bars are missing");
  // One test of every bar, and one frame as the bars take their turns.
  bool everyBar = state.range(0) == 1;
  kx::TimeState& time = rt.World().time();
  for (auto _ : state) {
    ++time.frameCount;
    for (Korvex::UI::WorldCanvasOcclusion* b : bars) everyBar ? b->Check() : b->LateUpdate();
  }
  int hidden = 0;
  for (auto* b : bars) hidden += b->IsOccluded();
  state.counters["bars"] = static_cast<double>(bars.size());
  state.counters["hidden"] = hidden;
}
BENCHMARK(BM_ThirtyFloatingBarsTestedForWalls)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
