/*
 * Feeds steady or spiky frame times to RenderScale and checks where the scale settles. It falls
 * when frames run long, climbs when they run short, holds just under the target, and stays between
 * 0.5 and 1.0. Configure comes first, then Update takes the frame time and the target in the same
 * unit.
 */
#include <gtest/gtest.h>

#include "engine/render/RenderScale.h"

namespace kx {
namespace {

constexpr double kTarget = 1.0 / 60.0;

RenderScale Dynamic(float start) {
  RenderScale s;
  RenderScaleSettings settings;
  settings.scale = start;
  settings.dynamic = true;
  s.Configure(settings);
  return s;
}

TEST(RenderScaleTest, AFixedScaleIgnoresLongFrames) {
  RenderScale s;
  RenderScaleSettings settings;
  settings.scale = 0.8f;
  s.Configure(settings);
  for (int i = 0; i < 200; ++i) s.Update(kTarget * 3.0, kTarget);
  EXPECT_FLOAT_EQ(s.Current(), 0.8f);
}

TEST(RenderScaleTest, LongFramesLowerTheScaleToItsFloorAndNoFurther) {
  RenderScale s = Dynamic(1.0f);
  for (int i = 0; i < 16; ++i) s.Update(kTarget * 1.5, kTarget);
  EXPECT_LT(s.Current(), 1.0f);
  for (int i = 0; i < 1000; ++i) s.Update(kTarget * 1.5, kTarget);
  EXPECT_FLOAT_EQ(s.Current(), 0.5f);
}

TEST(RenderScaleTest, ShortFramesRaiseTheScaleBackToFullSize) {
  RenderScale s = Dynamic(0.5f);
  for (int i = 0; i < 5000; ++i) s.Update(kTarget * 0.3, kTarget);
  EXPECT_FLOAT_EQ(s.Current(), 1.0f);
}

TEST(RenderScaleTest, FramesJustUnderTheTargetHoldTheScale) {
  RenderScale s = Dynamic(0.75f);
  for (int i = 0; i < 1000; ++i) s.Update(kTarget * 0.9, kTarget);
  EXPECT_FLOAT_EQ(s.Current(), 0.75f);
}

TEST(RenderScaleTest, OneLongFrameAmongShortOnesDoesNotStepDown) {
  RenderScale s = Dynamic(1.0f);
  // Every fifth frame takes twice the target, so the mean is (2.0 + 4 × 0.9) / 5 = 1.12 targets. A
  // plain average would call that too slow, yet the scale must stay at full size.
  for (int i = 0; i < 400; ++i) s.Update(i % 5 == 0 ? kTarget * 2.0 : kTarget * 0.9, kTarget);
  EXPECT_FLOAT_EQ(s.Current(), 1.0f);
}

TEST(RenderScaleTest, AStoredScaleOutsideTheRangeIsClamped) {
  RenderScale s;
  RenderScaleSettings settings;
  settings.scale = 0.1f;
  s.Configure(settings);
  EXPECT_FLOAT_EQ(s.Current(), 0.5f);
  settings.scale = 3.0f;
  s.Configure(settings);
  EXPECT_FLOAT_EQ(s.Current(), 1.0f);
}

}  // namespace
}  // namespace kx
