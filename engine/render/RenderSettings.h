#pragma once
// The scene's sky, ambient light and fog. Scenes set these when they load.
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace kx {

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
  // Null: cameras clear to their background colour.
  static inline MaterialPtr skybox = Material::Sky(SkyGradient{});
  static inline Color ambientLight{0.35f, 0.37f, 0.42f, 1.0f};
  static inline bool fog = false;
  static inline FogMode fogMode = FogMode::ExponentialSquared;
  static inline Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  static inline float fogDensity = 0.01f;
  static inline float fogStartDistance = 0.0f;
  static inline float fogEndDistance = 300.0f;

  static void Reset() {
    skybox = Material::Sky(SkyGradient{});
    ambientLight = {0.35f, 0.37f, 0.42f, 1.0f};
    fog = false;
    fogMode = FogMode::ExponentialSquared;
    fogColor = {0.5f, 0.5f, 0.5f, 1.0f};
    fogDensity = 0.01f;
    fogStartDistance = 0.0f;
    fogEndDistance = 300.0f;
  }
  // 0 at the camera, towards 1 where the fog hides everything.
  static float FogAmount(float distance);
};

// A scene's own sky, ambient light and fog, set when the scene loads and put back to the defaults
// when it goes, so the next scene does not inherit them.
class SceneRenderSettings : public Component {
 public:
  std::string_view TypeName() const override { return "SceneRenderSettings"; }
  bool IsBehaviour() const override { return false; }

  SkyGradient sky;
  Color ambientLight{0.35f, 0.37f, 0.42f, 1.0f};
  bool fog = false;
  FogMode fogMode = FogMode::ExponentialSquared;
  Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  float fogDensity = 0.01f;
  float fogStartDistance = 0.0f;
  float fogEndDistance = 300.0f;

  void Apply() const;
  void Awake() override { Apply(); }
  void OnDestroy() override { RenderSettings::Reset(); }
};

}  // namespace kx
