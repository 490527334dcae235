/*
 * Scales finger drags into look deltas and keeps them until a getter hands them out. Pointer
 * events write the values and polling reads them, while the aim events choose the sensitivity for
 * later drags.
 */
#include "game/ui/mobile/Touchpad.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphics.h"
#include "game/core/Events.h"
#include "game/input/SaveLoad.h"

namespace Korvex {

using Nimbra::Bind;
using Nimbra::Events;

void Touchpad::Awake() {
  // The stored values must be in place before _currentSensitivity copies one of them below.
  if (_saveData) {
    _sensitivity = SaveLoad::TouchpadSensitivity();
    _scopeSensitivity = SaveLoad::TouchpadAimingSensitivity();
  }
  _currentSensitivity = _sensitivity;
  const kx::Image* image = gameObject()->GetComponent<kx::Image>();
  if (!image || !image->raycastTarget)
    kx::Log::Error("Touchpad: UI gameObject raycast value has to be true.");
  Events::PlayerAimActivated += Bind(this, &Touchpad::OnPlayerAimActivated);
  Events::PlayerAimDeactivated += Bind(this, &Touchpad::OnPlayerAimDeactivated);
  subscribed_ = true;
}

void Touchpad::OnDestroy() {
  // A pad whose Awake never ran has no bindings to remove.
  if (!subscribed_) return;
  subscribed_ = false;
  Events::PlayerAimActivated -= Bind(this, &Touchpad::OnPlayerAimActivated);
  Events::PlayerAimDeactivated -= Bind(this, &Touchpad::OnPlayerAimDeactivated);
}

void Touchpad::OnPlayerAimActivated() { _currentSensitivity = _scopeSensitivity; }
void Touchpad::OnPlayerAimDeactivated() { _currentSensitivity = _sensitivity; }

void Touchpad::OnDrag(kx::PointerEventData& e) {
  // With the default sensitivity of 20, a 10 pixel drag gives 10 * 0.0061 * 20 = 1.22; while
  // aiming at 6 it gives 0.366.
  _horizontalValue = e.delta.x * kPixelFactor * _currentSensitivity;
  _verticalValue = e.delta.y * kPixelFactor * _currentSensitivity;
}

void Touchpad::OnPointerDown(kx::PointerEventData&) { _isPressed = true; }

void Touchpad::OnPointerUp(kx::PointerEventData&) {
  _isPressed = false;
  _horizontalValue = 0.0f;
  _verticalValue = 0.0f;
}

void Touchpad::OnDisable() {
  _isPressed = false;
  _horizontalValue = 0.0f;
  _verticalValue = 0.0f;
}

float Touchpad::HorizontalValue() {
  // A value equal to the last one handed out counts as read, so a resting finger gives 0.
  if (_horizontalValue == _previousHorizontalValue) return 0.0f;
  _previousHorizontalValue = _horizontalValue;
  return _horizontalValue;
}

float Touchpad::VerticalValue() {
  if (_verticalValue == _previousVerticalValue) return 0.0f;
  _previousVerticalValue = _verticalValue;
  return _verticalValue;
}

}  // namespace Korvex
