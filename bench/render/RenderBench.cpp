// Frames of a lit level-sized scene with a full-screen UI, drawn through the offscreen driver on
// two cores of Mesa's software rasteriser.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/support/SoftwareGl.h"
#include "engine/core/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"

namespace kx {
namespace {

// The world keeps a raw pointer to `render` once BuildScene has added it, and `render` is given
// the address of `ui`. Members are destroyed in reverse order, so the renderer goes before the
// world, and the benchmarks take it out of the world by hand first. `atlas` owns the texture that
// the glyph quads name by raw pointer.
struct Scene {
  World world;
  RenderSystem render;
  UIDrawList ui;
  TexturePtr atlas;
};

// Fills the world, then the overlay, and hooks the renderer up last. `s` must stay where it is
// afterwards, because addresses of its members have been handed out.
void BuildScene(Scene& s, int primitives, bool shadows) {
  World& w = s.world;
  GameObject* cam = w.CreateGameObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform()->SetPosition({0, 12, -30});
  cam->transform()->LookAt(Vec3{0, 0, 20});
  cam->AddComponent<Camera>();
  GameObject* sun = w.CreateGameObject("Sun");
  sun->transform()->SetEulerAngles({50, 30, 0});
  sun->AddComponent<Light>()->shadows = shadows ? LightShadows::Hard : LightShadows::None;
  for (int i = 0; i < 4; ++i) {
    GameObject* lamp = w.CreateGameObject("Lamp");
    // The four lamps stand at x = -22, -7, 8 and 23; with a range of 12 neighbouring pools of
    // light overlap.
    lamp->transform()->SetPosition({static_cast<float>(i) * 15.0f - 22.0f, 3, 10});
    auto* l = lamp->AddComponent<Light>();
    l->type = LightType::Point;
    l->range = 12.0f;
    l->color = Color(1.0f, 0.8f, 0.5f);
  }
  GameObject* ground = CreatePrimitive(w, PrimitiveType::Plane, "Ground");
  ground->transform()->SetLocalScale({12, 1, 12});
  const PrimitiveType kinds[] = {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Cylinder,
                                 PrimitiveType::Capsule};
  for (int i = 0; i < primitives; ++i) {
    GameObject* g = CreatePrimitive(w, kinds[i % 4]);
    // Rows of fifty, 2 units apart both ways: i = 0 lands at (-50, -20) and i = 1999 at (48, 58).
    // At a scale of 0.8, neighbours keep a gap.
    float x = static_cast<float>(i % 50) * 2.0f - 50.0f, z = static_cast<float>(i / 50) * 2.0f - 20.0f;
    g->transform()->SetPosition({x, 0.5f, z});
    g->transform()->SetLocalScale(Vec3::One() * 0.8f);
    // Seven reds, five greens and four shapes share no common factor, so a pairing of shape and
    // colour comes back only after 140 objects.
    g->GetComponent<MeshRenderer>()->material->color =
        Color(0.3f + 0.1f * static_cast<float>(i % 7), 0.3f + 0.1f * static_cast<float>(i % 5), 0.5f);
  }
  // A HUD-like overlay: a full-screen tint, panels, and a few hundred glyph-sized quads.
  s.atlas = std::make_shared<Texture>(256, 256, "Atlas");
  const Vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  auto quad = [&](float x, float y, float qw, float qh, Color c, const Texture* t, bool alpha) {
    const Vec2 corners[4] = {{x, y}, {x, y + qh}, {x + qw, y + qh}, {x + qw, y}};
    s.ui.AddQuad(corners, uv, c, t, alpha);
  };
  quad(0, 0, 1280, 720, Color(0, 0, 0, 0.15f), nullptr, false);
  for (int i = 0; i < 8; ++i)
    quad(20.0f + i * 150.0f, 20, 140, 80, Color(0.1f, 0.1f, 0.1f, 0.7f), nullptr, false);
  // Five rows of 80 glyphs. The last, i = 399, sits at (1205, 672) and ends at y = 688, still
  // inside the 720-pixel height.
  for (int i = 0; i < 400; ++i)
    quad(static_cast<float>(i % 80) * 15.0f + 20.0f, 600.0f + static_cast<float>(i / 80) * 18.0f, 12, 16,
         Color::White(), s.atlas.get(), true);
  s.render.SetOverlay(&s.ui);
  w.AddSubsystem(&s.render);
}

void BM_LitSceneWithUi(benchmark::State& state) {
  Log::SetEcho(false);
  // This has to come before Window::Create, since the driver and Mesa read these environment
  // variables when they start up.
  kxbench::PinnedCores cores = kxbench::PinToTwoSoftwareCores();
  WindowOptions o;
  o.width = 1280;
  o.height = 720;
  // With vertical sync on, the loop would measure the display's refresh interval instead of the
  // drawing.
  o.vSyncCount = 0;
  std::string error;
  auto window = Window::Create(o, error);
  if (!window) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  Scene s;
  if (std::string e = s.render.AttachWindow(*window); !e.empty()) {
    state.SkipWithError(e.c_str());
    return;
  }
  BuildScene(s, static_cast<int>(state.range(0)), state.range(1) != 0);
  // These steps are untimed, so the first frames' one-off costs stay out of the result.
  for (int i = 0; i < 3; ++i) s.world.Step(1.0f / 60.0f);  // uploads
  for (auto _ : state) {
    s.world.Step(1.0f / 60.0f);
    // Wait for the frame, so the time is the drawing and not just the queueing.
    s.render.WaitForFrame();
  }
  // kIsRate divides the iteration count by the measured time, which UseRealTime makes wall time,
  // so this is frames per second.
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["drawCalls"] = s.render.Stats().drawCalls;
  state.counters["instances"] = s.render.Stats().instances;
  state.counters["cores"] = cores.count;
  state.SetLabel(cores.Describe());
  // The renderer leaves the world before its window is detached, and before Scene's destructor
  // ends it; otherwise the world would still list a dead subsystem.
  s.world.RemoveSubsystem(&s.render);
  s.render.DetachWindow();
}
// The arguments are the primitive count and whether the sun casts shadows. {0, 0} gives the cost
// of the ground, lights and UI alone, to set against the other two.
BENCHMARK(BM_LitSceneWithUi)
    ->Args({0, 0})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The scene scan and particle simulation alone, as --headless runs pay them.
void BM_HeadlessFrame(benchmark::State& state) {
  Log::SetEcho(false);
  Scene s;
  BuildScene(s, 2000, false);
  // At 50 particles a second living 2 seconds, each system levels off near 100 particles, about
  // 2000 in total, after some 120 steps.
  for (int i = 0; i < 20; ++i) {
    auto* ps = s.world.CreateGameObject("Sparks")->AddComponent<ParticleSystem>();
    ps->emission.rateOverTime = 50.0f;
    ps->main.startLifetime = 2.0f;
  }
  // No window is attached here, so the step runs without a surface to draw to.
  for (auto _ : state) s.world.Step(1.0f / 60.0f);
  s.world.RemoveSubsystem(&s.render);
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kx
