#include "game/ui/hud/WorldCanvasOcclusion.h"

#include <algorithm>
#include <cstdint>

#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphics.h"

namespace Korvex::UI {

void WorldCanvasOcclusion::Awake() {
  if (!canvas) canvas = GetComponent<kx::Canvas>();
  // Creation order is the same every run, so the turns are too.
  phase_ = nextPhase_++;
}

void WorldCanvasOcclusion::OnValidate() { checkInterval = std::max(checkInterval, 1); }

void WorldCanvasOcclusion::LateUpdate() {
  kx::World* w = world();
  int64_t frame = w ? static_cast<int64_t>(w->time().frameCount) : 0;
  if ((frame + phase_) % checkInterval == 0) Check();
}

void WorldCanvasOcclusion::Check() {
  kx::Canvas* c = canvas.Get();
  kx::Camera* cam = kx::Camera::Main();
  if (!c || !cam) return;
  kx::Vec3 eye = cam->transform()->Position();
  kx::Vec3 at = c->transform()->Position();
  if (kx::Vec3::Dot(at - eye, cam->transform()->Forward()) <= 0.0f) return;  // not drawn anyway
  kx::RaycastHit hit;
  occluded_ = kx::Physics::Linecast(eye, at, hit, occluderLayers.value);
  if (c->enabled() == occluded_) c->SetEnabled(!occluded_);
}

void WorldCanvasOcclusion::OnDisable() {
  // Whoever switches the bar back on expects to see it.
  if (kx::Canvas* c = canvas.Get(); c && occluded_) c->SetEnabled(true);
  occluded_ = false;
  Base::OnDisable();
}

}  // namespace Korvex::UI
