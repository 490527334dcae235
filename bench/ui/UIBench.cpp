/*
 * Measures three costs of the UI on the CPU: building the draw list, finding what lies under a
 * point, and laying out a line of marked-up text. The first two share a scene whose size is the
 * benchmark's argument, a number of panels, so the results at 10 and 100 show how the cost grows.
 * Text layout needs no scene and works on a font directly.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UISystem.h"

namespace {

// A HUD-sized scene: a canvas with panels of images and labels.
struct Scene {
  kx::World world;
  kx::UISystem ui;
  // The UI system is attached before any object exists. Each panel brings four images and one
  // label, so 100 panels make 400 images and 100 texts.
  explicit Scene(int panels) {
    kx::Log::SetEcho(false);
    ui.Attach(world);
    kx::GameObject* canvas = world.CreateGameObject("Canvas", true);
    canvas->AddComponent<kx::Canvas>();
    for (int p = 0; p < panels; ++p) {
      kx::GameObject* panel = world.CreateGameObject("Panel", true);
      panel->transform()->SetParent(canvas->transform(), false);
      // Ten panels to a row, 120 by 60 units apart: panel 0 is at (-600, -300) and panel 99 at
      // (480, 240).
      panel->rectTransform()->SetAnchoredPosition(
          {static_cast<float>(p % 10) * 120 - 600, static_cast<float>(p / 10) * 60 - 300});
      panel->rectTransform()->sizeDelta = {110, 50};
      panel->AddComponent<kx::Image>();
      for (int i = 0; i < 3; ++i) {
        kx::GameObject* icon = world.CreateGameObject("Icon", true);
        icon->transform()->SetParent(panel->transform(), false);
        icon->rectTransform()->sizeDelta = {16, 16};
        icon->AddComponent<kx::Image>();
      }
      kx::GameObject* label = world.CreateGameObject("Label", true);
      label->transform()->SetParent(panel->transform(), false);
      auto* text = label->AddComponent<kx::Text>();
      text->text = "Ammo " + std::to_string(p * 7);
    }
  }
  // The body runs before the members are destroyed, so the UI lets go of the world while both
  // still exist.
  ~Scene() { ui.Detach(); }
};

void BM_BuildDrawList(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(scene.ui.BuildDrawList().vertices.data());
  // DrawList() gives the list of the last build, and a quad has four vertices.
  state.counters["quads"] = static_cast<double>(scene.ui.DrawList().vertices.size() / 4);
}
BENCHMARK(BM_BuildDrawList)->Arg(10)->Arg(100);

void BM_RaycastAll(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  // Kept outside the loop so its storage can be reused between iterations.
  std::vector<kx::RaycastResult> hits;
  for (auto _ : state) {
    scene.ui.RaycastAll({650, 370}, hits);
    benchmark::DoNotOptimize(hits.data());
  }
}
BENCHMARK(BM_RaycastAll)->Arg(10)->Arg(100);

void BM_LayoutText(benchmark::State& state) {
  auto font = kx::Font::Load(kx::UISystem::kDefaultFontPath);
  kx::FontSet fonts{font.get(), nullptr};
  kx::TextStyle style;
  style.fontSize = 18;
  kx::TextLayout layout;
  // The colour tags make the markup part of the measured work.
  const std::string text = "Press <color=#ffcc00>E</color> to pick up the rifle and its two spare magazines";
  for (auto _ : state) {
    kx::LayoutText(fonts, text, style, {0, 0, 300, 100}, 1.0f, layout);
    benchmark::DoNotOptimize(layout.quads.data());
  }
}
BENCHMARK(BM_LayoutText);

}  // namespace
