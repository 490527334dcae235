#pragma once
// The real game with a fresh settings store, with builders for bare score-level pieces: labels,
// managers, trigger volumes and bodies that fall into them, and fire-button presses.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Advertisement.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphics.h"
#include "game/modes/score/EndOfGame.h"
#include "game/modes/score/ScoreManagers.h"
#include "tests/game/ui/menu/MenuSceneFixture.h"

namespace Korvex::test {

class ScoreFixture : public MenuSceneFixture {
 protected:
  void SetUp() override {
    MenuSceneFixture::SetUp();
    kx::Advertisement::Reset();
    BGSoundScript::instance = nullptr;
    kx::Time::SetTimeScale(1.0f);
  }
  void TearDown() override {
    BGSoundScript::instance = nullptr;
    kx::Advertisement::Reset();
    MenuSceneFixture::TearDown();
  }
  kx::World& W() { return rt->World(); }
  kx::Text* Label(const char* name) { return W().CreateGameObject(name, true)->AddComponent<kx::Text>(); }
  // A manager with its two labels, started.
  template <class M>
  M* MakeManager() {
    auto* m = W().CreateGameObject("Score Manager")->AddComponent<M>();
    m->scoreText = Label("Score");
    m->bestText = Label("Best");
    Step();
    return m;
  }
  // A trigger volume at `pos` carrying T.
  template <class T>
  T* Zone(kx::Vec3 pos, const char* name = "Zone") {
    kx::GameObject* go = W().CreateGameObject(name);
    go->transform()->SetPosition(pos);
    auto* box = go->AddComponent<kx::BoxCollider>();
    box->size = {2, 2, 2};
    box->SetTrigger(true);
    return go->AddComponent<T>();
  }
  // A small dynamic box that falls from `pos`.
  kx::Rigidbody* Falling(kx::Vec3 pos, const char* name = "Body") {
    kx::GameObject* go = W().CreateGameObject(name);
    go->transform()->SetPosition(pos);
    go->AddComponent<kx::BoxCollider>()->size = {0.4f, 0.4f, 0.4f};
    return go->AddComponent<kx::Rigidbody>();
  }
  // An object to copy, out of the way; it is not counted as a copy of itself.
  kx::GameObject* Template(const char* name) {
    kx::GameObject* t = W().CreateGameObject(name);
    t->transform()->SetPosition({0, -500, 0});
    templates_.push_back(t);
    return t;
  }
  int CopiesOf(const std::string& name) const {
    int n = 0;
    for (kx::GameObject* g : rt->World().Objects())
      n += g && g->activeInHierarchy() && g->Name().rfind(name, 0) == 0 &&
           std::find(templates_.begin(), templates_.end(), g) == templates_.end();
    return n;
  }
  std::vector<kx::GameObject*> templates_;
  void Fire(bool down) {
    rt->Input().Feed(kx::InputEvent::MouseButton(rt->Input().Frame() + 1, 0, down));
    Step();
  }
  void Key(kx::KeyCode k) {
    rt->Input().Feed(kx::InputEvent::Key(rt->Input().Frame() + 1, k, true));
    rt->Input().Feed(kx::InputEvent::Key(rt->Input().Frame() + 2, k, false));
    Step(2);
  }
};

}  // namespace Korvex::test
