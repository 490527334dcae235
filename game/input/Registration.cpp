/*
 * Teaches the content registry to read and write key codes by name, then enters the input
 * components with the fields a level may set. The keys a level gives DesktopInput this way are the
 * ones it later saves and lays the player's rebound keys over.
 */
#include "game/input/Registration.h"

#include <string>

#include "engine/content/ValueKinds.h"
#include "engine/input/InputTypes.h"
#include "game/input/DesktopInput.h"
#include "game/input/KeyHintText.h"
#include "game/input/PadInput.h"

namespace Korvex {

namespace {

// Keys are written by name in content: "LeftShift", "Alpha1", or "left shift", "1".
void RegisterKeyCodes(kx::content::Registry& r) {
  // A value kind is a pair of functions, one reading from JSON and one writing to it. The reader
  // returns false on failure and puts the reason in why.
  r.ValueKind<kx::KeyCode>(
      "key",
      [](const kx::content::Json& j, kx::KeyCode& out, std::string& why) {
        if (!j.is_string()) {
          why = "a key is written by name, got " + kx::content::detail::JsonTypeName(j);
          return false;
        }
        out = kx::KeyCodeFromName(j.get<std::string>());
        // None is what an unknown name gives, so it can't be told from a real choice of no key;
        // content therefore can't leave an action without a key by naming None.
        if (out == kx::KeyCode::None) {
          why = "unknown key \"" + j.get<std::string>() + "\"";
          return false;
        }
        return true;
      },
      [](const kx::KeyCode& k) { return kx::content::Json(std::string(kx::KeyCodeName(k))); });
}

}  // namespace

void RegisterInputTypes(kx::content::Registry& r) {
  // The key fields of DesktopInput below, single and in a list, are of this kind, so it is
  // registered before them.
  RegisterKeyCodes(r);

  // isWeaponChoose is left out because Update sets it from the held key. The two cursor methods
  // are entered as operations, by name like the fields.
  r.Component<DesktopInput>("Korvex.DesktopInput")
      .Field("mouseSensitivity", &DesktopInput::mouseSensitivity)
      .Field("isCursorLocked", &DesktopInput::isCursorLocked)
      .Field("runKeyCode", &DesktopInput::runKeyCode)
      .Field("jumpKeyCode", &DesktopInput::jumpKeyCode)
      .Field("crouchKeyCode", &DesktopInput::crouchKeyCode)
      .Field("reloadKeyCode", &DesktopInput::reloadKeyCode)
      .Field("dropWeaponKeyCode", &DesktopInput::dropWeaponKeyCode)
      .Field("grenadeKeyCode", &DesktopInput::grenadeKeyCode)
      .Field("chooseWeaponKeyCode", &DesktopInput::chooseWeaponKeyCode)
      .Field("swapWeaponKeyCodes", &DesktopInput::swapWeaponKeyCodes)
      .Field("carBrakeKeyCode", &DesktopInput::carBrakeKeyCode)
      .Field("useVehicleKeyCode", &DesktopInput::useVehicleKeyCode)
      .Field("pauseGameKeyCode", &DesktopInput::pauseGameKeyCode)
      .Field("fireKeyCode", &DesktopInput::fireKeyCode)
      .Field("aimKeyCode", &DesktopInput::aimKeyCode)
      .Operation("LockCursor", &DesktopInput::LockCursor)
      .Operation("UnlockCursor", &DesktopInput::UnlockCursor);
  // It has no fields of its own: its pattern comes from the Text component on the same object.
  r.Component<KeyHintText>("Korvex.KeyHintText");
  // These four are the values that PadInput::OnValidate clamps to their ranges.
  r.Component<PadInput>("Korvex.PadInput")
      .Field("lookSensitivity", &PadInput::lookSensitivity)
      .Field("aimingLookScale", &PadInput::aimingLookScale)
      .Field("stickDeadZone", &PadInput::stickDeadZone)
      .Field("triggerThreshold", &PadInput::triggerThreshold);
}

}  // namespace Korvex
