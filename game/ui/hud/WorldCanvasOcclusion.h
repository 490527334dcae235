#pragma once
// Hides a world-space canvas (a floating health bar) while something solid stands between the
// main camera and it, so that bars do not show through walls. The world canvases are drawn over
// the 3D view, so the test is a line from the camera to the canvas through the occluding layers.
// A line test costs tens of microseconds in the town, so each bar is tested every few frames, the
// bars taking turns, and not at all while it is behind the camera.
#include "engine/content/Registry.h"
#include "engine/core/Handle.h"
#include "game/core/Base.h"

namespace kx {
class Camera;
class Canvas;
}  // namespace kx

namespace Korvex::UI {

class WorldCanvasOcclusion : public Nimbra::Core::Base {
 public:
  std::string_view TypeName() const override { return "WorldCanvasOcclusion"; }

  kx::Handle<kx::Canvas> canvas;     // none: the canvas on this object
  kx::LayerMask occluderLayers{1u};  // what hides the canvas ("Default": walls, buildings, crates)
  int checkInterval = 4;             // frames between two tests of this canvas

  bool IsOccluded() const { return occluded_; }

  void Awake() override;
  void OnValidate() override;
  void LateUpdate() override;
  // Tests now, whatever the frame.
  void Check();
  void OnDisable() override;

 private:
  bool occluded_ = false;
  int phase_ = 0;
  static inline int nextPhase_ = 0;
};

}  // namespace Korvex::UI
