/*
 * Builds the two animator graphs the fixture offers, using the shared test helpers, and reports a
 * failed build with the helper's own error text.
 */
#include "tests/game/player/PlayerFixture.h"

#include "tests/support/Animators.h"

namespace Korvex::test {

std::shared_ptr<kx::AnimatorController> PlayerWorld::QuietGraph() {
  std::string error;
  auto c = kx::test::QuietAnimator("quiet-player", kx::test::kPlayerParameters, error);
  // Execution goes on after a failure here, so the caller then receives the null controller.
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
