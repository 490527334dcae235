/*
 * Checks the vector, quaternion, matrix and scalar helpers, and the seeded random generator,
 * against results worked out by hand. Angles are in degrees, with x to the right, y up and z
 * forward.
 */
#include <gtest/gtest.h>

#include "engine/math/Math.h"
#include "engine/math/Random.h"

namespace kx {
namespace {

// Compares by component with an absolute tolerance, since trigonometry in floats rarely lands on
// exact values.
void ExpectVec(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, RotationConventions) {
  // Positive x tilts the view down, positive y turns right; z rolls.
  ExpectVec(Quat::Euler(90, 0, 0) * Vec3::Forward(), Vec3::Down());
  ExpectVec(Quat::Euler(0, 90, 0) * Vec3::Forward(), Vec3::Right());
  ExpectVec(Quat::Euler(0, 0, 90) * Vec3::Right(), Vec3::Up());
}

TEST(Math, EulerRoundTrip) {
  const Vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 45, 5}, {80, 190, 300}, {0, 0, 0}};
  for (Vec3 e : cases) {
    Vec3 back = Quat::Euler(e).EulerAngles();
    Quat a = Quat::Euler(e), b = Quat::Euler(back);
    // Different angle triples can describe one rotation, so the rotations are compared, not the
    // angles; those must just lie in [0, 360).
    EXPECT_LT(Quat::Angle(a, b), 0.05f) << e.x << "," << e.y << "," << e.z;
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
  }
  ExpectVec(Quat::Euler(10, 20, 30).EulerAngles(), {10, 20, 30}, 1e-3f);
}

TEST(Math, LookRotationAndFromTo) {
  Vec3 dir = Vec3{1, -1, 2}.Normalized();
  ExpectVec(Quat::LookRotation(dir) * Vec3::Forward(), dir);
  ExpectVec(Quat::FromToRotation(Vec3::Up(), {0, 0, 1}) * Vec3::Up(), {0, 0, 1});
  // Opposite vectors leave the turning axis open, so the cross product alone gives none.
  ExpectVec(Quat::FromToRotation(Vec3::Up(), Vec3::Down()) * Vec3::Up(), Vec3::Down());
  // Looking straight up still gives a valid rotation.
  ExpectVec(Quat::LookRotation(Vec3::Up()) * Vec3::Forward(), Vec3::Up());
}

TEST(Math, SlerpHalfway) {
  Quat a = Quat::Identity(), b = Quat::Euler(0, 90, 0);
  ExpectVec(Quat::Slerp(a, b, 0.5f) * Vec3::Forward(), Quat::Euler(0, 45, 0) * Vec3::Forward());
  ExpectVec(Quat::Slerp(a, b, 2.0f) * Vec3::Forward(), Vec3::Right());  // clamped
}

TEST(Math, VectorHelpers) {
  EXPECT_EQ(Vec3::Zero().Normalized(), Vec3::Zero());
  EXPECT_NEAR(Vec3::Angle({1, 0, 0}, {0, 0, 1}), 90.0f, 1e-4f);
  // The result is the signed shorter way round: 350 to 10 passes through 360 and is +20, not -340.
  EXPECT_NEAR(Mathf::DeltaAngle(350, 10), 20.0f, 1e-4f);
  EXPECT_NEAR(Mathf::DeltaAngle(10, 350), -20.0f, 1e-4f);
  EXPECT_EQ(Mathf::MoveTowards(0.0f, 1.0f, 0.25f), 0.25f);
  EXPECT_EQ(Mathf::MoveTowards(0.9f, 1.0f, 0.25f), 1.0f);
  float v = 0;
  float x = 0;
  // v carries the velocity from call to call; 600 steps are 10 seconds, far beyond the 0.3
  // smoothing time.
  for (int i = 0; i < 600; ++i) x = Mathf::SmoothDamp(x, 10.0f, v, 0.3f, 1.0f / 60.0f);
  EXPECT_NEAR(x, 10.0f, 1e-3f);
}

TEST(Math, MatrixInverseAndView) {
  Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {2, 2, 2});
  ExpectVec(m.Inverse().MultiplyPoint3x4(m.MultiplyPoint3x4({4, 5, 6})), {4, 5, 6});
  // A camera at the origin looking down +z sees a point ahead at positive view depth.
  Mat4 view = Mat4::View({0, 0, -5}, Quat::Identity());
  // The eye is at z = -5, so the depth is 0 - (-5) = 5.
  ExpectVec(view.MultiplyPoint3x4({0, 0, 0}), {0, 0, 5});
}

TEST(Random, SeededAndInRange) {
  Random a(42), b(42);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.NextU32(), b.NextU32());
  Random r(7);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    // The integer range leaves out its upper end, so 3 is the highest value, while the float check
    // admits both ends.
    int v = r.Range(0, 4);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 4);
    sawLow |= v == 0;
    sawHigh |= v == 3;
    float f = r.Range(0.9f, 1.1f);
    ASSERT_GE(f, 0.9f);
    ASSERT_LE(f, 1.1f);
  }
  EXPECT_TRUE(sawLow && sawHigh);
  // An empty range returns its lower bound.
  EXPECT_EQ(r.Range(5, 5), 5);
}

}  // namespace
}  // namespace kx
