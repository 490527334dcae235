/*
 * Declares the shared events through which senders and handlers meet without knowing each other.
 * Each event is a static object holding its own subscriber list: code adds a callback with += or
 * Subscribe, and Call runs the list at once on the caller's stack. A subscription lasts until it
 * is removed or cleared, so a bound target has to unsubscribe before it is destroyed. All() gives
 * the same objects as a list, without their argument types.
 */
#pragma once
// The game's catalogue of events. Every member exists from program start (constant-initialised),
// named after itself; raisers and subscribers never check for a missing event.
#include <array>

#include "game/core/Event.h"

namespace Korvex {
// Forward declarations are enough, since the events only pass pointers to these classes.
class PlayerWeapon;
class EnemyBullet;
class ZombieBehaviour;
class EnemyBehaviour;
}  // namespace Korvex

// #Name turns the identifier into the event's name, so renaming a member also changes the logged
// text. inline allows the definition in a header included by many sources, and constinit makes the
// build fail if the constructor could not run at compile time.
#define NIMBRA_EVENT(Type, Name) \
  static inline constinit Type Name { #Name }

namespace Nimbra {

class Events {
 public:
  Events() = delete;

  // Application and scene
  NIMBRA_EVENT(Event<>, ApplicationPaused);
  NIMBRA_EVENT(Event<>, ApplicationResumed);
  NIMBRA_EVENT(Event<>, SceneLoaded);
  NIMBRA_EVENT(Event<>, SceneUnload);

  // Game requests and notifications
  NIMBRA_EVENT(Event<>, GamePauseRequested);
  NIMBRA_EVENT(Event<>, GameResumeRequested);
  NIMBRA_EVENT(Event<>, GameReplayRequested);
  NIMBRA_EVENT(Event<>, GameLoadHomeSceneRequested);
  NIMBRA_EVENT(Event<>, GamePaused);
  NIMBRA_EVENT(Event<>, GameResumed);
  NIMBRA_EVENT(Event<>, GameFinished);
  NIMBRA_EVENT(Event<>, GameReplay);
  NIMBRA_EVENT(Event<>, GameLoadHomeScene);

  // Player requests
  NIMBRA_EVENT(Event<>, JumpRequested);
  NIMBRA_EVENT(Event<>, CrouchRequested);
  NIMBRA_EVENT(Event<>, FireRequested);
  NIMBRA_EVENT(Event<>, ReloadRequested);
  NIMBRA_EVENT(Event<>, AimActivateRequested);
  NIMBRA_EVENT(Event<>, WeaponChooseStartRequest);
  NIMBRA_EVENT(Event<>, WeaponChooseFinishRequest);
  // The argument list is part of the type: a handler bound here takes an int, and one without
  // parameters does not compile.
  NIMBRA_EVENT(Event<int>, SwapWeaponRequested);
  NIMBRA_EVENT(Event<int>, DropWeaponRequested);
  NIMBRA_EVENT(Event<>, UseVehicleRequested);
  NIMBRA_EVENT(Event<>, GrenadeStartThrowRequest);
  NIMBRA_EVENT(Event<>, GrenadeFinishThrowRequest);

  // Menu screens
  NIMBRA_EVENT(Event<>, RequestMenu);
  NIMBRA_EVENT(Event<>, RequestMenuSettings);
  NIMBRA_EVENT(Event<>, RequestMenuWeapon);
  NIMBRA_EVENT(Event<>, RequestMenuLocation);
  NIMBRA_EVENT(Event<int>, RequestMenuDownloading);
  NIMBRA_EVENT(Event<>, MenuClickSound);

  // Player notifications
  NIMBRA_EVENT(Event<>, PlayerAimActivated);
  NIMBRA_EVENT(Event<>, PlayerAimDeactivated);
  NIMBRA_EVENT(Event<>, PlayerStartGrenadeThrow);
  NIMBRA_EVENT(Event<>, PlayerFinishGreandeThrow);
  NIMBRA_EVENT(Event<Korvex::PlayerWeapon*>, PlayerPickedUpWeapon);
  NIMBRA_EVENT(Event<Korvex::PlayerWeapon*>, PlayerDropWeapon);
  NIMBRA_EVENT(Event<>, PlayerHideWeapon);
  NIMBRA_EVENT(Event<>, PlayerShowWeapon);
  NIMBRA_EVENT(Event<>, PlayerChangedWeapon);
  NIMBRA_EVENT(Event<>, PlayerReloaded);
  NIMBRA_EVENT(Event<>, PlayerStand);
  NIMBRA_EVENT(Event<>, PlayerCrouch);
  NIMBRA_EVENT(Event<>, PlayerFire);
  NIMBRA_EVENT(Event<>, PlayerDied);
  NIMBRA_EVENT(Event<>, PlayerDetectVehicle);
  NIMBRA_EVENT(Event<>, PlayerUndetectVehicle);
  NIMBRA_EVENT(Event<>, PlayerGetInVehicle);
  NIMBRA_EVENT(Event<>, PlayerGetOutVehicle);
  NIMBRA_EVENT(Event<>, PlayerChangedHP);
  NIMBRA_EVENT(Event<Korvex::EnemyBullet*>, PlayerBulletHit);
  NIMBRA_EVENT(Event<Korvex::ZombieBehaviour*>, PlayerZombieHit);

  // Enemies and zombies
  NIMBRA_EVENT(Event<Korvex::EnemyBehaviour*>, EnemyCreated);
  NIMBRA_EVENT(Event<Korvex::EnemyBehaviour*>, EnemyKilled);
  NIMBRA_EVENT(Event<>, EnemyHeadshot);
  NIMBRA_EVENT(Event<Korvex::ZombieBehaviour*>, ZombieCreated);
  NIMBRA_EVENT(Event<Korvex::ZombieBehaviour*>, ZobmieKilled);
  NIMBRA_EVENT(Event<>, ZombieHeadshot);

  // Sizes the array in All(), so a new event needs this number raised and an entry added there. By
  // group: 4 + 9 + 12 + 6 + 21 + 6 = 58.
  static constexpr size_t kCount = 58;
  // Every member, in declaration order.
  static const std::array<IEvent*, kCount>& All();
  // Drops every subscription, so each test starts from an empty bus.
  static void ResetAllForTests();
};

}  // namespace Nimbra

#undef NIMBRA_EVENT
