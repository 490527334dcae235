/*
 * Ties the vehicle components to text names in the content registry, so that level data can set
 * their fields and call their operations. The strings are what content refers to, so changing one
 * breaks the data that uses it, while a C++ member can be renamed along with its pointer here.
 * Values that a component works out while running, such as whether a driver is in or which
 * checkpoint is next, are not registered.
 */
#include "game/vehicles/Registration.h"

#include "engine/audio/AudioSource.h"
#include "engine/content/ValueKinds.h"
#include "engine/render/ParticleSystem.h"
#include "game/vehicles/Helicopter.h"
#include "game/vehicles/Vehicle.h"
#include "game/vehicles/VehicleHP.h"
#include "game/vehicles/WheelDrive.h"

namespace Korvex {

void RegisterVehicleTypes(kx::content::Registry& r) {
  // Registered ahead of WheelDrive, whose driveType field has this type.
  r.Enum<DriveType>("Korvex.DriveType", {{"RearWheelDrive", DriveType::RearWheelDrive},
                                         {"FrontWheelDrive", DriveType::FrontWheelDrive},
                                         {"AllWheelDrive", DriveType::AllWheelDrive}});
  r.Component<Vehicle>("Korvex.Vehicle")
      .Field("playerSit", &Vehicle::playerSit)
      .Field("playerStand", &Vehicle::playerStand)
      .Field("idleSound", &Vehicle::idleSound)
      .Operation("PlayerGetIn", &Vehicle::PlayerGetIn)
      .Operation("PlayerGetOut", &Vehicle::PlayerGetOut);
  r.Component<WheelDrive>("Korvex.WheelDrive")
      .Field("maxAngle", &WheelDrive::maxAngle)
      .Field("maxTorque", &WheelDrive::maxTorque)
      .Field("brakeTorque", &WheelDrive::brakeTorque)
      .Field("wheelShape", &WheelDrive::wheelShape)
      .Field("criticalSpeed", &WheelDrive::criticalSpeed)
      .Field("stepsBelow", &WheelDrive::stepsBelow)
      .Field("stepsAbove", &WheelDrive::stepsAbove)
      .Field("driveType", &WheelDrive::driveType)
      .Operation("Brake", &WheelDrive::Brake)
      .Operation("DeactivateBrake", &WheelDrive::DeactivateBrake);
  r.Component<VehicleHP>("Korvex.VehicleHP")
      .Field("explosionSound", &VehicleHP::explosionSound)
      .Field("explosionParticle", &VehicleHP::explosionParticle)
      .Operation("Explode", &VehicleHP::Explode);
  using H = Helicopter;
  // Helicopter's points field is a list of these records, so the record is described first.
  r.Record<H::CheckPoint>("Korvex.Helicopter.CheckPoint")
      .Field("point", &H::CheckPoint::point)
      .Field("moveTime", &H::CheckPoint::moveTime);
  // The second name matches the C++ base class, Nimbra::Core::Base.
  r.Component<H>("Korvex.Helicopter", "Nimbra.Core.Base")
      .Field("rotor", &H::rotor)
      .Field("motorSound", &H::motorSound)
      .Field("points", &H::points)
      .Field("rotorSpeed", &H::rotorSpeed);
}

}  // namespace Korvex
