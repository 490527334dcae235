/*
 * Keeps the player's key choices in Prefs and lays them over the keys a level gives. The Actions
 * table drives everything: lookups go through Find, and the key lists of KeysOf and SetKeys line
 * up with it by position. Member ties an action's id to the field of DesktopInput that holds its
 * key. Set and ResetToDefaults write to Prefs and raise version_, which is how DesktopInput and
 * the key hints notice that they must read again.
 */
#include "game/input/KeyBindings.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/input/DesktopInput.h"

namespace Korvex {

namespace {

using K = kx::KeyCode;
using C = KeyBindings::Context;

std::string StoredKey(std::string_view id) { return std::string(KeyBindings::KeyPrefix) + std::string(id); }

// Gives a pointer into the input itself, so callers can read or write the key in place. An id with
// no field gives null. A slot pointer leads into swapWeaponKeyCodes and holds only while that
// vector is not resized.
kx::KeyCode* Member(DesktopInput& in, std::string_view id) {
  if (id == "Fire") return &in.fireKeyCode;
  if (id == "Aim") return &in.aimKeyCode;
  if (id == "Run") return &in.runKeyCode;
  if (id == "Jump") return &in.jumpKeyCode;
  if (id == "Crouch") return &in.crouchKeyCode;
  if (id == "Reload") return &in.reloadKeyCode;
  if (id == "DropWeapon") return &in.dropWeaponKeyCode;
  if (id == "Grenade") return &in.grenadeKeyCode;
  if (id == "ChooseWeapon") return &in.chooseWeaponKeyCode;
  if (id == "CarBrake") return &in.carBrakeKeyCode;
  if (id == "UseVehicle") return &in.useVehicleKeyCode;
  if (id == "PauseGame") return &in.pauseGameKeyCode;
  // The digit is the index in the key list, not the gun slot: "Slot3" gives index 3, whose press
  // asks for slot 2. A level may list fewer than ten keys, hence the size check.
  if (id.size() == 5 && id.substr(0, 4) == "Slot" && id[4] >= '0' && id[4] <= '9') {
    size_t i = static_cast<size_t>(id[4] - '0');
    return i < in.swapWeaponKeyCodes.size() ? &in.swapWeaponKeyCodes[i] : nullptr;
  }
  return nullptr;
}

}  // namespace

const std::vector<KeyBindings::Action>& KeyBindings::Actions() {
  // A new action needs a line here and one in Member; without the latter its key is stored but
  // never reaches the input. The ids are also part of the Prefs keys, so renaming one loses what
  // players have stored under it.
  static const std::vector<Action> actions{
      {"Run", "Run", "Movement", C::OnFoot, K::LeftShift},
      {"Jump", "Jump", "Movement", C::OnFoot, K::Space},
      {"Crouch", "Crouch / stand", "Movement", C::OnFoot, K::C},
      {"UseVehicle", "Get in / out of a vehicle", "Movement", C::Always, K::F},
      {"CarBrake", "Brake (driving)", "Movement", C::Driving, K::Space},
      {"Fire", "Fire", "Combat", C::OnFoot, K::Mouse0},
      {"Aim", "Aim", "Combat", C::OnFoot, K::Mouse1},
      {"Reload", "Reload", "Combat", C::OnFoot, K::R},
      {"DropWeapon", "Drop the gun", "Combat", C::OnFoot, K::K},
      {"Grenade", "Grenade (hold, let go to throw)", "Combat", C::OnFoot, K::G},
      {"ChooseWeapon", "Weapon choice (hold)", "Combat", C::OnFoot, K::P},
      {"Slot1", "Gun slot 1", "Combat", C::OnFoot, K::Alpha1},
      {"Slot2", "Gun slot 2", "Combat", C::OnFoot, K::Alpha2},
      {"Slot3", "Gun slot 3", "Combat", C::OnFoot, K::Alpha3},
      {"Slot4", "Gun slot 4", "Combat", C::OnFoot, K::Alpha4},
      {"Slot5", "Gun slot 5", "Combat", C::OnFoot, K::Alpha5},
      {"Slot6", "Gun slot 6", "Combat", C::OnFoot, K::Alpha6},
      {"Slot7", "Gun slot 7", "Combat", C::OnFoot, K::Alpha7},
      {"Slot8", "Gun slot 8", "Combat", C::OnFoot, K::Alpha8},
      {"Slot9", "Gun slot 9", "Combat", C::OnFoot, K::Alpha9},
      {"Slot0", "Slot key 0", "Combat", C::OnFoot, K::Alpha0},
      {"PauseGame", "Pause", "General", C::Always, K::Escape},
  };
  return actions;
}

const KeyBindings::Action* KeyBindings::Find(std::string_view id) {
  for (const Action& a : Actions())
    if (a.id == id) return &a;
  return nullptr;
}

// An unknown id gives None. A stored name that no longer reads as a key falls back to the table's
// default, so a known action always has a usable key.
kx::KeyCode KeyBindings::Get(std::string_view id) {
  const Action* a = Find(id);
  if (!a) return kx::KeyCode::None;
  std::string stored = kx::Prefs::GetString(StoredKey(id), "");
  if (stored.empty()) return a->defaultKey;
  kx::KeyCode k = kx::KeyCodeFromName(stored);
  return k == kx::KeyCode::None ? a->defaultKey : k;
}

// Looks only at whether an entry exists, not at what it holds.
bool KeyBindings::IsRebound(std::string_view id) { return kx::Prefs::HasKey(StoredKey(id)); }

void KeyBindings::Set(std::string_view id, kx::KeyCode key) {
  const Action* a = Find(id);
  if (!a || key == kx::KeyCode::None) {
    kx::Log::Error("KeyBindings: cannot bind '" + std::string(id) + "' to that key; nothing changed.");
    return;
  }
  // The default is stored as no entry at all: Set("Jump", J) writes "Key.Jump", and Set("Jump",
  // Space) deletes it again, after which IsRebound is false.
  if (key == a->defaultKey)
    kx::Prefs::DeleteKey(StoredKey(id));
  else
    kx::Prefs::SetString(StoredKey(id), kx::KeyCodeName(key));
  ++version_;
}

void KeyBindings::ResetToDefaults() {
  for (const Action& a : Actions()) kx::Prefs::DeleteKey(StoredKey(a.id));
  ++version_;
}

// Compares keys as Get gives them, from Prefs or the table, not the keys of a level. An unknown id
// has no conflicts. The returned ids point at the table's literals, so they stay valid.
std::vector<std::string_view> KeyBindings::ConflictsOf(std::string_view id) {
  std::vector<std::string_view> out;
  const Action* a = Find(id);
  if (!a) return out;
  kx::KeyCode key = Get(id);
  for (const Action& b : Actions()) {
    if (b.id == a->id || Get(b.id) != key) continue;
    // Jump and CarBrake share Space without a conflict, since one is OnFoot and the other Driving.
    // Reload moved to F does conflict with UseVehicle, whose context is Always.
    bool together = a->context == b.context || a->context == C::Always || b.context == C::Always;
    if (together) out.push_back(b.id);
  }
  return out;
}

std::vector<kx::KeyCode> KeyBindings::KeysOf(DesktopInput& input) {
  std::vector<kx::KeyCode> out;
  for (const Action& a : Actions()) {
    kx::KeyCode* k = Member(input, a.id);
    // None holds the place of an action without a field, so that later keys keep their positions
    // for SetKeys.
    out.push_back(k ? *k : kx::KeyCode::None);
  }
  return out;
}

void KeyBindings::SetKeys(DesktopInput& input, const std::vector<kx::KeyCode>& keys) {
  const auto& actions = Actions();
  for (size_t i = 0; i < actions.size() && i < keys.size(); ++i)
    if (kx::KeyCode* k = Member(input, actions[i].id)) *k = keys[i];
}

void KeyBindings::ApplyTo(DesktopInput& input, const std::vector<kx::KeyCode>& levelKeys) {
  // The level's keys go on first and the rebound ones over them, so an action whose entry was
  // deleted since the last call gets its level key back.
  SetKeys(input, levelKeys);
  for (const Action& a : Actions())
    if (IsRebound(a.id))
      if (kx::KeyCode* k = Member(input, a.id)) *k = Get(a.id);
}

std::string KeyBindings::DisplayName(kx::KeyCode key) {
  switch (key) {
    case K::Mouse0:
      return "Left mouse";
    case K::Mouse1:
      return "Right mouse";
    case K::Mouse2:
      return "Middle mouse";
    case K::LeftShift:
      return "Left Shift";
    case K::RightShift:
      return "Right Shift";
    case K::LeftControl:
      return "Left Ctrl";
    case K::RightControl:
      return "Right Ctrl";
    case K::LeftAlt:
      return "Left Alt";
    case K::RightAlt:
      return "Right Alt";
    case K::Escape:
      return "Esc";
    case K::UpArrow:
      return "Up";
    case K::DownArrow:
      return "Down";
    case K::LeftArrow:
      return "Left";
    case K::RightArrow:
      return "Right";
    case K::None:
      return "-";
    default:
      break;
  }
  // Relies on Alpha0 to Alpha9 having consecutive values: Alpha7 is 7 past Alpha0 and gives "7".
  if (key >= K::Alpha0 && key <= K::Alpha9)
    return std::string(1, static_cast<char>('0' + (static_cast<int>(key) - static_cast<int>(K::Alpha0))));
  return std::string(kx::KeyCodeName(key));
}

}  // namespace Korvex
