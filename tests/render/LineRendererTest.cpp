/*
 * Checks the line component's list of points and the ribbon geometry made from such a list. The
 * component tests work on an object named "Laser" in the test world and read back its points and
 * the logged errors. The ribbon tests call the static BuildRibbon directly, with their own points,
 * eye and output vectors.
 */
#include <gtest/gtest.h>

#include "engine/render/LineRenderer.h"
#include "tests/support/TestWorld.h"

namespace kx {
namespace {

class LineRendererTest : public test::TestWorld {
 protected:
  LineRenderer* MakeLine() { return Create("Laser")->AddComponent<LineRenderer>(); }
};

TEST_F(LineRendererTest, PointsAreSetOneByOneOrAllAtOnce) {
  LineRenderer* l = MakeLine();
  EXPECT_EQ(l->positionCount(), 0);
  l->SetPositionCount(2);
  l->SetPosition(0, {1, 2, 3});
  l->SetPosition(1, {4, 5, 6});
  EXPECT_EQ(l->GetPosition(1), (Vec3{4, 5, 6}));
  std::vector<Vec3> pts = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
  // The list replaces the count as well as the points, so it goes from 2 to 3 without
  // SetPositionCount.
  l->SetPositions(pts);
  EXPECT_EQ(l->positionCount(), 3);
  EXPECT_EQ(l->GetPosition(2), (Vec3{0, 2, 0}));
  l->SetPositionCount(1);
  EXPECT_EQ(l->positionCount(), 1);
  EXPECT_EQ(l->GetPosition(0), Vec3{});
}

TEST_F(LineRendererTest, OutOfRangeIndexIsLoggedWithTheObjectName) {
  LineRenderer* l = MakeLine();
  l->SetPositionCount(2);
  // With two points the valid indices are 0 and 1, so 2 is the first one out of range.
  l->SetPosition(2, {9, 9, 9});
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("\"Laser\""), std::string::npos);
  EXPECT_NE(Errors()[0].find("index 2"), std::string::npos);
  // A negative count is logged too and leaves the line empty.
  l->SetPositionCount(-1);
  EXPECT_EQ(l->positionCount(), 0);
  EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(LineRendererTest, LocalPointsFollowTheTransform) {
  LineRenderer* l = MakeLine();
  l->SetPositions(std::vector<Vec3>{{0, 0, 0}, {0, 0, 1}});
  l->transform()->SetPosition({5, 0, 0});
  l->transform()->SetEulerAngles({0, 90, 0});
  std::vector<Vec3> pts;
  l->GetWorldPositions(pts);
  EXPECT_EQ(pts[1], (Vec3{0, 0, 1}));  // world space by default
  l->useWorldSpace = false;
  l->GetWorldPositions(pts);
  // The local point (0, 0, 1) turned by 90° about y is (1, 0, 0), and the object's position moves
  // it to (6, 0, 0).
  EXPECT_NEAR(pts[1].x, 6.0f, 1e-5f);
  EXPECT_NEAR(pts[1].z, 0.0f, 1e-5f);
}

TEST_F(LineRendererTest, RibbonFacesTheEyeWithTaperedWidth) {
  std::vector<Vec3> pts = {{0, 0, 0}, {0, 0, 5}, {0, 0, 10}};
  std::vector<RibbonVertex> verts;
  std::vector<uint32_t> idx;
  Vec3 eye{0, 10, 5};  // above the line
  LineRenderer::BuildRibbon(pts, eye, 1.0f, 0.2f, Color::Red(), Color::Blue(), verts, idx);
  // Two vertices for each of the three points make 6, and two segments of two triangles make 12
  // indices.
  ASSERT_EQ(verts.size(), 6u);
  EXPECT_EQ(idx.size(), 12u);
  for (size_t i = 0; i < 3; ++i) {
    Vec3 a = verts[i * 2].position, b = verts[i * 2 + 1].position;
    Vec3 side = b - a;
    // Seen from above, the strip spreads sideways (x), not towards the eye (y).
    EXPECT_NEAR(side.y, 0.0f, 1e-5f);
    EXPECT_NEAR((a + b).z * 0.5f, pts[i].z, 1e-5f);
    // The width runs evenly from start to end: 1.0, 0.6 and 0.2 at the three points.
    float expected = 1.0f + (0.2f - 1.0f) * static_cast<float>(i) / 2.0f;
    EXPECT_NEAR(side.Magnitude(), expected, 1e-5f);
  }
  EXPECT_EQ(verts[0].color, Color::Red());
  EXPECT_EQ(verts[5].color, Color::Blue());
  for (uint32_t i : idx) EXPECT_LT(i, verts.size());
}

// One point gives no direction to spread a strip along, so both outputs stay empty.
TEST_F(LineRendererTest, SinglePointMakesNoRibbon) {
  std::vector<Vec3> pts = {{0, 0, 0}};
  std::vector<RibbonVertex> verts;
  std::vector<uint32_t> idx;
  LineRenderer::BuildRibbon(pts, {0, 1, 0}, 1, 1, Color::White(), Color::White(), verts, idx);
  EXPECT_TRUE(verts.empty());
  EXPECT_TRUE(idx.empty());
}

}  // namespace
}  // namespace kx
