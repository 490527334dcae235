#pragma once
// A headless world with the player's fixture, tweens, the UI and its pointer events, and builders
// for HUD widgets on a canvas, each subscribed and hidden as the canvas manager leaves them.
#include <string>
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UISystem.h"
#include "game/core/ui/CanvasElement.h"
#include "tests/game/player/PlayerFixture.h"
#include "tests/support/TweenedUi.h"

namespace Korvex::test {

class HudWorld : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    kx::test::AttachTweensAndUi(*world, ui, events);
    canvas = Create("Canvas", true);
    canvas->SetLayer(kx::Layers::UI);
    canvas->AddComponent<kx::Canvas>();
  }
  void TearDown() override {
    kx::test::DetachTweensAndUi(*world, ui, events);
    PlayerWorld::TearDown();
  }

  GameObject* Child(GameObject* parent, const std::string& name, kx::Vec2 pos = {},
                    kx::Vec2 size = {100, 40}) {
    GameObject* go = Create(name, true);
    go->SetLayer(kx::Layers::UI);
    go->transform()->SetParent(parent->transform(), false);
    go->rectTransform()->sizeDelta = size;
    go->rectTransform()->SetAnchoredPosition(pos);
    return go;
  }
  template <class T>
  T* Add(GameObject* parent, const std::string& name, kx::Vec2 pos = {}, kx::Vec2 size = {100, 40}) {
    return Child(parent, name, pos, size)->AddComponent<T>();
  }
  // Subscribes the element and leaves it hidden, as the canvas manager does when the level starts.
  template <class W>
  W* Subscribed(W* widget) {
    widget->Subscribe();
    widget->gameObject()->SetActive(false);
    return widget;
  }
  bool Shown(const Nimbra::UI::CanvasElement* w) const { return w->gameObject()->activeSelf(); }

  kx::Vec2 Screen(kx::Vec2 fromCentre) const { return ui.ScreenSize() * 0.5f + fromCentre; }
  // One frame with the mouse (or a finger) at a canvas point given from the screen centre.
  void Pointer(kx::Vec2 at, bool down = false, bool pressed = false, bool released = false) {
    kx::PointerInput p{kx::kMousePointerId, Screen(at), down, pressed, released, kx::PointerButton::Left};
    events.SetPointers(std::vector<kx::PointerInput>{p});
    Step();
  }

  kx::UISystem ui;
  kx::EventSystem events;
  GameObject* canvas = nullptr;
};

}  // namespace Korvex::test
