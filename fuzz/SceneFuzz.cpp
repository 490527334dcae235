// Fuzzes the scene and template reader as the content check drives it: parse, build every object,
// bind references and validate, without waking anything; then throws the objects away.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Library.h"
#include "engine/content/Registry.h"
#include "engine/content/SceneBuilder.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "game/runtime/Runtime.h"

namespace {
struct Harness {
  Harness() {
    kx::Log::SetEcho(false);
    Korvex::RegisterAllTypes(registry);
    loader = std::make_unique<kx::SceneLoader>(world, registry, KX_CONTENT_DIR);
  }
  kx::content::Registry registry;
  kx::World world;
  std::unique_ptr<kx::SceneLoader> loader;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness h;
  std::string text(reinterpret_cast<const char*>(data), size);
  for (auto kind : {kx::content::SceneBuilder::Kind::Scene, kx::content::SceneBuilder::Kind::Template}) {
    kx::content::SceneBuilder b(h.loader->Library(), "fuzz/Input.json", kind);
    if (b.ParseText(text)) {
      b.Build(SIZE_MAX);
      b.Finish();
    }
    std::vector<kx::GameObject*> staged = b.Roots();
    for (auto it = staged.rbegin(); it != staged.rend(); ++it) h.world.DestroyImmediate(*it);
  }
  // The frame loop would drop the emptied slots; this world never runs a frame.
  h.world.UnloadSceneObjects();
  h.loader->Library().TakeValidationReport();
  kx::Log::Clear();
  return 0;
}
