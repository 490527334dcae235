/*
 * Shows and hides the touch panels as game events arrive, and turns their widgets into
 * InputController values and request events. Subscribe ties a panel to the events that move it,
 * and Unsubscribe undoes the same ties. While enabled, the look and stick panels poll their
 * widgets in Update, whereas the driving buttons write on press and release. The panels share the
 * InputController axes, so they keep flags for what they wrote or hold, and OnDisable resets only
 * that.
 */
#include "game/ui/mobile/MobileInputPanels.h"

#include "game/core/Events.h"
#include "game/core/InputController.h"
#include "game/player/PlayerBehaviour.h"
#include "game/ui/mobile/Touchpad.h"
#include "game/ui/mobile/VirtualJoystick.h"

namespace Korvex::UI {

using Nimbra::Bind;
using Nimbra::Events;
using Nimbra::UI::CanvasElement;

// PermanentMobileInput

void PermanentMobileInput::Subscribe() {
  CanvasElement::Subscribe();
  // No vehicle event is bound here: the look areas stay up on foot and while driving, so a resume
  // needs no check of the player either.
  Events::SceneLoaded += Bind(this, &CanvasElement::Show);
  Events::GameResumed += Bind(this, &CanvasElement::Show);
  Events::GamePaused += Bind(this, &CanvasElement::Hide);
  Events::GameFinished += Bind(this, &CanvasElement::Hide);
}

// Each removal repeats the object and method of one addition in Subscribe. A handler added there
// needs its counterpart here, or the event keeps a binding to this panel.
void PermanentMobileInput::Unsubscribe() {
  CanvasElement::Unsubscribe();
  Events::SceneLoaded -= Bind(this, &CanvasElement::Show);
  Events::GameResumed -= Bind(this, &CanvasElement::Show);
  Events::GamePaused -= Bind(this, &CanvasElement::Hide);
  Events::GameFinished -= Bind(this, &CanvasElement::Hide);
}

void PermanentMobileInput::Update() {
  for (auto& handle : touchpads) {
    Touchpad* pad = handle.Get();
    if (!pad) continue;
    bool pressed = pad->IsPressed();
    // A pad that is not pressed writes zeros, so with no finger down the look input ends at 0
    // instead of repeating the last delta.
    InputController::VerticalRotation = pressed ? pad->VerticalValue() : 0.0f;
    InputController::HorizontalRotation = pressed ? pad->HorizontalValue() : 0.0f;
    // Zeros count as written too. With no pad to resolve, nothing is written and the flag stays as
    // it was.
    wroteLook_ = true;
    // Stopping here keeps a later pad from overwriting the look with its own zeros: with a finger
    // on the first of two pads, the second is not read.
    if (pressed) break;
  }
}

void PermanentMobileInput::OnDisable() {
  CanvasElement::OnDisable();
  // The last delta written would otherwise go on turning the view while the panel is away.
  if (wroteLook_) {
    InputController::VerticalRotation = 0.0f;
    InputController::HorizontalRotation = 0.0f;
    wroteLook_ = false;
  }
}

void PermanentMobileInput::OnPauseGameClick() { Events::GamePauseRequested.Call(); }

// PlayerMobileInput

void PlayerMobileInput::Subscribe() {
  CanvasElement::Subscribe();
  Events::SceneLoaded += Bind(this, &CanvasElement::Show);
  Events::GamePaused += Bind(this, &CanvasElement::Hide);
  // Play may have been paused in a vehicle, where an unconditional Show would bring the on-foot
  // controls up beside the driving ones.
  Events::GameResumed += Bind(this, &PlayerMobileInput::OnGameResumed);
  Events::GameFinished += Bind(this, &CanvasElement::Hide);
  Events::PlayerGetInVehicle += Bind(this, &CanvasElement::Hide);
  Events::PlayerGetOutVehicle += Bind(this, &CanvasElement::Show);
}

void PlayerMobileInput::Unsubscribe() {
  CanvasElement::Unsubscribe();
  Events::SceneLoaded -= Bind(this, &CanvasElement::Show);
  Events::GamePaused -= Bind(this, &CanvasElement::Hide);
  Events::GameResumed -= Bind(this, &PlayerMobileInput::OnGameResumed);
  Events::GameFinished -= Bind(this, &CanvasElement::Hide);
  Events::PlayerGetInVehicle -= Bind(this, &CanvasElement::Hide);
  Events::PlayerGetOutVehicle -= Bind(this, &CanvasElement::Show);
}

void PlayerMobileInput::OnGameResumed() {
  const PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  if (!player) return;
  if (!player->IsDrivingVehicle()) Show();
}

void PlayerMobileInput::Update() { UpdateMoveInput(); }

void PlayerMobileInput::UpdateMoveInput() {
  VirtualJoystick* stick = joystick.Get();
  if (!stick) return;
  // The stick is copied every frame, centred or not, so while this panel is enabled it replaces
  // what was written to the movement axes earlier in the frame.
  InputController::HorizontalMovement = stick->HorizontalValue();
  InputController::VerticalMovement = stick->VerticalValue();
  InputController::IsRun = stick->IsRun();
  wroteMove_ = true;
}

void PlayerMobileInput::OnDisable() {
  CanvasElement::OnDisable();
  // Getting into a car with the stick pushed must not leave the car driving itself.
  if (wroteMove_) {
    InputController::HorizontalMovement = 0.0f;
    InputController::VerticalMovement = 0.0f;
    InputController::IsRun = false;
    wroteMove_ = false;
  }
  // Finishing the throw here answers the start request already raised. The call also clears
  // grenadeHeld_, so a second disable raises nothing.
  if (grenadeHeld_) OnGrenadeThrowUp();
}

void PlayerMobileInput::OnCrouchClick() { Events::CrouchRequested.Call(); }
void PlayerMobileInput::OnJumpClick() { Events::JumpRequested.Call(); }

void PlayerMobileInput::OnGrenadeThrowDown() {
  // Set before the event, so a listener that asks IsGrenadeHeld during the call already gets true.
  grenadeHeld_ = true;
  Events::GrenadeStartThrowRequest.Call();
}

void PlayerMobileInput::OnGrenadeThrowUp() {
  grenadeHeld_ = false;
  Events::GrenadeFinishThrowRequest.Call();
}

void PlayerMobileInput::OnWeaponChooseRequest() { Events::WeaponChooseStartRequest.Call(); }

// PlayerWeaponMobileInput

void PlayerWeaponMobileInput::Subscribe() {
  CanvasElement::Subscribe();
  // Showing needs the player both on foot and armed, and these four handlers check both through
  // NeedShow. Getting out of a car unarmed, for instance, leaves the panel hidden.
  Events::SceneLoaded += Bind(this, &PlayerWeaponMobileInput::NeedShow);
  Events::GameResumed += Bind(this, &PlayerWeaponMobileInput::NeedShow);
  Events::PlayerGetOutVehicle += Bind(this, &PlayerWeaponMobileInput::NeedShow);
  Events::PlayerShowWeapon += Bind(this, &PlayerWeaponMobileInput::NeedShow);
  Events::PlayerDropWeapon += Bind(this, &PlayerWeaponMobileInput::OnPlayerDropWeapon);
  Events::PlayerHideWeapon += Bind(this, &CanvasElement::Hide);
  Events::GamePaused += Bind(this, &CanvasElement::Hide);
  Events::GameFinished += Bind(this, &CanvasElement::Hide);
  Events::PlayerGetInVehicle += Bind(this, &CanvasElement::Hide);
}

void PlayerWeaponMobileInput::Unsubscribe() {
  CanvasElement::Unsubscribe();
  Events::SceneLoaded -= Bind(this, &PlayerWeaponMobileInput::NeedShow);
  Events::GameResumed -= Bind(this, &PlayerWeaponMobileInput::NeedShow);
  Events::PlayerGetOutVehicle -= Bind(this, &PlayerWeaponMobileInput::NeedShow);
  Events::PlayerShowWeapon -= Bind(this, &PlayerWeaponMobileInput::NeedShow);
  Events::PlayerDropWeapon -= Bind(this, &PlayerWeaponMobileInput::OnPlayerDropWeapon);
  Events::PlayerHideWeapon -= Bind(this, &CanvasElement::Hide);
  Events::GamePaused -= Bind(this, &CanvasElement::Hide);
  Events::GameFinished -= Bind(this, &CanvasElement::Hide);
  Events::PlayerGetInVehicle -= Bind(this, &CanvasElement::Hide);
}

// A failed check leaves the panel as it is; hiding is the work of the other handlers bound in
// Subscribe.
void PlayerWeaponMobileInput::NeedShow() {
  const PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  if (!player) return;
  if (!player->IsDrivingVehicle() && !player->IsUnarmedMode()) Show();
}

// Adapts an event that carries the weapon to the plain Hide. The pointer is not read, so it may be
// null.
void PlayerWeaponMobileInput::OnPlayerDropWeapon(PlayerWeapon*) { Hide(); }

// One call raises one request, so sustained fire needs a caller that repeats every frame, as
// PointerStay does.
void PlayerWeaponMobileInput::OnFireStay() { Events::FireRequested.Call(); }
void PlayerWeaponMobileInput::OnReloadClick() { Events::ReloadRequested.Call(); }
void PlayerWeaponMobileInput::OnAimActivateClick() { Events::AimActivateRequested.Call(); }

// VehicleMobileInput

void VehicleMobileInput::Subscribe() {
  CanvasElement::Subscribe();
  // SceneLoaded is not bound, so loading a level does not bring these buttons up by itself.
  Events::PlayerGetInVehicle += Bind(this, &CanvasElement::Show);
  Events::PlayerGetOutVehicle += Bind(this, &CanvasElement::Hide);
  Events::GamePaused += Bind(this, &CanvasElement::Hide);
  Events::GameResumed += Bind(this, &VehicleMobileInput::OnGameResumed);
  Events::GameFinished += Bind(this, &CanvasElement::Hide);
}

void VehicleMobileInput::Unsubscribe() {
  CanvasElement::Unsubscribe();
  Events::PlayerGetInVehicle -= Bind(this, &CanvasElement::Show);
  Events::PlayerGetOutVehicle -= Bind(this, &CanvasElement::Hide);
  Events::GamePaused -= Bind(this, &CanvasElement::Hide);
  Events::GameResumed -= Bind(this, &VehicleMobileInput::OnGameResumed);
  Events::GameFinished -= Bind(this, &CanvasElement::Hide);
}

// The complement of the on-foot panel's check: after a resume, IsDrivingVehicle picks one of the
// two panels.
void VehicleMobileInput::OnGameResumed() {
  const PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  if (!player) return;
  if (player->IsDrivingVehicle()) Show();
}

void VehicleMobileInput::OnDisable() {
  // Releasing only what is held avoids clearing axis values written elsewhere, such as by the
  // on-foot stick. The forward and right releases also serve backward and left, because each pair
  // shares a flag and an axis.
  CanvasElement::OnDisable();
  // A pause with the accelerator held must not leave the car driving itself after the resume.
  if (verticalHeld_) OnVehicleFwdUp();
  if (horizontalHeld_) OnVehicleRightUp();
  if (brakeHeld_) OnBrakeUp();
}

// A button gives full deflection at once, with none of the stick's values in between.
void VehicleMobileInput::OnVehicleFwdDown() {
  verticalHeld_ = true;
  InputController::VerticalMovement = 1.0f;
}
void VehicleMobileInput::OnVehicleFwdUp() {
  verticalHeld_ = false;
  InputController::VerticalMovement = 0.0f;
}
void VehicleMobileInput::OnVehicleBwdDown() {
  verticalHeld_ = true;
  InputController::VerticalMovement = -1.0f;
}
void VehicleMobileInput::OnVehicleBwdUp() {
  verticalHeld_ = false;
  InputController::VerticalMovement = 0.0f;
}
void VehicleMobileInput::OnVehicleRightDown() {
  horizontalHeld_ = true;
  InputController::HorizontalMovement = 1.0f;
}
void VehicleMobileInput::OnVehicleRightUp() {
  horizontalHeld_ = false;
  InputController::HorizontalMovement = 0.0f;
}
void VehicleMobileInput::OnVehicleLeftDown() {
  horizontalHeld_ = true;
  InputController::HorizontalMovement = -1.0f;
}
void VehicleMobileInput::OnVehicleLeftUp() {
  horizontalHeld_ = false;
  InputController::HorizontalMovement = 0.0f;
}
// The brake has its own flag and value, so it can be held together with either axis.
void VehicleMobileInput::OnBrakeDown() {
  brakeHeld_ = true;
  InputController::IsBrakePressed = true;
}
void VehicleMobileInput::OnBrakeUp() {
  brakeHeld_ = false;
  InputController::IsBrakePressed = false;
}

}  // namespace Korvex::UI
