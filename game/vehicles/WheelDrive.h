#pragma once
// Turns the shared driving input into steering, motor torque and brake torque on the car's wheels,
// and keeps each visible wheel on its wheel's pose.
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "game/vehicles/DriveType.h"

namespace kx {
class GameObject;
class WheelCollider;
}  // namespace kx

namespace Korvex {

class Vehicle;

class WheelDrive : public kx::Component {
 public:
  std::string_view TypeName() const override { return "WheelDrive"; }

  float maxAngle = 30.0f;                 // degrees of steer at full sideways input
  float maxTorque = 500.0f;               // newton metres at full forward input
  float brakeTorque = 30000.0f;           // hand brake and parking brake
  kx::Handle<kx::GameObject> wheelShape;  // visible wheel, one copy per wheel; may be none
  float criticalSpeed = 5.0f;             // units per second
  int stepsBelow = 5;
  int stepsAbove = 1;
  DriveType driveType = DriveType::RearWheelDrive;

  void Start() override;
  void Update() override;

  // Every wheel holds with brakeTorque.
  void Brake();
  // Every wheel's brake is released.
  void DeactivateBrake();

  const std::vector<kx::WheelCollider*>& Wheels() const { return m_Wheels; }
  float angle = 0.0f;
  float torque = 0.0f;
  float handBrake = 0.0f;

 private:
  void FindWheels();
  static void PlaceVisibleWheel(kx::WheelCollider* wheel);

  std::vector<kx::WheelCollider*> m_Wheels;
  kx::Handle<Vehicle> vehicleScirpt;
  bool wheelsFound_ = false;
};

}  // namespace Korvex
