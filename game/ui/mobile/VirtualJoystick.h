#pragma once
// The movement stick: a finger on a round pad becomes two axis values in -1..1 and a run flag.
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphics.h"

namespace Korvex {

class VirtualJoystick : public kx::Component,
                        public kx::IPointerDownHandler,
                        public kx::IDragHandler,
                        public kx::IPointerUpHandler {
 public:
  std::string_view TypeName() const override { return "VirtualJoystick"; }

  kx::Handle<kx::Image> _imgBackground;  // the pad; its rectangle is the stick's frame
  kx::Handle<kx::Image> _imgJoystick;    // the knob, moved inside the pad

  float HorizontalValue() const {
    return _backgroundHalfWidth > 0.0f ? _fingerPositionX / _backgroundHalfWidth : 0.0f;
  }
  float VerticalValue() const {
    return _backgroundHalfWidth > 0.0f ? _fingerPostionY / _backgroundHalfWidth : 0.0f;
  }
  // The finger went above the top of the pad within the middle two thirds of its width.
  bool IsRun() const { return isRun_; }

  void Start() override;
  void OnPointerDown(kx::PointerEventData& e) override { OnDrag(e); }
  void OnDrag(kx::PointerEventData& e) override;
  void OnPointerUp(kx::PointerEventData& e) override;
  // A pad switched off under a finger never hears the finger lift: it lets go at once.
  void OnDisable() override { Release(); }

 private:
  void Measure();
  void Release();

  bool measured_ = false;
  float _backgroundWidth = 0.0f;
  float _backgroundHalfWidth = 0.0f;
  float _minBackgroundRunWidth = 0.0f;
  float _fingerPositionX = 0.0f;
  float _fingerPostionY = 0.0f;
  bool isRun_ = false;
};

}  // namespace Korvex
