/*
 * Turns tween progress into eased progress with one formula per curve, and maps curves to and from
 * their names through a single table.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cmath>

#include "engine/math/Math.h"

namespace kx {

namespace {

constexpr float kBackOvershoot = 1.70158f;

// Indexed by the numeric value of Ease, so the order must match the enum; a curve added there
// needs its name at the same position here.
constexpr std::array<std::string_view, 11> kNames = {
    "Linear",    "InSine",  "OutSine",  "InOutSine",  "InQuad",  "OutQuad",
    "InOutQuad", "InCubic", "OutCubic", "InOutCubic", "OutBack",
};

}  // namespace

float EaseValue(Ease ease, float t) {
  t = Mathf::Clamp01(t);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0f - std::cos(t * Mathf::PI * 0.5f);
    case Ease::OutSine:
      return std::sin(t * Mathf::PI * 0.5f);
    case Ease::InOutSine:
      return -0.5f * (std::cos(Mathf::PI * t) - 1.0f);
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2.0f - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      float u = t - 1.0f;
      return u * u * u + 1.0f;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.0f * t * t * t;
      float u = 1.0f - t;
      return 1.0f - 4.0f * u * u * u;
    }
    case Ease::OutBack: {
      float u = t - 1.0f;
      // The square term lifts the curve past 1: at t = 0.5, u is -0.5 and the result is about
      // 1.09, while t = 0 gives 1 - 2.70158 + 1.70158 = 0.
      return 1.0f + (kBackOvershoot + 1.0f) * u * u * u + kBackOvershoot * u * u;
    }
  }
  return t;
}

std::string_view EaseName(Ease ease) {
  // An out-of-range value reads as "Linear", in line with the plain t that EaseValue returns for
  // it.
  auto i = static_cast<size_t>(ease);
  return i < kNames.size() ? kNames[i] : std::string_view("Linear");
}

std::optional<Ease> EaseFromName(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<Ease>(i);
  return std::nullopt;
}

}  // namespace kx
