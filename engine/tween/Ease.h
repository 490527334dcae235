#pragma once
// Easing curves for tweens: progress 0..1 in, eased progress out.
#include <optional>
#include <string_view>

namespace kx {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  OutBack,  // overshoots past 1 before settling
};

// `t` is clamped to 0..1; every curve gives 0 at 0 and 1 at 1.
float EaseValue(Ease ease, float t);

std::string_view EaseName(Ease ease);
// The curve with that name ("OutBack"), or none for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace kx
