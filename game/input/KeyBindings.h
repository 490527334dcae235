#pragma once
// The keys of the desktop input as the player has rebound them. Only rebound keys are stored
// ("Key.Jump" = "J"); an action never rebound keeps the key its level gives it. The desktop input
// takes a change from its next frame.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputTypes.h"

namespace Korvex {

class DesktopInput;

class KeyBindings {
 public:
  // When an action is used: keys of actions used at the same time must differ.
  enum class Context { OnFoot, Driving, Always };

  struct Action {
    std::string_view id;     // stored as "Key." + id
    std::string_view label;  // shown to the player
    std::string_view group;  // "Movement", "Combat" or "General"
    Context context;
    kx::KeyCode defaultKey;
  };

  static constexpr std::string_view KeyPrefix = "Key.";
  static constexpr std::string_view XSensitivityKey = "XSensitivity";
  static constexpr std::string_view YSensitivityKey = "YSensitivity";
  static constexpr std::string_view InvertedKey = "Inverted";

  // Every rebindable action of the desktop input, in the order the options screen lists them.
  static const std::vector<Action>& Actions();
  static const Action* Find(std::string_view id);

  // The stored key, else the default.
  static kx::KeyCode Get(std::string_view id);
  static bool IsRebound(std::string_view id);
  static void Set(std::string_view id, kx::KeyCode key);
  // Forgets every rebound key.
  static void ResetToDefaults();
  // Actions whose key is the same as `id`'s and that can be used at the same time.
  static std::vector<std::string_view> ConflictsOf(std::string_view id);

  // The input's keys in the order of Actions(), and putting them back.
  static std::vector<kx::KeyCode> KeysOf(DesktopInput& input);
  static void SetKeys(DesktopInput& input, const std::vector<kx::KeyCode>& keys);
  // Puts the rebound keys on a desktop input whose keys are `levelKeys` (as KeysOf gave them); keys
  // never rebound keep the level's.
  static void ApplyTo(DesktopInput& input, const std::vector<kx::KeyCode>& levelKeys);
  // How a key is written for the player: "Space", "Left mouse", "1".
  static std::string DisplayName(kx::KeyCode key);

  // Changes made since start; the desktop input rereads when it moves.
  static uint32_t Version() { return version_; }

 private:
  static inline uint32_t version_ = 1;
};

}  // namespace Korvex
