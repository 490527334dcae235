#pragma once
// A minimal keyboard character: "Vertical" walks along its forward axis, "Horizontal" turns it.
// It answers the melee blow "ReceiveDamage" by logging it and keeps no health.
#include "engine/scene/Component.h"

class PlayerController : public kx::Component {
 public:
  float speed() const { return speed_; }                  // metres per second
  float rotationSpeed() const { return rotationSpeed_; }  // degrees per second

  void Update() override;
  void ReceiveDamage(float damage);

 private:
  float speed_ = 7.0f;
  float rotationSpeed_ = 100.0f;
};
