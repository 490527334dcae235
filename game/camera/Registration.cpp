/*
 * Describes the camera and its two groups of settings to the content registry, so that level
 * content can fill the fields and call the camera's operations by name. The settings are plain
 * records; the camera component holds one of each, for following the player on foot and for
 * following a vehicle.
 */
#include "game/camera/Registration.h"

#include "engine/content/ValueKinds.h"
#include "game/camera/TPSCamera.h"

namespace Korvex {

void RegisterCameraTypes(kx::content::Registry& r) {
  // Standing and crouching have separate angle limits, and crouching also has a pivot offset.
  r.Record<PlayerCameraSettings>("Korvex.PlayerCameraSettings")
      .Field("wallLayers", &PlayerCameraSettings::wallLayers)
      .Field("normalFieldOfView", &PlayerCameraSettings::normalFieldOfView)
      .Field("standMinAngle", &PlayerCameraSettings::standMinAngle)
      .Field("standMaxAngle", &PlayerCameraSettings::standMaxAngle)
      .Field("crouchMinAngle", &PlayerCameraSettings::crouchMinAngle)
      .Field("crouchMaxAngle", &PlayerCameraSettings::crouchMaxAngle)
      .Field("crouchPivotPositionOffset", &PlayerCameraSettings::crouchPivotPositionOffset);
  // Has its own wallLayers and field of view, independent of those in the player's record.
  r.Record<VehicleCameraSettings>("Korvex.VehicleCameraSettings")
      .Field("fieldOfView", &VehicleCameraSettings::fieldOfView)
      .Field("distanceToVehicle", &VehicleCameraSettings::distanceToVehicle)
      .Field("normalVehiclePitch", &VehicleCameraSettings::normalVehiclePitch)
      .Field("vehiclePitchMinMax", &VehicleCameraSettings::vehiclePitchMinMax)
      .Field("minTouchTime", &VehicleCameraSettings::minTouchTime)
      .Field("wallLayers", &VehicleCameraSettings::wallLayers);
  // The operations are handlers for player events, bound by name so that content can call them.
  // Renaming a method in C++ is harmless to content as long as the quoted name stays the same.
  r.Component<TPSCamera>("Korvex.TPSCamera", "Nimbra.Core.Base")
      .Field("target", &TPSCamera::target)
      .Field("pivot", &TPSCamera::pivot)
      .Field("cameraContainer", &TPSCamera::cameraContainer)
      .Field("cameraTransform", &TPSCamera::cameraTransform)
      .Field("playerCameraSettings", &TPSCamera::playerCameraSettings)
      .Field("vehicleCameraSettings", &TPSCamera::vehicleCameraSettings)
      .Operation("OnPlayerAimActivated", &TPSCamera::OnPlayerAimActivated)
      .Operation("OnPlayerAimDeactivated", &TPSCamera::OnPlayerAimDeactivated)
      .Operation("OnPlayerCrouch", &TPSCamera::OnPlayerCrouch)
      .Operation("OnPlayerStand", &TPSCamera::OnPlayerStand)
      .Operation("OnPlayerFire", &TPSCamera::OnPlayerFire)
      .Operation("OnPlayerDied", &TPSCamera::OnPlayerDied);
}

}  // namespace Korvex
