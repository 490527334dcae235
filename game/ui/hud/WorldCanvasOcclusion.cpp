#include "game/ui/hud/WorldCanvasOcclusion.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphics.h"

namespace Korvex::UI {

void WorldCanvasOcclusion::Awake() {
  if (!canvas) canvas = GetComponent<kx::Canvas>();
}

void WorldCanvasOcclusion::LateUpdate() {
  kx::Canvas* c = canvas.Get();
  kx::Camera* cam = kx::Camera::Main();
  if (!c || !cam) return;
  kx::RaycastHit hit;
  occluded_ = kx::Physics::Linecast(cam->transform()->Position(), c->transform()->Position(), hit,
                                    occluderLayers.value);
  if (c->enabled() == occluded_) c->SetEnabled(!occluded_);
}

void WorldCanvasOcclusion::OnDisable() {
  // Whoever switches the bar back on expects to see it.
  if (kx::Canvas* c = canvas.Get(); c && occluded_) c->SetEnabled(true);
  occluded_ = false;
  Base::OnDisable();
}

}  // namespace Korvex::UI
