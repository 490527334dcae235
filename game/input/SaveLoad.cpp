/*
 * Every getter asks the engine's preference store again under the key from the header, and no copy
 * is kept here, so a setter's change shows on the next read. Setters store what they are given; of
 * the floats only the pad sensitivity is range-checked, and that happens on reading.
 */
#include "game/input/SaveLoad.h"

#include "engine/prefs/Prefs.h"

namespace Korvex {

std::string SaveLoad::WeaponTag() { return kx::Prefs::GetString(WeaponTagKey, ""); }
void SaveLoad::SetWeaponTag(std::string_view tag) { kx::Prefs::SetString(WeaponTagKey, tag); }

float SaveLoad::TouchpadSensitivity() {
  return kx::Prefs::GetFloat(TouchpadSensitivityKey, DefaultTouchpadSensitivity);
}
void SaveLoad::SetTouchpadSensitivity(float value) { kx::Prefs::SetFloat(TouchpadSensitivityKey, value); }

float SaveLoad::TouchpadAimingSensitivity() {
  return kx::Prefs::GetFloat(TouchpadAimingSensitivityKey, DefaultTouchpadAimingSensitivity);
}
void SaveLoad::SetTouchpadAimingSensitivity(float value) {
  kx::Prefs::SetFloat(TouchpadAimingSensitivityKey, value);
}

float SaveLoad::PadSensitivity() {
  float v = kx::Prefs::GetFloat(PadSensitivityKey, DefaultPadSensitivity);
  // Zero, negatives and anything from 10000 up fall back to 180, and so does a NaN, which fails
  // both comparisons.
  return v > 0.0f && v < 1.0e4f ? v : DefaultPadSensitivity;
}
void SaveLoad::SetPadSensitivity(float value) { kx::Prefs::SetFloat(PadSensitivityKey, value); }

bool SaveLoad::IsAutoShoot() { return kx::Prefs::GetInt(IsAutoShootKey, 0) == 1; }
void SaveLoad::SetIsAutoShoot(bool value) { kx::Prefs::SetInt(IsAutoShootKey, value ? 1 : 0); }

// A stored 2 reads as on here, while for auto-shoot it reads as off.
bool SaveLoad::GrenadePathBounces() { return kx::Prefs::GetInt(GrenadePathBouncesKey, 1) != 0; }
void SaveLoad::SetGrenadePathBounces(bool value) { kx::Prefs::SetInt(GrenadePathBouncesKey, value ? 1 : 0); }

}  // namespace Korvex
