#pragma once
// A headless world with the test types registered and a scene loader over the fixture folder.
#include <memory>
#include <string>

#include "engine/content/SceneManager.h"
#include "tests/content/TestTypes.h"
#include "tests/support/TestWorld.h"

namespace kx::test {

class ContentTest : public TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    CallLog::Calls().clear();
    RegisterTestTypes(registry);
    registry.Install();
    loader = std::make_unique<SceneLoader>(*world, registry, KX_CONTENT_FIXTURES);
  }
  void TearDown() override {
    loader.reset();
    TestWorld::TearDown();
  }

  content::LoadResult LoadText(const std::string& text, const std::string& file = "scenes/Inline.json") {
    return loader->Library().LoadAdditiveFromText(text, file);
  }
  // The one component of type T on the object at a root-relative path ("Player/Gun").
  template <class T>
  T* At(const std::string& path) const {
    size_t slash = path.find('/');
    GameObject* root = nullptr;
    for (GameObject* g : world->Roots())
      if (g->Name() == path.substr(0, slash) && g->activeSelf()) root = g;
    if (!root) return nullptr;
    if (slash == std::string::npos) return root->GetComponent<T>();
    Transform* t = root->transform()->Find(path.substr(slash + 1));
    return t ? t->gameObject()->template GetComponent<T>() : nullptr;
  }
  GameObject* Object(const std::string& path) const {
    Transform* t = At<Transform>(path);
    return t ? t->gameObject() : nullptr;
  }

  content::Registry registry;
  std::unique_ptr<SceneLoader> loader;
};

}  // namespace kx::test
