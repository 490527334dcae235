#pragma once
// The runner itself: it stays in place while obstacles come at it, jumps (space, up, W, pad A, or a
// tap) and, where the level allows, ducks (down, S, pad B or stick down, or a finger held low on the
// screen). Touching an obstacle raises onHit, which the level binds to GameControl's DinoHit.
#include <string>
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/UIEvent.h"

namespace kx {
class BoxCollider;
}

class RunnerControl : public kx::Component {
 public:
  std::string_view TypeName() const override { return "RunnerControl"; }

  float jumpSpeed = 10.0f;  // units per second of game time
  float gravity = 30.0f;
  bool canDuck = false;
  float duckHeight = 0.5f;          // share of the standing height kept while ducking
  std::string hitTag = "Obstacle";  // empty: anything that touches the runner counts
  kx::Handle<kx::Transform> body;   // the visible part, squashed while ducking
  kx::UIEvent<> onHit;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(kx::Collider* other) override;
  void OnValidate() override;

  bool IsGrounded() const { return grounded_; }
  bool IsDucking() const { return ducking_; }

 private:
  bool JumpPressed() const;
  bool DuckHeld() const;
  void SetDucking(bool duck);

  float groundY_ = 0.0f;
  float velocityY_ = 0.0f;
  bool grounded_ = true;
  bool ducking_ = false;
  bool hit_ = false;
  kx::Vec3 standSize_{1, 1, 1}, standCenter_{0, 0, 0}, bodyScale_{1, 1, 1}, bodyPos_{0, 0, 0};
};
