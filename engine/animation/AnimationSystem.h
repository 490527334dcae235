#pragma once
// Updates every enabled animator once a frame, in creation order.
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Handle.h"
#include "engine/scene/World.h"

namespace kx {

class AnimationSystem : public Subsystem {
 public:
  AnimationSystem() = default;
  explicit AnimationSystem(World& world) { Attach(world); }
  // Detaches; the system must be destroyed before the world it is attached to.
  ~AnimationSystem() override;
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  // Registers as the world's subsystem and AnimationSystem service, and adopts existing animators.
  void Attach(World& world);
  void Detach();

  void Register(Animator* animator);
  void Unregister(Animator* animator);
  size_t AnimatorCount() const;

  // Advances every active animator by the frame's scaled or unscaled delta, as each one asks.
  void UpdateAnimators(float deltaTime, float unscaledDeltaTime);

  void Animate(World& world) override;
  void OnComponentDestroyed(Component* c) override;

 private:
  World* world_ = nullptr;
  std::vector<Handle<Animator>> animators_;
  std::vector<Handle<Animator>> pending_;  // registered while updating
  bool updating_ = false;
};

}  // namespace kx
