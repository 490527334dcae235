#pragma once
// Hides a world-space canvas (a floating health bar) while something solid stands between the
// main camera and it, so that bars do not show through walls. The world canvases are drawn over
// the 3D view, so the test is a line from the camera to the canvas through the occluding layers.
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

  bool IsOccluded() const { return occluded_; }

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  bool occluded_ = false;
};

}  // namespace Korvex::UI
