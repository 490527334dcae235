#pragma once
// Graphics quality, as the options screen sets it. Out-of-range values are clamped and logged.

namespace kx {

class QualitySettings {
 public:
  static bool shadows() { return shadows_; }
  static void SetShadows(bool on) { shadows_ = on; }
  // World units from the camera that get shadows; 0 turns them off.
  static float shadowDistance() { return shadowDistance_; }
  static void SetShadowDistance(float distance);
  // Stored for the options screen; the renderer draws one cascade.
  static int shadowCascades() { return shadowCascades_; }
  static void SetShadowCascades(int count);
  // 0 full size, 1 half, 2 quarter, applied when textures are uploaded.
  static int globalTextureReduction() { return textureReduction_; }
  static void SetGlobalTextureReduction(int reduction);
  static int vSyncCount() { return vSyncCount_; }
  static void SetVSyncCount(int count);

  static void Reset();

 private:
  static inline bool shadows_ = true;
  static inline float shadowDistance_ = 75.0f;
  static inline int shadowCascades_ = 2;
  static inline int textureReduction_ = 0;
  static inline int vSyncCount_ = 1;
};

}  // namespace kx
