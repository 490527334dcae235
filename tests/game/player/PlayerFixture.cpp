#include "tests/game/player/PlayerFixture.h"

#include "tests/support/Animators.h"

namespace Korvex::test {

namespace {

const char* const kPlayerParameters = R"([
      {"name": "Forward", "type": "float"}, {"name": "Strafe", "type": "float"},
      {"name": "IsRun", "type": "bool"}, {"name": "IsAiming", "type": "bool"},
      {"name": "IsJumping", "type": "bool"}, {"name": "IsGrounded", "type": "bool", "default": true},
      {"name": "IsCrouch", "type": "bool"}, {"name": "InVehicle", "type": "bool"},
      {"name": "WeaponMode", "type": "int", "default": -1},
      {"name": "ChangeWeapon", "type": "trigger"}, {"name": "Reload", "type": "trigger"},
      {"name": "StandGrenade", "type": "trigger"}, {"name": "ThrowGrenade", "type": "trigger"},
      {"name": "Died", "type": "trigger"}
    ])";

}  // namespace

std::shared_ptr<kx::AnimatorController> PlayerWorld::QuietGraph() {
  std::string error;
  auto c = kx::test::QuietAnimator("quiet-player", kPlayerParameters, error);
  EXPECT_TRUE(c) << error;
  return c;
}

std::shared_ptr<kx::AnimatorController> PlayerWorld::ContentGraph() {
  std::string error;
  auto c = kx::test::ContentAnimator("player.json", error);
  EXPECT_TRUE(c) << error;
  return c;
}

}  // namespace Korvex::test
