#pragma once
// Wheels for cars: a raycast suspension under a rigid body, with motor, brake and steering.
#include <string_view>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace kx {

class PhysicsWorld;
class Rigidbody;

struct JointSpring {
  float spring = 35000.0f;  // newtons per metre of compression
  float damper = 4500.0f;   // newtons per metre per second
  float targetPosition = 0.5f;
};

struct WheelFrictionCurve {
  float stiffness = 1.0f;  // scales the grip; 1 is ordinary road grip
};

// Put one on each wheel's child object under the car's Rigidbody. The wheel's centre is the
// object's position; the suspension hangs down from it by suspensionDistance.
class WheelCollider : public Component {
 public:
  WheelCollider();
  ~WheelCollider() override;
  std::string_view TypeName() const override { return "WheelCollider"; }
  bool IsBehaviour() const override { return false; }

  float radius = 0.5f;
  float suspensionDistance = 0.3f;
  JointSpring suspensionSpring;
  WheelFrictionCurve forwardFriction;
  WheelFrictionCurve sidewaysFriction;
  float mass = 20.0f;
  float motorTorque = 0.0f;          // newton metres, positive drives forward
  float brakeTorque = 0.0f;          // newton metres
  float steerAngle = 0.0f;           // degrees about the car's up axis, positive to the right
  float rollingResistance = 0.015f;  // of the wheel's load, slowing it while it is not driven

  // The wheel's drawn pose: suspension travel, steering and spin included.
  void GetWorldPose(Vec3& position, Quat& rotation) const;
  float rpm() const { return rpm_; }
  bool isGrounded() const { return grounded_; }
  Rigidbody* attachedRigidbody() const;

  // Wheel passes per physics step for the whole vehicle, read from its first wheel: below the
  // speed threshold (units per second) stepsBelowThreshold, else stepsAboveThreshold.
  void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold);
  float SubstepSpeedThreshold() const { return substepThreshold_; }
  int StepsBelowThreshold() const { return stepsBelow_; }
  int StepsAboveThreshold() const { return stepsAbove_; }
  // Wheel passes the vehicle took in the last physics step.
  int LastSubsteps() const { return lastPasses_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* physics_ = nullptr;
  float rpm_ = 0.0f;
  bool grounded_ = false;
  Vec3 posePosition_;
  Quat poseRotation_;
  bool poseValid_ = false;
  float substepThreshold_ = 5.0f;
  int stepsBelow_ = 5, stepsAbove_ = 1;
  int lastPasses_ = 0;
};

}  // namespace kx
