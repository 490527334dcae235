#pragma once
// Animator graphs for tests and benchmarks: the game's own graph from the content folder, and
// "quiet" graphs that declare a component's parameters with one still state, so that animation
// events come only when a test raises them.
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/animation/AnimatorController.h"

namespace kx::test {

#ifdef KX_CONTENT_DIR
// The graph content/animators/<file> of the game (or of $KORVEX_CONTENT_DIR); null and `error`
// set when it does not load.
inline std::shared_ptr<AnimatorController> ContentAnimator(const std::string& file, std::string& error) {
  const char* dir = std::getenv("KORVEX_CONTENT_DIR");
  std::string path = std::string(dir && *dir ? dir : KX_CONTENT_DIR) + "/animators/" + file;
  return AnimatorController::Load(path, error);
}
#endif

// A graph named `name` with the given parameter list (a JSON array) and a single looping still
// state on one layer.
inline std::shared_ptr<AnimatorController> QuietAnimator(const std::string& name, const char* parameters,
                                                         std::string& error) {
  nlohmann::json j = {{"name", name},
                      {"parameters", nlohmann::json::parse(parameters)},
                      {"clips", {{"still", {{"length", 1.0}, {"loop", true}}}}},
                      {"layers",
                       {{{"name", "Base"},
                         {"ikPass", true},
                         {"defaultState", "Idle"},
                         {"states", {{{"name", "Idle"}, {"clip", "still"}}}}}}}};
  return AnimatorController::FromJson(j, error);
}

// The melee characters' parameters, shared by the melee tests and the melee benchmark.
inline constexpr const char* kMeleeParameters = R"([
  {"name": "isWalking", "type": "bool"}, {"name": "isRunning", "type": "bool"},
  {"name": "isAttacking", "type": "bool"}, {"name": "isDead", "type": "bool"},
  {"name": "isDamaged", "type": "trigger"}
])";

// The player's parameters, shared by the player's and the zombies' tests.
inline constexpr const char* kPlayerParameters = R"([
  {"name": "Forward", "type": "float"}, {"name": "Strafe", "type": "float"},
  {"name": "IsRun", "type": "bool"}, {"name": "IsAiming", "type": "bool"},
  {"name": "IsJumping", "type": "bool"}, {"name": "IsGrounded", "type": "bool", "default": true},
  {"name": "IsCrouch", "type": "bool"}, {"name": "InVehicle", "type": "bool"},
  {"name": "WeaponMode", "type": "int", "default": -1},
  {"name": "ChangeWeapon", "type": "trigger"}, {"name": "Reload", "type": "trigger"},
  {"name": "StandGrenade", "type": "trigger"}, {"name": "ThrowGrenade", "type": "trigger"},
  {"name": "Died", "type": "trigger"}
])";

}  // namespace kx::test
