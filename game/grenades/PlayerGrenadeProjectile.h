#pragma once
// The throw's preview: while the player aims a grenade, the path it would take is drawn as a line
// every frame, from the hand along the camera, with a ring where it will end up. By default the
// path follows the grenade's bounces to where it stops (or where its fuse would run out); with
// that setting off it ends on the first surface it meets.
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "game/grenades/GrenadePath.h"

namespace kx {
class LineRenderer;
}

namespace Korvex {

class PlayerGrenadeProjectile : public kx::Component {
 public:
  static constexpr float timeStep = GrenadePath::timeStep;
  static constexpr int kRingPoints = 33;

  std::string_view TypeName() const override { return "PlayerGrenadeProjectile"; }

  kx::Handle<kx::LineRenderer> lineRenderer;
  kx::Handle<kx::LineRenderer> landingRing;  // may be none
  float ringRadius = 0.6f;
  kx::RoutineHandle throwCoroutine;

  void Awake() override;
  void OnDestroy() override;
  void OnValidate() override;

  void OnPlayerStartGrenadeThrow();
  void OnPlayerFinishGreandeThrow();

  // The path for a throw from `startPoint`; the returned points stay valid until the next call.
  std::span<const kx::Vec3> CalculateGrenadePositions(kx::Vec3 startPoint, kx::Vec3 velocity);
  static kx::Vec3 CalculatePositionInTime(kx::Vec3 startPoint, kx::Vec3 velocity, float time) {
    return GrenadePath::CalculatePositionInTime(startPoint, velocity, time);
  }
  const GrenadePathEnd& LastEnd() const { return end_; }
  bool FollowsBounces() const { return bounces_; }

 private:
  kx::Routine UpdateProjectile();
  // One frame of the preview: the path, the line and the ring.
  void Redraw();
  void DrawRing();
  void Clear();
  // What the preview needs of the grenade in the hand (or of the template, before there is one).
  GrenadeFlight Flight() const;

  std::vector<kx::Vec3> points_;
  std::array<kx::Vec3, kRingPoints> ring_{};
  GrenadePathEnd end_;
  bool bounces_ = true;
  bool subscribed_ = false;
};

}  // namespace Korvex
