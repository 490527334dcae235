#pragma once
// A finger held on a button becomes a callback every frame: the fire button.
#include <string_view>

#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIEvent.h"

namespace Korvex::UI {

class PointerStay : public kx::Component, public kx::IPointerDownHandler, public kx::IPointerUpHandler {
 public:
  std::string_view TypeName() const override { return "PointerStay"; }

  kx::UIEvent<> pointerStayEvent;  // invoked once per frame while held

  bool IsPointerStay() const { return _isPointerStay; }

  void OnPointerDown(kx::PointerEventData&) override { _isPointerStay = true; }
  void OnPointerUp(kx::PointerEventData&) override { _isPointerStay = false; }
  void Update() override {
    if (_isPointerStay) pointerStayEvent.Invoke();
  }
  // Hidden under a finger, the button never hears it lift: it comes back released.
  void OnDisable() override { _isPointerStay = false; }

 private:
  bool _isPointerStay = false;
};

// Calls what content binds when a finger goes down on the button and when it lifts: the grenade
// and driving buttons. A button switched off under a finger forgets the press; its panel lets go of
// what the press held.
class PointerPress : public kx::Component, public kx::IPointerDownHandler, public kx::IPointerUpHandler {
 public:
  std::string_view TypeName() const override { return "PointerPress"; }

  kx::UIEvent<> onPointerDown;
  kx::UIEvent<> onPointerUp;

  bool IsPressed() const { return pressed_; }

  void OnPointerDown(kx::PointerEventData&) override {
    pressed_ = true;
    onPointerDown.Invoke();
  }
  void OnPointerUp(kx::PointerEventData&) override {
    if (!pressed_) return;
    pressed_ = false;
    onPointerUp.Invoke();
  }
  void OnDisable() override { pressed_ = false; }

 private:
  bool pressed_ = false;
};

}  // namespace Korvex::UI
