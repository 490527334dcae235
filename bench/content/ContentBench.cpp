// Loading the largest scene of the build list with the game's types, and copying a soldier-sized template.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/content/RegisterEngine.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "game/runtime/Runtime.h"

namespace {

using namespace kx;

std::string LargestScene(SceneLoader& loader) {
  std::string best;
  uintmax_t bestSize = 0;
  for (int i = 0; i < loader.SceneCount(); ++i) {
    std::string name = loader.SceneNameOf(i);
    auto size = std::filesystem::file_size(loader.Library().FullPath(loader.SceneFile({name, i})));
    if (size > bestSize) {
      bestSize = size;
      best = name;
    }
  }
  return best;
}

// Errors logged since `from`: a scene whose components do not load is no measure of loading it.
size_t ErrorsSince(size_t from, std::string& first) {
  size_t n = 0;
  const auto& entries = Log::Entries();
  for (size_t i = from; i < entries.size(); ++i)
    if (entries[i].level == LogLevel::Error || entries[i].level == LogLevel::Exception) {
      if (n++ == 0) first = entries[i].message;
    }
  return n;
}

// The largest scene with every engine and game type registered, as the game loads it. Arg 0: a
// fresh loader each time, templates read from disk; arg 1: loaded again by the same loader, whose
// templates are kept between loads as the game's are.
void BM_LoadLargestScene(benchmark::State& state) {
  Log::SetEcho(false);
  content::Registry registry;
  Korvex::RegisterAllTypes(registry);
  registry.Install();
  World world;
  bool fresh = state.range(0) == 0;
  auto loader = std::make_unique<SceneLoader>(world, registry, KX_CONTENT_DIR);
  std::string scene = LargestScene(*loader);
  size_t logged = Log::Entries().size();
  if (!loader->LoadSceneNow(scene)) {
    state.SkipWithError(("the scene does not load: " + scene).c_str());
    return;
  }
  std::string first;
  if (size_t errors = ErrorsSince(logged, first); errors > 0) {
    state.SkipWithError(
        (scene + ": " + std::to_string(errors) + " errors while loading, first: " + first).c_str());
    return;
  }
  for (auto _ : state) {
    if (fresh) {
      state.PauseTiming();
      loader = std::make_unique<SceneLoader>(world, registry, KX_CONTENT_DIR);
      state.ResumeTiming();
    }
    if (!loader->LoadSceneNow(scene)) {
      state.SkipWithError("a later load failed");
      break;
    }
  }
  state.SetLabel(scene + ", " + std::to_string(world.ObjectCount()) + " objects" +
                 (fresh ? ", templates read each time" : ", templates kept"));
}
BENCHMARK(BM_LoadLargestScene)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Times reading `text`, a level of `state.range(0)` objects, into a world of the engine's types;
// each load is cleared away untimed before the next.
void TimeLoadingFromText(benchmark::State& state, const std::string& text, const std::string& file) {
  Log::SetEcho(false);
  content::Registry registry;
  content::RegisterEngineTypes(registry);
  registry.Install();
  World world;
  SceneLoader loader(world, registry, KX_CONTENT_DIR);
  for (auto _ : state) {
    auto r = loader.Library().LoadAdditiveFromText(text, file);
    state.PauseTiming();
    for (GameObject* g : r.roots) world.DestroyImmediate(g);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A level of `n` crates, each with a renderer and a collider, read from text.
void BM_LoadGeneratedLevel(benchmark::State& state) {
  std::string text = R"({"objects": [)";
  for (int i = 0; i < state.range(0); ++i)
    text +=
        std::string(i ? "," : "") + R"({"name": "Crate", "position": [)" + std::to_string(i) +
        R"(, 0, 0], "components": [{"type": "MeshRenderer", "fields": {"mesh": "Cube"}}, {"type": "BoxCollider"}]})";
  text += "]}";
  TimeLoadingFromText(state, text, "bench/Level.json");
}
BENCHMARK(BM_LoadGeneratedLevel)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// `n` bare root objects: the load grows in step with the count (was with its square).
void BM_LoadManyRoots(benchmark::State& state) {
  std::string text = R"({"objects": [)";
  for (int i = 0; i < state.range(0); ++i) text += std::string(i ? "," : "") + R"({"name": "R"})";
  text += "]}";
  TimeLoadingFromText(state, text, "bench/Roots.json");
}
BENCHMARK(BM_LoadManyRoots)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Twenty objects, ten components, with references inside the tree.
const char* kSoldier = R"({"objects": [{"name": "Soldier", "active": false,
  "components": [{"type": "CapsuleCollider", "fields": {"height": 1.8}}, {"type": "Rigidbody", "fields": {"mass": 70}},
                 {"type": "AudioSource", "fields": {"clip": "gunshot", "playOnAwake": false}}],
  "children": [
    {"name": "Hips", "children": [
      {"name": "Spine", "children": [
        {"name": "Chest", "components": [{"type": "MeshRenderer", "fields": {"mesh": "Cube"}}], "children": [
          {"name": "Neck", "children": [{"name": "Head", "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "fields": {"mesh": "Sphere"}}], "children": [{"name": "Hat"}]}]},
          {"name": "ArmL", "children": [{"name": "HandL"}]},
          {"name": "ArmR", "children": [{"name": "HandR", "children": [
            {"name": "Gun", "components": [{"type": "MeshRenderer", "fields": {"mesh": "Cube"}}], "children": [{"name": "Muzzle"}]}]}]}]}]},
      {"name": "LegL", "children": [{"name": "FootL"}]},
      {"name": "LegR", "children": [{"name": "FootR"}]}]},
    {"name": "HealthBar", "components": [{"type": "MeshRenderer", "fields": {"mesh": "Quad"}}]},
    {"name": "Eye", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]},
    {"name": "Marker", "components": [{"type": "MeshRenderer", "fields": {"mesh": "Quad"}}]}]}]})";

void BM_CopySoldierTemplate(benchmark::State& state) {
  Log::SetEcho(false);
  content::Registry registry;
  content::RegisterEngineTypes(registry);
  registry.Install();
  World world;
  SceneLoader loader(world, registry, KX_CONTENT_DIR);
  content::LoadResult r = loader.Library().LoadAdditiveFromText(kSoldier, "bench/Soldier.json");
  if (!r.ok || !r.errors.empty() || r.roots.empty()) {
    state.SkipWithError("the soldier template did not load");
    return;
  }
  GameObject* soldier = r.roots[0];
  world.DontDestroyOnLoad(soldier);
  std::vector<GameObject*> copies;
  copies.reserve(1000);
  size_t objects = 0, components = 0;
  for (auto _ : state) {
    GameObject* c = Instantiate(soldier);
    copies.push_back(c);
    if (copies.size() == 1000) {
      state.PauseTiming();
      for (GameObject* g : copies) world.DestroyImmediate(g);
      copies.clear();
      state.ResumeTiming();
    }
  }
  std::vector<Component*> all;
  soldier->GetComponentsInChildren<Component>(all, true);
  for (Component* c : all) (dynamic_cast<Transform*>(c) ? objects : components)++;
  state.SetLabel(std::to_string(objects) + " objects, " + std::to_string(components) + " components");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopySoldierTemplate)->Unit(benchmark::kMicrosecond)->Iterations(1000)->Repetitions(5);

}  // namespace
