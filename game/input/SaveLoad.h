#pragma once
// The player's stored choices: the gun picked in the menu, the touch-pad and controller
// sensitivities and auto-shoot. Every setter writes at once; a missing key reads as the default.
#include <string>
#include <string_view>

namespace Korvex {

class SaveLoad {
 public:
  SaveLoad() = delete;

  static constexpr std::string_view WeaponTagKey = "Weapon";
  static constexpr std::string_view TouchpadSensitivityKey = "TouchS";
  static constexpr std::string_view TouchpadAimingSensitivityKey = "TouchAS";
  static constexpr std::string_view IsAutoShootKey = "AutoShot";
  static constexpr std::string_view GrenadePathBouncesKey = "GrenadeBounces";
  // The game controller's look speed, degrees per second at full right-stick deflection.
  static constexpr std::string_view PadSensitivityKey = "PadS";

  static constexpr float DefaultTouchpadSensitivity = 30.0f;
  static constexpr float DefaultTouchpadAimingSensitivity = 14.0f;
  static constexpr float DefaultPadSensitivity = 180.0f;

  // The tag of the gun chosen in the menu; empty when none was chosen.
  static std::string WeaponTag();
  static void SetWeaponTag(std::string_view tag);
  static float TouchpadSensitivity();
  static void SetTouchpadSensitivity(float value);
  static float TouchpadAimingSensitivity();
  static void SetTouchpadAimingSensitivity(float value);
  // A stored value that is not a positive number reads as the default.
  static float PadSensitivity();
  static void SetPadSensitivity(float value);
  // Stored as an integer; only exactly 1 reads as on.
  static bool IsAutoShoot();
  static void SetIsAutoShoot(bool value);
  // Whether the grenade preview follows the throw through its bounces to where it stops; on
  // unless switched off (stored as 0).
  static bool GrenadePathBounces();
  static void SetGrenadePathBounces(bool value);
};

}  // namespace Korvex
