#pragma once
// The real game with a fresh settings store, started in one of the menu scenes, with helpers to
// find its components, press its buttons and run frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/Registry.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/World.h"
#include "game/core/Events.h"
#include "game/runtime/Runtime.h"
#include "game/ui/menu/GameManager.h"

void KxTestEnvironmentAnchor();

namespace Korvex::test {

class MenuSceneFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    KxTestEnvironmentAnchor();  // settings go to the build's test folder, never the player's
    kx::Log::SetEcho(false);
    kx::Log::Clear();
    kx::Prefs::DeleteAll();
    Nimbra::Events::ResetAllForTests();
    GameManager::ResetForTests();
    rt = std::make_unique<Runtime>();
  }
  void TearDown() override {
    rt.reset();
    kx::Prefs::DeleteAll();
  }

  void Start(const std::string& scene) {
    std::string error;
    ASSERT_TRUE(rt->StartScene(scene, error)) << error;
    Step();
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) rt->Step(kFrame);
  }
  // Frames until the scene is `name`, at most `maxFrames`.
  bool RunUntilScene(const std::string& name, int maxFrames = 600) {
    for (int i = 0; i < maxFrames; ++i) {
      if (kx::SceneManager::GetActiveScene().name == name) return true;
      Step();
    }
    return kx::SceneManager::GetActiveScene().name == name;
  }
  // A left click at a pixel counted from the top-left, as the window reports it.
  void ClickAt(float x, float yFromTop) {
    int64_t f = rt->Input().Frame() + 1;
    kx::Vec2 p{x, 720.0f - yFromTop};
    rt->Input().Feed(kx::InputEvent::MouseMove(f, p, {0, 0}));
    rt->Input().Feed(kx::InputEvent::MouseButton(f + 1, 0, true));
    rt->Input().Feed(kx::InputEvent::MouseButton(f + 2, 0, false));
    Step(3);
  }
  kx::GameObject* Object(const std::string& path) const {
    size_t slash = path.find('/');
    kx::GameObject* root = rt->World().Find(path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    kx::Transform* t = root->transform()->Find(path.substr(slash + 1));
    return t ? t->gameObject() : nullptr;
  }
  template <class T>
  T* Get(const std::string& path) const {
    kx::GameObject* go = Object(path);
    return go ? go->GetComponent<T>() : nullptr;
  }
  // Calls a content operation the way a bound button does.
  void Press(const std::string& path, const std::string& type, const std::string& operation) {
    kx::GameObject* go = Object(path);
    ASSERT_NE(go, nullptr) << path;
    const kx::content::TypeDesc* desc = rt->Registry().Find(type);
    ASSERT_NE(desc, nullptr) << type;
    for (auto& c : go->Components())
      for (const kx::content::TypeDesc* d = rt->Registry().Of(c.get()); d; d = rt->Registry().Base(*d))
        if (d == desc) {
          ASSERT_TRUE(rt->Registry().Invoke(c.get(), operation, kx::OperationArg::None())) << operation;
          return;
        }
    FAIL() << path << " has no " << type;
  }
  bool Active(const std::string& path) const {
    kx::GameObject* go = Object(path);
    return go && go->activeInHierarchy();
  }
  bool Logged(const std::string& fragment) const { return kx::Log::Contains(fragment); }
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (auto& e : kx::Log::Entries())
      if (e.level == kx::LogLevel::Error || e.level == kx::LogLevel::Exception) out.push_back(e.message);
    return out;
  }

  std::unique_ptr<Runtime> rt;
};

}  // namespace Korvex::test
