#pragma once
// The registry of data assets that load themselves at start-up, one per concrete type. The game
// ships none, so it stays empty.
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Nimbra::Scriptable {

class AutoLoadableScriptable {
 public:
  virtual ~AutoLoadableScriptable() = default;
};

class ScriptableManager {
 public:
  ScriptableManager() = delete;

  // Start-up: registers each asset under its concrete type; a second asset of a type is an error.
  static void Initialize(std::vector<std::unique_ptr<AutoLoadableScriptable>> assets = {});

  // None when no asset of that type was loaded.
  template <class T>
  static T* GetScriptableObject() {
    auto it = Map().find(std::type_index(typeid(T)));
    return it == Map().end() ? nullptr : static_cast<T*>(it->second.get());
  }
  static size_t Count() { return Map().size(); }

 private:
  static std::unordered_map<std::type_index, std::unique_ptr<AutoLoadableScriptable>>& Map();
};

}  // namespace Nimbra::Scriptable
