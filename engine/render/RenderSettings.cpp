/*
 * Turns a distance into a fog amount from 0 to 1, and copies a scene's own values over the shared
 * settings which that calculation reads.
 */
#include "engine/render/RenderSettings.h"

namespace kx {

float RenderSettings::FogAmount(float distance) {
  if (!fog) return 0.0f;
  distance = std::max(0.0f, distance);
  switch (fogMode) {
    case FogMode::Linear:
      // Avoids dividing by zero or a negative span: with both distances at 50, fog jumps from 0 to
      // 1 at 50.
      if (fogEndDistance <= fogStartDistance) return distance >= fogEndDistance ? 1.0f : 0.0f;
      return Mathf::Clamp01((distance - fogStartDistance) / (fogEndDistance - fogStartDistance));
    case FogMode::Exponential:
      return 1.0f - std::exp(-fogDensity * distance);
    case FogMode::ExponentialSquared: {
      float d = fogDensity * distance;
      return 1.0f - std::exp(-d * d);
    }
  }
  return 0.0f;
}

void SceneRenderSettings::Apply() const {
  RenderSettings::skybox = Material::Sky(sky);
  RenderSettings::ambientLight = ambientLight;
  RenderSettings::fog = fog;
  RenderSettings::fogMode = fogMode;
  RenderSettings::fogColor = fogColor;
  RenderSettings::fogDensity = fogDensity;
  RenderSettings::fogStartDistance = fogStartDistance;
  RenderSettings::fogEndDistance = fogEndDistance;
}

}  // namespace kx
