#pragma once
// Small props of the score levels' content: an object that goes after a while (explosions and
// broken pieces), a flight round a circle with a gentle bob (the white city's drones), and a
// pick-up that calls what the level binds to it when a tagged collider walks into it.
#include <string>
#include <string_view>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/UIEvent.h"

class Lifetime : public kx::Component {
 public:
  std::string_view TypeName() const override { return "Lifetime"; }
  float seconds = 2.0f;  // of game time
  void Start() override;
};

class CircleFlight : public kx::Component {
 public:
  std::string_view TypeName() const override { return "CircleFlight"; }
  float radius = 6.0f;
  float degreesPerSecond = 30.0f;  // negative flies the other way
  float phase = 0.0f;              // degrees round the circle at the start
  float bobHeight = 0.5f;
  float bobSeconds = 3.0f;
  void Start() override;
  void Update() override;

 private:
  kx::Vec3 centre_;
  float angle_ = 0.0f, clock_ = 0.0f;
};

class EnterTrigger : public kx::Component {
 public:
  std::string_view TypeName() const override { return "EnterTrigger"; }
  std::string requiredTag = "Player";  // empty: anything
  kx::UIEvent<> onEnter;
  bool disappear = true;  // goes once it has been taken
  void OnTriggerEnter(kx::Collider* other) override;

 private:
  bool taken_ = false;
};
