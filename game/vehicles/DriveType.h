#pragma once
// Which wheels the motor turns, by where they sit along the car.
namespace Korvex {

enum class DriveType {
  RearWheelDrive = 0,   // wheels behind the centre (local z < 0)
  FrontWheelDrive = 1,  // wheels at or ahead of the centre (local z >= 0)
  AllWheelDrive = 2,
};

}  // namespace Korvex
