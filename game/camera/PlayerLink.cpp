// The camera's view of the player. Built against the player module when the build has it; a build
// without the player sees no player (standing, no gun in hand).
#include "game/camera/TPSCamera.h"

#ifdef KX_CAMERA_HAS_PLAYER
#include "game/player/PlayerBehaviour.h"
#include "game/player/PlayerWeapon.h"
#endif

namespace Korvex {

bool TPSCamera::IsPlayerCrouching() const {
#ifdef KX_CAMERA_HAS_PLAYER
  const PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  return player && player->IsCrouching();
#else
  return false;
#endif
}

bool TPSCamera::GetPlayerWeapon(CameraWeaponInfo& out) const {
#ifdef KX_CAMERA_HAS_PLAYER
  const PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  const PlayerWeapon* weapon = player ? player->CurrentWeaponBehaviour() : nullptr;
  if (!weapon) return false;
  out.shootFrequency = weapon->ShootFrequency;
  out.cameraShakeForce = weapon->CameraShakeForce;
  out.minDeviationAlongY = weapon->MinDeviationAlongY;
  out.maxDeviationAlongY = weapon->MaxDeviationAlongY;
  out.deviationAlongX = weapon->DeviationAlongX;
  out.scopeCameraPosition = weapon->ScopeSettings.CameraPosition.Get();
  out.scopeFieldOfView = weapon->ScopeSettings.FieldOfView;
  return true;
#else
  (void)out;
  return false;
#endif
}

kx::Transform* TPSCamera::GetDrivingVehicle() const {
#ifdef KX_CAMERA_HAS_PLAYER
  const PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  kx::Component* vehicle = player ? player->DrivingVehicle() : nullptr;
  return vehicle ? vehicle->transform() : nullptr;
#else
  return nullptr;
#endif
}

}  // namespace Korvex
