// The camera's view of the player: its stance, the gun in its hands and the car it drives.
#include "game/camera/TPSCamera.h"
#include "game/player/PlayerBehaviour.h"
#include "game/player/PlayerWeapon.h"

namespace Korvex {

// False when there is no player, so the camera treats that case as standing.
bool TPSCamera::IsPlayerCrouching() const {
  const PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  return player && player->IsCrouching();
}

// Copies the current weapon's values into out. On false, out is untouched and must not be read as
// fresh data.
bool TPSCamera::GetPlayerWeapon(CameraWeaponInfo& out) const {
  const PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  const PlayerWeapon* weapon = player ? player->CurrentWeaponBehaviour() : nullptr;
  if (!weapon) return false;
  out.shootFrequency = weapon->ShootFrequency;
  out.cameraShakeForce = weapon->CameraShakeForce;
  out.minDeviationAlongY = weapon->MinDeviationAlongY;
  out.maxDeviationAlongY = weapon->MaxDeviationAlongY;
  out.deviationAlongX = weapon->DeviationAlongX;
  // The scope position may be null even when the result is true; callers must check it separately.
  out.scopeCameraPosition = weapon->ScopeSettings.CameraPosition.Get();
  out.scopeFieldOfView = weapon->ScopeSettings.FieldOfView;
  return true;
}

// Null covers both no player and a player on foot, so the camera can use the result as its test
// for driving.
kx::Transform* TPSCamera::GetDrivingVehicle() const {
  const PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  kx::Component* vehicle = player ? player->DrivingVehicle() : nullptr;
  return vehicle ? vehicle->transform() : nullptr;
}

}  // namespace Korvex
