/*
 * Puts events of different argument types behind one array of IEvent pointers, so that they can be
 * walked together. ResetAllForTests reaches them only through All(), so an event left out of the
 * array would keep its subscribers.
 */
#include "game/core/Events.h"

#include <stdexcept>
#include <string>

#include "engine/core/Log.h"

namespace Nimbra {

void IEvent::ThrowSubscribeException() const {
  // A string_view does not concatenate with a string, hence the copy of the name.
  kx::Log::Exception(std::runtime_error("Event duplicate subscription detected: " + std::string(name_)));
}

const std::array<IEvent*, Events::kCount>& Events::All() {
  // Built on the first call. More than kCount entries do not compile, but fewer leave null
  // pointers at the end, which ResetAllForTests would dereference.
  static const std::array<IEvent*, kCount> all = {
      &ApplicationPaused,
      &ApplicationResumed,
      &SceneLoaded,
      &SceneUnload,
      &GamePauseRequested,
      &GameResumeRequested,
      &GameReplayRequested,
      &GameLoadHomeSceneRequested,
      &GamePaused,
      &GameResumed,
      &GameFinished,
      &GameReplay,
      &GameLoadHomeScene,
      &JumpRequested,
      &CrouchRequested,
      &FireRequested,
      &ReloadRequested,
      &AimActivateRequested,
      &WeaponChooseStartRequest,
      &WeaponChooseFinishRequest,
      &SwapWeaponRequested,
      &DropWeaponRequested,
      &UseVehicleRequested,
      &GrenadeStartThrowRequest,
      &GrenadeFinishThrowRequest,
      &RequestMenu,
      &RequestMenuSettings,
      &RequestMenuWeapon,
      &RequestMenuLocation,
      &RequestMenuDownloading,
      &MenuClickSound,
      &PlayerAimActivated,
      &PlayerAimDeactivated,
      &PlayerStartGrenadeThrow,
      &PlayerFinishGreandeThrow,
      &PlayerPickedUpWeapon,
      &PlayerDropWeapon,
      &PlayerHideWeapon,
      &PlayerShowWeapon,
      &PlayerChangedWeapon,
      &PlayerReloaded,
      &PlayerStand,
      &PlayerCrouch,
      &PlayerFire,
      &PlayerDied,
      &PlayerDetectVehicle,
      &PlayerUndetectVehicle,
      &PlayerGetInVehicle,
      &PlayerGetOutVehicle,
      &PlayerChangedHP,
      &PlayerBulletHit,
      &PlayerZombieHit,
      &EnemyCreated,
      &EnemyKilled,
      &EnemyHeadshot,
      &ZombieCreated,
      &ZobmieKilled,
      &ZombieHeadshot,
  };
  return all;
}

void Events::ResetAllForTests() {
  // Clear also zeroes the pending count of calls under way, so a reset made inside a handler ends
  // them once that handler returns.
  for (IEvent* e : All()) e->Clear();
}

}  // namespace Nimbra
