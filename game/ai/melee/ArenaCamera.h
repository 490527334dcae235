#pragma once
// The arena's follow camera: a child of the character it follows, kept where it was placed unless
// a wall or pillar stands between the character's head and that place; then it comes in front of
// the wall. Only static scenery pulls it in: characters, bodies and triggers are looked through.
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"

namespace Orvane {

class ArenaCamera : public kx::Component {
 public:
  float pivotHeight = 1.6f;  // above the followed character's origin
  float radius = 0.25f;      // the camera's clearance
  float nearest = 0.5f;      // from the pivot, however close the wall

  void Start() override;
  void LateUpdate() override;

  // The distance to keep along the pivot-to-camera line: `full` when nothing static is in the way.
  float Reach(kx::Vec3 pivot, kx::Vec3 direction, float full);

 private:
  kx::Vec3 placed_;  // the local position set in the level data
  bool started_ = false;
  std::vector<kx::RaycastHit> hits_;
};

}  // namespace Orvane
