#pragma once
// The four on-screen control panels of a touch level. Each shows and hides with the state of play,
// copies its widgets into the shared input state each frame while shown, and raises the request
// events of its buttons. A panel that hides lets go of whatever its buttons held, since a hidden
// button never hears its finger lift.
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "game/core/ui/CanvasElement.h"

namespace Korvex {
class PlayerWeapon;
class Touchpad;
class VirtualJoystick;
}  // namespace Korvex

namespace Korvex::UI {

// The look areas and the pause button; shown whenever play runs.
class PermanentMobileInput : public Nimbra::UI::CanvasElement {
 public:
  std::string_view TypeName() const override { return "PermanentMobileInput"; }

  std::vector<kx::Handle<Touchpad>> touchpads;  // in priority order: the first pressed one looks

  void Subscribe() override;
  void Unsubscribe() override;
  void Update() override;
  void OnDisable() override;

  void OnPauseGameClick();

 private:
  bool wroteLook_ = false;
};

// The movement stick and the on-foot buttons; shown while the player is on foot.
class PlayerMobileInput : public Nimbra::UI::CanvasElement {
 public:
  std::string_view TypeName() const override { return "PlayerMobileInput"; }

  kx::Handle<VirtualJoystick> joystick;

  void Subscribe() override;
  void Unsubscribe() override;
  void Update() override;
  void OnDisable() override;

  virtual void OnGameResumed();
  virtual void UpdateMoveInput();

  void OnCrouchClick();
  void OnJumpClick();
  void OnGrenadeThrowDown();
  void OnGrenadeThrowUp();
  void OnWeaponChooseRequest();

  bool IsGrenadeHeld() const { return grenadeHeld_; }

 private:
  bool wroteMove_ = false;
  bool grenadeHeld_ = false;
};

// Fire, reload and aim; shown while the player is on foot and holds a gun.
class PlayerWeaponMobileInput : public Nimbra::UI::CanvasElement {
 public:
  std::string_view TypeName() const override { return "PlayerWeaponMobileInput"; }

  void Subscribe() override;
  void Unsubscribe() override;

  virtual void NeedShow();
  virtual void OnPlayerDropWeapon(PlayerWeapon* weapon);

  void OnFireStay();
  void OnReloadClick();
  void OnAimActivateClick();
};

// The driving buttons; shown while the player drives.
class VehicleMobileInput : public Nimbra::UI::CanvasElement {
 public:
  std::string_view TypeName() const override { return "VehicleMobileInput"; }

  void Subscribe() override;
  void Unsubscribe() override;
  void OnDisable() override;

  virtual void OnGameResumed();

  void OnVehicleFwdDown();
  void OnVehicleFwdUp();
  void OnVehicleBwdDown();
  void OnVehicleBwdUp();
  void OnVehicleRightDown();
  void OnVehicleRightUp();
  void OnVehicleLeftDown();
  void OnVehicleLeftUp();
  void OnBrakeDown();
  void OnBrakeUp();

 private:
  bool verticalHeld_ = false;
  bool horizontalHeld_ = false;
  bool brakeHeld_ = false;
};

}  // namespace Korvex::UI
