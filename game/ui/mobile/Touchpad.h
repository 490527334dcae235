#pragma once
// A look area: finger drags become look deltas, each handed out once, with a sensitivity for normal
// play and another while the player aims.
#include <string_view>

#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"

namespace Korvex {

class Touchpad : public kx::Component,
                 public kx::IPointerDownHandler,
                 public kx::IPointerUpHandler,
                 public kx::IDragHandler {
 public:
  std::string_view TypeName() const override { return "Touchpad"; }

  // Look delta per pixel of drag at a sensitivity of 1.
  static constexpr float kPixelFactor = 0.0061f;

  float _sensitivity = 20.0f;
  float _scopeSensitivity = 6.0f;
  bool _saveData = false;  // take both sensitivities from the stored settings on creation

  // The drag value not yet handed out, else 0; reading it consumes it.
  float HorizontalValue();
  float VerticalValue();
  bool IsPressed() const { return _isPressed; }
  float CurrentSensitivity() const { return _currentSensitivity; }

  void Awake() override;
  void OnDestroy() override;
  // An area switched off under a finger never hears the finger lift: it lets go at once.
  void OnDisable() override;

  void OnPointerDown(kx::PointerEventData& e) override;
  void OnPointerUp(kx::PointerEventData& e) override;
  void OnDrag(kx::PointerEventData& e) override;

  void OnPlayerAimActivated();
  void OnPlayerAimDeactivated();

 private:
  bool subscribed_ = false;
  bool _isPressed = false;
  float _horizontalValue = 0.0f;
  float _verticalValue = 0.0f;
  float _currentSensitivity = 20.0f;
  float _previousHorizontalValue = 0.0f;
  float _previousVerticalValue = 0.0f;
};

}  // namespace Korvex
