#pragma once
// A headless world with tweens, the UI and its pointer events, an empty event bus, cleared play
// flags, and a recorder of the events raised on the bus.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Registry.h"
#include "engine/content/SceneManager.h"
#include "engine/platform/Application.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UISystem.h"
#include "game/core/Events.h"
#include "game/core/InputController.h"
#include "game/core/Registration.h"
#include "game/ui/menu/GameManager.h"
#include "game/ui/menu/Registration.h"
#include "tests/support/TestWorld.h"
#include "tests/support/TweenedUi.h"

namespace Korvex::test {

// Appends the event's name (and its argument, if any) each time one of the watched events is raised.
class BusRecorder {
 public:
  void Watch(Nimbra::Event<>& e) {
    auto* slot = new Slot{this, std::string(e.name()), &e, nullptr};
    slots_.emplace_back(slot);
    e += Nimbra::Bind(slot, &Slot::On);
  }
  void Watch(Nimbra::Event<int>& e) {
    auto* slot = new Slot{this, std::string(e.name()), nullptr, &e};
    slots_.emplace_back(slot);
    e += Nimbra::Bind(slot, &Slot::OnInt);
  }
  size_t Count(const std::string& name) const {
    size_t n = 0;
    for (auto& c : calls)
      if (c == name || c.rfind(name + "(", 0) == 0) ++n;
    return n;
  }
  int IndexOf(const std::string& name) const {
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i] == name) return static_cast<int>(i);
    return -1;
  }

  std::vector<std::string> calls;

 private:
  struct Slot {
    BusRecorder* owner;
    std::string name;
    Nimbra::Event<>* plain;
    Nimbra::Event<int>* withInt;
    void On() { owner->calls.push_back(name); }
    void OnInt(int v) { owner->calls.push_back(name + "(" + std::to_string(v) + ")"); }
  };
  std::vector<std::unique_ptr<Slot>> slots_;
};

class ControlFixture : public kx::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    Nimbra::Events::ResetAllForTests();
    GameManager::ResetForTests();
    InputController::Reset();
    kx::Application::targetFrameRate = -1;
    kx::test::AttachTweensAndUi(*world, ui, events);
  }
  void TearDown() override {
    kx::test::DetachTweensAndUi(*world, ui, events);
    Nimbra::Events::ResetAllForTests();
    TestWorld::TearDown();
  }

  // Every event of the catalogue that play control raises or reacts to.
  void WatchPlayEvents() {
    using E = Nimbra::Events;
    for (auto* e : {&E::GamePauseRequested, &E::GameResumeRequested, &E::GameReplayRequested,
                    &E::GameLoadHomeSceneRequested, &E::GamePaused, &E::GameResumed, &E::GameFinished,
                    &E::GameReplay, &E::GameLoadHomeScene, &E::SceneUnload})
      bus.Watch(*e);
  }

  float TimeScale() const { return world->time().timeScale; }

  // A canvas on the "UI" layer, so its elements' sequences run in unscaled time.
  kx::GameObject* MakeCanvas(const std::string& name = "Canvas") {
    kx::GameObject* go = Create(name, true);
    go->SetLayer(kx::Layers::UI);
    go->AddComponent<kx::Canvas>();
    return go;
  }
  kx::GameObject* MakeChild(kx::GameObject* parent, const std::string& name, kx::Vec2 pos = {},
                            kx::Vec2 size = {100.0f, 40.0f}) {
    kx::GameObject* go = Create(name, true);
    go->SetLayer(kx::Layers::UI);
    go->transform()->SetParent(parent->transform(), false);
    go->rectTransform()->sizeDelta = size;
    go->rectTransform()->SetAnchoredPosition(pos);
    return go;
  }

  // Pointer frames for the mouse at a canvas point given from the screen centre.
  kx::Vec2 Screen(kx::Vec2 fromCentre) const { return ui.ScreenSize() * 0.5f + fromCentre; }
  void PointerFrame(kx::Vec2 at, bool down, bool pressed, bool released) {
    kx::PointerInput p{kx::kMousePointerId, Screen(at), down, pressed, released, kx::PointerButton::Left};
    events.SetPointers(std::vector<kx::PointerInput>{p});
    Step();
  }
  void Press(kx::Vec2 at) { PointerFrame(at, true, true, false); }
  void Release(kx::Vec2 at) { PointerFrame(at, false, false, true); }
  void Click(kx::Vec2 at) {
    Press(at);
    Release(at);
  }

  kx::UISystem ui;
  kx::EventSystem events;
  BusRecorder bus;
};

// The same with content: the test build list (Home 0, Level 1, Broken 2) and the menu types.
class SceneFixture : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    Nimbra::Core::RegisterCoreTypes(registry);
    RegisterMenuTypes(registry);
    if (!registry.Find("Image")) registry.Component<kx::Image>("Image");
    if (!registry.Find("Text")) registry.Component<kx::Text>("Text");
    if (!registry.Find("Canvas")) registry.Component<kx::Canvas>("Canvas");
    registry.Install();
    loader = std::make_unique<kx::SceneLoader>(*world, registry, KX_CONTROL_FIXTURES);
  }
  void TearDown() override {
    world->DestroyAllObjects();
    loader.reset();
    ControlFixture::TearDown();
  }

  template <class T>
  T* Find(const std::string& path) const {
    kx::GameObject* go = FindObject(path);
    return go ? go->GetComponent<T>() : nullptr;
  }
  // A root-relative path ("HUD/Pause"), inactive objects included.
  kx::GameObject* FindObject(const std::string& path) const {
    size_t slash = path.find('/');
    for (kx::GameObject* g : world->Roots()) {
      if (g->Name() != path.substr(0, slash)) continue;
      if (slash == std::string::npos) return g;
      kx::Transform* t = g->transform()->Find(path.substr(slash + 1));
      if (t) return t->gameObject();
    }
    return nullptr;
  }
  std::string ActiveScene() const { return kx::SceneManager::GetActiveScene().name; }

  kx::content::Registry registry;
  std::unique_ptr<kx::SceneLoader> loader;
};

// The test content's "Level" loaded and run one frame, with the play events watched.
class LevelFixture : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    ASSERT_TRUE(loader->LoadSceneNow("Level"));
    Step();
    WatchPlayEvents();
  }
};

}  // namespace Korvex::test
