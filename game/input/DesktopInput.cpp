/*
 * Polls keyboard and mouse every frame and passes the result on in two ways: lasting values such
 * as movement and look go into the static InputController, and single actions go out through
 * Events. Update first brings the keys up to date, then passes a series of gates whose order
 * matters: a paused game ends it at once, the weapon choice ends it after movement, and a pad in
 * use keeps it from writing the shared axes. The cursor follows the pause, resume and death events
 * between Awake and OnDestroy.
 */
#include "game/input/DesktopInput.h"

#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "game/core/Events.h"
#include "game/core/InputController.h"
#include "game/input/KeyBindings.h"
#include "game/player/PlayerBehaviour.h"
#include "game/ui/menu/GameManager.h"

namespace Korvex {

using Nimbra::Bind;
using Nimbra::Events;

namespace {

// The slot of the gun in hand; -1 (none) without a player.
int CurrentWeaponIndex() {
  const PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  return player ? player->CurrentWeaponIndex() : -1;
}

}  // namespace

void DesktopInput::LockCursor() {
  kx::Cursor::SetLockState(kx::CursorLockMode::Locked);
  kx::Cursor::SetVisible(false);
}

void DesktopInput::UnlockCursor() {
  kx::Cursor::SetLockState(kx::CursorLockMode::None);
  kx::Cursor::SetVisible(true);
}

void DesktopInput::Awake() {
  if (isCursorLocked) LockCursor();
  Events::GamePaused += Bind(this, &DesktopInput::OnGamePaused);
  Events::GameResumed += Bind(this, &DesktopInput::OnGameResumed);
  Events::PlayerDied += Bind(this, &DesktopInput::OnPlayerDied);
  subscribed_ = true;
}

void DesktopInput::OnDestroy() {
  // Without a matching Awake, or on a second call, there is nothing to remove.
  if (!subscribed_) return;
  subscribed_ = false;
  Events::GamePaused -= Bind(this, &DesktopInput::OnGamePaused);
  Events::GameResumed -= Bind(this, &DesktopInput::OnGameResumed);
  Events::PlayerDied -= Bind(this, &DesktopInput::OnPlayerDied);
}

void DesktopInput::OnGamePaused() {
  if (isCursorLocked) UnlockCursor();
}

void DesktopInput::OnGameResumed() {
  if (isCursorLocked) LockCursor();
}

void DesktopInput::OnPlayerDied() {
  if (isCursorLocked) UnlockCursor();
}

void DesktopInput::RefreshBindings() {
  if (bindingsVersion_ == KeyBindings::Version()) return;
  // Versions start at 1, so 0 marks the first call. The level's keys must be saved now, before
  // ApplyTo writes rebound ones over them; saved later, a rebound key would pass for the level's
  // own.
  if (bindingsVersion_ == 0) levelKeys_ = KeyBindings::KeysOf(*this);
  bindingsVersion_ = KeyBindings::Version();
  // Starting over from the saved keys lets a reset show: if the level gives Space and J was
  // stored, deleting J brings Space back here.
  KeyBindings::ApplyTo(*this, levelKeys_);
  // A missing value reads as 0, which the sensitivity getters take as "use mouseSensitivity".
  storedSensitivityX_ = kx::Prefs::GetFloat(KeyBindings::XSensitivityKey, 0.0f);
  storedSensitivityY_ = kx::Prefs::GetFloat(KeyBindings::YSensitivityKey, 0.0f);
  invertLook_ = kx::Prefs::GetInt(KeyBindings::InvertedKey, 0) == 1;
}

void DesktopInput::Update() {
  RefreshBindings();
  using kx::Input::GetKey;
  using kx::Input::GetKeyDown;
  using kx::Input::GetKeyUp;

  // While paused nothing is read, not even the pause key; movement keeps its last values.
  if (GameManager::IsGamePaused()) {
    // Look is a per-frame amount held in shared state, so it has to be cleared or the last mouse
    // movement would remain there.
    InputController::VerticalRotation = 0.0f;
    InputController::HorizontalRotation = 0.0f;
    return;
  }

  // The choice screen needs a free cursor whatever this component manages.
  if (GetKeyDown(chooseWeaponKeyCode)) {
    isWeaponChoose = true;
    UnlockCursor();
    Events::WeaponChooseStartRequest.Call();
  } else if (GetKeyUp(chooseWeaponKeyCode)) {
    isWeaponChoose = false;
    LockCursor();
    Events::WeaponChooseFinishRequest.Call();
  }

  // While a game controller is the device in use its sticks hold the shared state.
  const bool padInUse = kx::Input::LastDevice() == kx::InputDevice::Pad;
  if (!padInUse) {
    InputController::VerticalMovement = kx::Input::GetAxis("Vertical");
    InputController::HorizontalMovement = kx::Input::GetAxis("Horizontal");
  }

  // Movement above is still written while choosing, but look is held at zero and none of the keys
  // below are read, pause included.
  if (isWeaponChoose) {
    InputController::VerticalRotation = 0.0f;
    InputController::HorizontalRotation = 0.0f;
    return;
  }
  if (!padInUse) {
    InputController::VerticalRotation =
        kx::Input::GetAxis("Mouse Y") * SensitivityY() * (invertLook_ ? -1.0f : 1.0f);
    InputController::HorizontalRotation = kx::Input::GetAxis("Mouse X") * SensitivityX();
  }

  if (GetKeyDown(pauseGameKeyCode)) Events::GamePauseRequested.Call();

  if (!padInUse) {
    InputController::IsRun = GetKey(runKeyCode);
    InputController::IsBrakePressed = GetKey(carBrakeKeyCode);
  }

  if (GetKeyDown(jumpKeyCode)) Events::JumpRequested.Call();
  if (GetKeyDown(crouchKeyCode)) Events::CrouchRequested.Call();
  if (GetKey(fireKeyCode)) Events::FireRequested.Call();
  if (GetKeyDown(reloadKeyCode)) Events::ReloadRequested.Call();
  if (GetKeyDown(dropWeaponKeyCode)) Events::DropWeaponRequested.Call(CurrentWeaponIndex());
  if (GetKeyDown(aimKeyCode)) Events::AimActivateRequested.Call();

  // These are separate checks, so two digits pressed in one frame send two requests, the lower
  // index first.
  for (size_t i = 0; i < swapWeaponKeyCodes.size(); ++i)
    if (GetKeyDown(swapWeaponKeyCodes[i])) Events::SwapWeaponRequested.Call(static_cast<int>(i) - 1);

  if (GetKeyDown(grenadeKeyCode))
    Events::GrenadeStartThrowRequest.Call();
  else if (GetKeyUp(grenadeKeyCode))
    Events::GrenadeFinishThrowRequest.Call();

  if (GetKeyDown(useVehicleKeyCode)) Events::UseVehicleRequested.Call();
}

}  // namespace Korvex
