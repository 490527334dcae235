/*
 * Makes Animator usable from content data by registering its update mode, its fields and a check
 * for animator graph files. A controller given as a path string is resolved to a full path, looked
 * up in a cache that lives until the program ends, and loaded on a miss. Copying an Animator
 * searches that same cache for the controller to share.
 */
#include <map>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/content/RegisterEngine.h"
#include "engine/content/ValueKinds.h"

namespace kx::content {

namespace {
// Controllers are read once per file and shared by every animator that names them.
std::map<std::string, std::shared_ptr<AnimatorController>>& Cache() {
  static std::map<std::string, std::shared_ptr<AnimatorController>> cache;
  return cache;
}
std::shared_ptr<AnimatorController> LoadController(const std::string& fullPath, std::string& error) {
  auto& cache = Cache();
  // A hit skips the disk, so a file edited after its first load keeps serving the old graph.
  if (auto it = cache.find(fullPath); it != cache.end()) return it->second;
  auto c = AnimatorController::Load(fullPath, error);
  // Failures aren't stored, so the next request for the path tries the file again.
  if (c) cache[fullPath] = c;
  return c;
}
}  // namespace

void RegisterAnimationTypes(Registry& r) {
  r.Enum<AnimatorUpdateMode>("AnimatorUpdateMode", {{"Normal", AnimatorUpdateMode::Normal},
                                                    {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}});
  FieldDesc controller;
  controller.name = "controller";
  controller.kind = r.Kind<std::string>();
  controller.read = [](void* obj, const Json& j, ReadContext& ctx) {
    // obj must have been made from a Component*, because a void pointer can only be cast back to
    // the type it came from.
    auto* a = dynamic_cast<Animator*>(static_cast<Component*>(obj));
    if (!a) return;
    if (j.is_null()) {
      a->SetController(nullptr);
      return;
    }
    if (!j.is_string()) {
      ctx.Error(j, "expected an animator graph file path, got " + detail::JsonTypeName(j));
      return;
    }
    std::string error;
    auto c = LoadController(ctx.FullPath(j.get<std::string>()), error);
    // On failure the animator keeps the controller it already had.
    if (!c) {
      ctx.Error(j, "animator graph \"" + j.get<std::string>() + "\" could not be loaded: " + error);
      return;
    }
    a->SetController(c);
  };
  controller.write = [](void*) -> Json { return nullptr; };
  controller.copy = [](void* dst, const void* src) {
    auto* d = dynamic_cast<Animator*>(static_cast<Component*>(dst));
    auto* s = dynamic_cast<const Animator*>(static_cast<const Component*>(src));
    if (!d || !s) return;
    // Content controllers are shared; find the owner of the one the original uses.
    for (auto& [path, c] : Cache())
      if (c.get() == s->controller()) {
        // Passing the cache's shared_ptr joins the existing ownership; a new shared_ptr built from
        // the raw pointer would delete the graph twice.
        d->SetController(c);
        return;
      }
  };
  r.Component<Animator>("Animator")
      .Field("applyRootMotion", &Animator::applyRootMotion)
      .Field("speed", &Animator::speed)
      .Field("updateMode", &Animator::updateMode)
      .Custom(std::move(controller));
  r.AddContentChecker("animators",
                      [](const std::string& file, const Json& json, std::vector<ContentError>& out) {
                        std::string error;
                        // Only success or failure matters here: the parsed graph is dropped and
                        // never enters the cache.
                        if (!AnimatorController::FromJson(json, error))
                          out.push_back({file, 0, 0, "", "", "", error});
                      });
}

}  // namespace kx::content
