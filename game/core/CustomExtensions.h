#pragma once
// Small helpers many subsystems share.
#include "engine/math/Math.h"

namespace kx {
class Transform;
class Text;
}  // namespace kx

namespace Korvex::CustomExtensions {

// The remainder of angle / 360 keeping the angle's sign, less 360 when above 180. Only the upper
// side folds: 350 gives -10, 540 gives 180, -270 stays -270.
float WrapAngle(float angle);

// Keeps only the yaw of the world rotation.
void AnulateRotationExceptY(kx::Transform* transform);

constexpr kx::Color SetAlpha(kx::Color color, float alpha) { return {color.r, color.g, color.b, alpha}; }

// Replaces the alpha of a text's colour.
void SetFade(kx::Text* text, float alpha);

}  // namespace Korvex::CustomExtensions
