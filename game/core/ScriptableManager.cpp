/*
 * Fills a static map from concrete type to data asset, taking ownership of each asset it keeps;
 * every Initialize starts by emptying the map, which destroys the assets held before.
 */
#include "game/core/ScriptableManager.h"

#include <string>

#include "engine/core/Log.h"

namespace Nimbra::Scriptable {

std::unordered_map<std::type_index, std::unique_ptr<AutoLoadableScriptable>>& ScriptableManager::Map() {
  static std::unordered_map<std::type_index, std::unique_ptr<AutoLoadableScriptable>> map;
  return map;
}

void ScriptableManager::Initialize(std::vector<std::unique_ptr<AutoLoadableScriptable>> assets) {
  auto& map = Map();
  map.clear();
  for (auto& asset : assets) {
    if (!asset) continue;
    const auto& held = *asset;
    std::type_index type(typeid(held));
    // Checked before the move, so a duplicate stays in the argument vector and is destroyed along
    // with it.
    if (map.count(type)) {
      kx::Log::Error(std::string("ScriptableManager: a second data asset of type ") + type.name() +
                     " was found; the first one is kept");
      continue;
    }
    map.emplace(type, std::move(asset));
  }
}

}  // namespace Nimbra::Scriptable
