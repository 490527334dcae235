/*
 * Registers the touch components under string names, with the fields content can set and the
 * operations it can call. The strings are separate from the C++ identifiers, so a member can be
 * renamed in code while its registered name stays the same for content.
 */
#include "game/ui/mobile/Registration.h"

#include "engine/content/ValueKinds.h"
#include "game/ui/mobile/MobileInputPanels.h"
#include "game/ui/mobile/PointerStay.h"
#include "game/ui/mobile/TouchControlsVisibility.h"
#include "game/ui/mobile/Touchpad.h"
#include "game/ui/mobile/VirtualJoystick.h"

namespace Korvex {

void RegisterMobileTypes(kx::content::Registry& r) {
  // The background image must be a raycast target, or the joystick logs an error in Start.
  r.Component<VirtualJoystick>("Korvex.VirtualJoystick")
      .Field("_imgBackground", &VirtualJoystick::_imgBackground)
      .Field("_imgJoystick", &VirtualJoystick::_imgJoystick);
  // With _saveData on, Awake replaces both registered sensitivities with the stored ones.
  r.Component<Touchpad>("Korvex.Touchpad")
      .Field("_sensitivity", &Touchpad::_sensitivity)
      .Field("_scopeSensitivity", &Touchpad::_scopeSensitivity)
      .Field("_saveData", &Touchpad::_saveData);
  // This event repeats every frame while held, which suits OnFireStay.
  r.Component<UI::PointerStay>("Korvex.UI.PointerStay")
      .Field("pointerStayEvent", &UI::PointerStay::pointerStayEvent);
  // Down and up are separate events, matching the paired operations of the grenade and driving
  // buttons.
  r.Component<UI::PointerPress>("Korvex.UI.PointerPress")
      .Field("onPointerDown", &UI::PointerPress::onPointerDown)
      .Field("onPointerUp", &UI::PointerPress::onPointerUp);
  r.Component<UI::TouchControlsVisibility>("Korvex.UI.TouchControlsVisibility")
      .Field("controls", &UI::TouchControlsVisibility::controls);

  // The second name gives the base type, in line with the C++ base class of the panels.
  r.Component<UI::PermanentMobileInput>("Korvex.UI.PermanentMobileInput", "Nimbra.UI.CanvasElement")
      .Field("touchpads", &UI::PermanentMobileInput::touchpads)
      .Operation("OnPauseGameClick", &UI::PermanentMobileInput::OnPauseGameClick);
  // Only button actions are operations; handlers such as OnGameResumed are bound in code by
  // Subscribe.
  r.Component<UI::PlayerMobileInput>("Korvex.UI.PlayerMobileInput", "Nimbra.UI.CanvasElement")
      .Field("joystick", &UI::PlayerMobileInput::joystick)
      .Operation("OnCrouchClick", &UI::PlayerMobileInput::OnCrouchClick)
      .Operation("OnJumpClick", &UI::PlayerMobileInput::OnJumpClick)
      .Operation("OnGrenadeThrowDown", &UI::PlayerMobileInput::OnGrenadeThrowDown)
      .Operation("OnGrenadeThrowUp", &UI::PlayerMobileInput::OnGrenadeThrowUp)
      .Operation("OnWeaponChooseRequest", &UI::PlayerMobileInput::OnWeaponChooseRequest);
  r.Component<UI::PlayerWeaponMobileInput>("Korvex.UI.PlayerWeaponMobileInput", "Nimbra.UI.CanvasElement")
      .Operation("OnFireStay", &UI::PlayerWeaponMobileInput::OnFireStay)
      .Operation("OnReloadClick", &UI::PlayerWeaponMobileInput::OnReloadClick)
      .Operation("OnAimActivateClick", &UI::PlayerWeaponMobileInput::OnAimActivateClick);
  // Bind each Down together with its Up: with the Up left out, an axis would stay at 1 or -1 after
  // the finger lifts, until another button resets it or the panel is disabled.
  r.Component<UI::VehicleMobileInput>("Korvex.UI.VehicleMobileInput", "Nimbra.UI.CanvasElement")
      .Operation("OnVehicleFwdDown", &UI::VehicleMobileInput::OnVehicleFwdDown)
      .Operation("OnVehicleFwdUp", &UI::VehicleMobileInput::OnVehicleFwdUp)
      .Operation("OnVehicleBwdDown", &UI::VehicleMobileInput::OnVehicleBwdDown)
      .Operation("OnVehicleBwdUp", &UI::VehicleMobileInput::OnVehicleBwdUp)
      .Operation("OnVehicleRightDown", &UI::VehicleMobileInput::OnVehicleRightDown)
      .Operation("OnVehicleRightUp", &UI::VehicleMobileInput::OnVehicleRightUp)
      .Operation("OnVehicleLeftDown", &UI::VehicleMobileInput::OnVehicleLeftDown)
      .Operation("OnVehicleLeftUp", &UI::VehicleMobileInput::OnVehicleLeftUp)
      .Operation("OnBrakeDown", &UI::VehicleMobileInput::OnBrakeDown)
      .Operation("OnBrakeUp", &UI::VehicleMobileInput::OnBrakeUp);
}

}  // namespace Korvex
