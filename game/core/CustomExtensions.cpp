/*
 * Wraps angles, strips pitch and roll from a transform and sets text alpha; a null transform or
 * text is ignored.
 */
#include "game/core/CustomExtensions.h"

#include <cmath>

#include "engine/scene/Transform.h"
#include "engine/ui/Graphics.h"

namespace Korvex::CustomExtensions {

float WrapAngle(float angle) {
  float r = std::fmod(angle, 360.0f);
  return r > 180.0f ? r - 360.0f : r;
}

void AnulateRotationExceptY(kx::Transform* transform) {
  if (!transform) return;
  // The yaw is read first because SetRotation replaces the whole world rotation.
  transform->SetRotation(kx::Quat::Euler(0.0f, transform->EulerAngles().y, 0.0f));
}

void SetFade(kx::Text* text, float alpha) {
  if (text) text->color = SetAlpha(text->color, alpha);
}

}  // namespace Korvex::CustomExtensions
