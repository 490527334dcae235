/*
 * Converts a finger position into a knob offset kept within the pad's radius, from which the axis
 * getters derive their values, and sets the run flag.
 */
#include "game/ui/mobile/VirtualJoystick.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/math/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Layout.h"

namespace Korvex {

void VirtualJoystick::Start() {
  kx::Image* bg = _imgBackground.Get();
  if (!bg || !bg->raycastTarget)
    kx::Log::Error("VirtualJoystick (ImgBackground): UI gameObject raycastTarger value has to be true.");
  Measure();
}

// A width of 300 gives a radius of 150 and a run limit of 100 to either side. Without a background
// the sizes are 0 and the getters return 0.
void VirtualJoystick::Measure() {
  measured_ = true;
  kx::Image* bg = _imgBackground.Get();
  kx::RectTransform* rect = bg ? bg->gameObject()->rectTransform() : nullptr;
  _backgroundWidth = rect ? rect->sizeDelta.x : 0.0f;
  _backgroundHalfWidth = _backgroundWidth * 0.5f;
  _minBackgroundRunWidth = _backgroundWidth / 3.0f;
}

void VirtualJoystick::OnDrag(kx::PointerEventData& e) {
  // A press can arrive in the frame the panel comes on, before the widget's own start.
  if (!measured_) Measure();
  kx::Image* bg = _imgBackground.Get();
  kx::Vec2 local;
  if (!bg || !kx::RectTransformUtility::ScreenPointToLocalPointInRectangle(
                 bg->gameObject()->rectTransform(), e.position, e.pressEventCamera, local))
    return;
  const float r = _backgroundHalfWidth;
  // Tested before the clamp below, after which y could no longer exceed the radius.
  isRun_ = local.y > r && std::fabs(local.x) < _minBackgroundRunWidth;
  float length = local.Magnitude();
  // With a radius of 150, a finger at (120, 160) is 200 away and is scaled by 0.75 to (90, 120),
  // giving axes of 0.6 and 0.8.
  if (length > r) local = length > 0.0f ? local * (r / length) : kx::Vec2();
  _fingerPositionX = local.x;
  _fingerPostionY = local.y;
  if (kx::Image* knob = _imgJoystick.Get())
    knob->transform()->SetLocalPosition(kx::Vec3(_fingerPositionX, _fingerPostionY, 0.0f));
}

void VirtualJoystick::OnPointerUp(kx::PointerEventData&) { Release(); }

void VirtualJoystick::Release() {
  _fingerPositionX = 0.0f;
  _fingerPostionY = 0.0f;
  isRun_ = false;
  if (kx::Image* knob = _imgJoystick.Get()) knob->transform()->SetLocalPosition(kx::Vec3());
}

}  // namespace Korvex
