/*
 * Checks the easing curves at known points, over their whole range and by name. A table of cases
 * feeds one parameterised test, while two plain tests sweep the curves in steps of 0.01 and
 * convert the enum to names and back. The functions under test are called directly, without a
 * world or tween engine.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/tween/Ease.h"

namespace kx {
namespace {

struct EaseCase {
  Ease ease;
  float t;
  float expected;
};

class EaseAtPoint : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseAtPoint, GivesTheKnownValue) {
  const EaseCase& c = GetParam();
  EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f) << EaseName(c.ease) << " at " << c.t;
}

// InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and its mirror at 0.75 is 1 - 0.125 = 0.875.
// OutBack at 0.5 is 1 - 2.70158 * 0.125 + 1.70158 * 0.25 = 1.0876975, already past its end value.
INSTANTIATE_TEST_SUITE_P(
    Curves, EaseAtPoint,
    ::testing::Values(EaseCase{Ease::Linear, 0.0f, 0.0f}, EaseCase{Ease::Linear, 0.5f, 0.5f},
                      EaseCase{Ease::Linear, 1.0f, 1.0f}, EaseCase{Ease::InSine, 0.0f, 0.0f},
                      EaseCase{Ease::InSine, 0.5f, 0.29289322f}, EaseCase{Ease::InSine, 1.0f, 1.0f},
                      EaseCase{Ease::OutSine, 0.0f, 0.0f}, EaseCase{Ease::OutSine, 0.5f, 0.70710678f},
                      EaseCase{Ease::OutSine, 1.0f, 1.0f}, EaseCase{Ease::InOutSine, 0.25f, 0.14644661f},
                      EaseCase{Ease::InOutSine, 0.5f, 0.5f}, EaseCase{Ease::InQuad, 0.5f, 0.25f},
                      EaseCase{Ease::OutQuad, 0.5f, 0.75f}, EaseCase{Ease::InOutQuad, 0.0f, 0.0f},
                      EaseCase{Ease::InOutQuad, 0.25f, 0.125f}, EaseCase{Ease::InOutQuad, 0.5f, 0.5f},
                      EaseCase{Ease::InOutQuad, 0.75f, 0.875f}, EaseCase{Ease::InOutQuad, 1.0f, 1.0f},
                      EaseCase{Ease::InCubic, 0.5f, 0.125f}, EaseCase{Ease::OutCubic, 0.5f, 0.875f},
                      EaseCase{Ease::InOutCubic, 0.25f, 0.0625f}, EaseCase{Ease::InOutCubic, 0.75f, 0.9375f},
                      EaseCase{Ease::OutBack, 0.0f, 0.0f}, EaseCase{Ease::OutBack, 0.5f, 1.0876975f},
                      EaseCase{Ease::OutBack, 1.0f, 1.0f},
                      // Progress outside 0..1 is clamped.
                      EaseCase{Ease::InQuad, -1.0f, 0.0f}, EaseCase{Ease::OutBack, 2.0f, 1.0f}));

TEST(Ease, OutBackOvershootsMidWayAndOthersStayWithinRange) {
  float peak = 0.0f;
  for (int i = 0; i <= 100; ++i) peak = std::max(peak, EaseValue(Ease::OutBack, i / 100.0f));
  EXPECT_GT(peak, 1.05f);
  EXPECT_LT(peak, 1.2f);
  for (Ease e : {Ease::Linear, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InQuad, Ease::OutQuad,
                 Ease::InOutQuad, Ease::InCubic, Ease::OutCubic, Ease::InOutCubic}) {
    // Starting from 0 also makes the first sample check the lower bound; the 1e-6 slack allows for
    // float rounding.
    float previous = 0.0f;
    for (int i = 0; i <= 100; ++i) {
      float v = EaseValue(e, i / 100.0f);
      EXPECT_GE(v, previous - 1e-6f) << EaseName(e) << " is not rising at " << i;
      EXPECT_LE(v, 1.0f + 1e-6f) << EaseName(e);
      previous = v;
    }
  }
}

TEST(Ease, NamesRoundTripAndUnknownNamesAreRejected) {
  // The loop ends at OutBack, so an ease declared after it would not be visited.
  for (int i = 0; i <= static_cast<int>(Ease::OutBack); ++i) {
    auto e = static_cast<Ease>(i);
    auto back = EaseFromName(EaseName(e));
    // Must stop the test here, because reading an empty optional below is undefined.
    ASSERT_TRUE(back.has_value()) << EaseName(e);
    EXPECT_EQ(*back, e);
  }
  // Lookup is case-sensitive, so a lower-case spelling finds nothing.
  EXPECT_FALSE(EaseFromName("outback").has_value());
  EXPECT_FALSE(EaseFromName("").has_value());
}

}  // namespace
}  // namespace kx
