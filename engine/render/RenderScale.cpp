#include "engine/render/RenderScale.h"

#include <algorithm>

namespace kx {

void RenderScale::Configure(const RenderScaleSettings& settings) {
  settings_ = settings;
  settings_.minimum = std::clamp(settings_.minimum, kMinimum, 1.0f);
  settings_.scale = std::clamp(settings_.scale, settings_.minimum, 1.0f);
  current_ = settings_.scale;
  over_ = under_ = 0;
}

float RenderScale::Update(double workSeconds, double targetSeconds) {
  if (!settings_.dynamic || targetSeconds <= 0.0) return current_;
  // Over the target: step down soon. Under three quarters of it: there is room for a step up, whose
  // pixels cost about (s + step)^2 / s^2 more, so wait longer to avoid see-sawing.
  if (workSeconds > targetSeconds) {
    under_ = 0;
    if (++over_ >= settings_.patienceFrames) {
      current_ = std::max(settings_.minimum, current_ - settings_.step);
      over_ = 0;
    }
  } else if (workSeconds < targetSeconds * 0.75) {
    over_ = 0;
    if (++under_ >= settings_.patienceFrames * 4) {
      current_ = std::min(1.0f, current_ + settings_.step);
      under_ = 0;
    }
  } else {
    over_ = under_ = 0;
  }
  return current_;
}

}  // namespace kx
