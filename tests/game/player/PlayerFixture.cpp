#include "tests/game/player/PlayerFixture.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

namespace Korvex::test {

std::shared_ptr<kx::AnimatorController> PlayerWorld::QuietGraph() {
  auto j = nlohmann::json::parse(R"({
    "name": "quiet-player",
    "parameters": [
      {"name": "Forward", "type": "float"}, {"name": "Strafe", "type": "float"},
      {"name": "IsRun", "type": "bool"}, {"name": "IsAiming", "type": "bool"},
      {"name": "IsJumping", "type": "bool"}, {"name": "IsGrounded", "type": "bool", "default": true},
      {"name": "IsCrouch", "type": "bool"}, {"name": "InVehicle", "type": "bool"},
      {"name": "WeaponMode", "type": "int", "default": -1},
      {"name": "ChangeWeapon", "type": "trigger"}, {"name": "Reload", "type": "trigger"},
      {"name": "StandGrenade", "type": "trigger"}, {"name": "ThrowGrenade", "type": "trigger"},
      {"name": "Died", "type": "trigger"}
    ],
    "clips": {"still": {"length": 1.0, "loop": true}},
    "layers": [{"name": "Base", "ikPass": true, "defaultState": "Idle",
                "states": [{"name": "Idle", "clip": "still"}]}]
  })");
  std::string error;
  auto c = kx::AnimatorController::FromJson(j, error);
  EXPECT_TRUE(c) << error;
  return c;
}

std::shared_ptr<kx::AnimatorController> PlayerWorld::ContentGraph() {
  const char* dir = std::getenv("KORVEX_CONTENT_DIR");
  std::string path = std::string(dir && *dir ? dir : KX_CONTENT_DIR) + "/animators/player.json";
  std::string error;
  auto c = kx::AnimatorController::Load(path, error);
  EXPECT_TRUE(c) << error;
  return c;
}

}  // namespace Korvex::test
