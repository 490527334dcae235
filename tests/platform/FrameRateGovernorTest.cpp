/*
 * Feeds a table of situations to FrameRateGovernor::Target and compares the frame rate it picks.
 */
#include <gtest/gtest.h>

#include "engine/platform/FrameRateGovernor.h"

namespace kx {
namespace {

struct Case {
  const char* what;
  FrameRateInputs in;
  int expected;
};

TEST(FrameRateGovernorTest, TheTargetFollowsTheChoiceTheLevelTheMenusAndTheFocus) {
  // The inputs are, in order, the stored choice, the level's rate (-1 in a menu scene), whether
  // the game is paused and whether it has focus. Lack of focus outranks the rest: 120 stored over
  // a level of 60 still gives 10.
  const Case cases[] = {
      {"no choice stored: the level's 60 holds", {0, 60, false, true}, 60},
      {"no choice stored: a level asking 45 gets 45", {0, 45, false, true}, 45},
      {"a stored 120 overrides the level's 60", {120, 60, false, true}, 120},
      {"a stored 30 overrides the level's 60", {30, 60, false, true}, 30},
      {"a stored value that is no choice is ignored", {75, 60, false, true}, 60},
      {"a menu scene with no choice is capped at 30", {0, -1, false, true}, 30},
      {"a menu scene with 120 chosen is still capped", {120, -1, false, true}, 30},
      {"paused over the level: capped", {60, 60, true, true}, 30},
      {"a stored 30 in a menu stays 30", {30, -1, false, true}, 30},
      {"without focus: throttled whatever else", {120, 60, false, false}, 10},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameRateGovernor::Target(c.in), c.expected) << c.what;
}

}  // namespace
}  // namespace kx
