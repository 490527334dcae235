/*
 * Stores rendering quality values, correcting bad ones instead of refusing them. Each setter swaps
 * an unusable value for a legal one, logs both, then stores the result, so callers get no error
 * back.
 */
#include "engine/platform/QualitySettings.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace kx {

void QualitySettings::SetShadowDistance(float distance) {
  // NaN compares false with everything, so the sign test alone would let it through. Infinity also
  // ends up as 0, not as a very long distance.
  if (!std::isfinite(distance) || distance < 0.0f) {
    Log::Warning("QualitySettings: shadow distance " + std::to_string(distance) +
                 " is not a distance, using 0");
    distance = 0.0f;
  }
  shadowDistance_ = distance;
}

void QualitySettings::SetShadowCascades(int count) {
  if (count != 0 && count != 1 && count != 2 && count != 4) {
    // Goes to a legal count: -1 becomes 0, 3 drops to 2 and 7 becomes 4.
    int fixed = count < 0 ? 0 : (count > 4 ? 4 : (count == 3 ? 2 : count));
    Log::Warning("QualitySettings: " + std::to_string(count) +
                 " shadow cascades is not 0, 1, 2 or 4, using " + std::to_string(fixed));
    count = fixed;
  }
  shadowCascades_ = count;
}

void QualitySettings::SetGlobalTextureReduction(int reduction) {
  if (reduction < 0 || reduction > 2) {
    int fixed = reduction < 0 ? 0 : 2;
    Log::Warning("QualitySettings: texture reduction " + std::to_string(reduction) +
                 " is outside 0..2, using " + std::to_string(fixed));
    reduction = fixed;
  }
  textureReduction_ = reduction;
}

void QualitySettings::SetVSyncCount(int count) {
  if (count < 0 || count > 1) {
    int fixed = count < 0 ? 0 : 1;
    Log::Warning("QualitySettings: vertical sync count " + std::to_string(count) + " is not 0 or 1, using " +
                 std::to_string(fixed));
    count = fixed;
  }
  vSyncCount_ = count;
}

// Writes the fields directly, which skips the checks; defaults changed here must be values the
// setters would accept.
void QualitySettings::Reset() {
  shadows_ = true;
  shadowDistance_ = 75.0f;
  shadowCascades_ = 2;
  textureReduction_ = 0;
  vSyncCount_ = 1;
}

}  // namespace kx
