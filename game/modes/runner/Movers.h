#pragma once
// Small movers of the runner levels: straight ahead for three seconds (Forward), round a unit circle
// about the world's vertical axis (FlyBall), and a 2D shot that disappears on its first hit (Projectile).
#include <string_view>

#include "engine/scene/Component.h"

class Forward : public kx::Component {
 public:
  std::string_view TypeName() const override { return "Forward"; }

  static constexpr float kSpeed = 30.0f;  // world units per second
  float timetodestroy = 3.0f;

  void Start() override;
  void Update() override;
};

class FlyBall : public kx::Component {
 public:
  std::string_view TypeName() const override { return "FlyBall"; }

  float t = 0.0f;  // radians; steps per frame, so the speed follows the frame rate

  void Update() override;
};

class Projectile : public kx::Component {
 public:
  std::string_view TypeName() const override { return "Projectile"; }

  void OnCollisionEnter2D(const kx::Collision2D&) override;
};
