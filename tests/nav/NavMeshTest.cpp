/*
 * Builds triangle geometry by hand, bakes it and queries the result: what counts as walkable, how
 * far the edges are pulled in, how paths run and how points snap to the mesh. A failed bake yields
 * no mesh and puts the reason in the error string, so the tests assert the mesh before they use
 * it. No world or agent is involved.
 */
#include <gtest/gtest.h>

#include "engine/nav/NavMesh.h"

namespace kx {
namespace {

NavGeometry Floor() {
  NavGeometry g;
  g.AddGround(Vec3(0, 0, 0), Vec2(20, 20));
  return g;
}

float PathLength(const NavPath& p) {
  float len = 0.0f;
  // Starting at 1 makes a path of no corners or a single one measure 0.
  for (size_t i = 1; i < p.corners.size(); ++i) len += Vec3::Distance(p.corners[i - 1], p.corners[i]);
  return len;
}

TEST(NavGeometry, BoxCornersFollowTheWorldMatrix) {
  NavGeometry g;
  g.AddBox(Vec3(10, 1, 0), Vec3(2, 2, 4), Quat::Euler(0, 90, 0));
  ASSERT_EQ(g.vertices.size(), 8u);
  EXPECT_EQ(g.TriangleCount(), 12);
  // Seeded with a real vertex: a box grown from the origin would report a minimum x of 0 instead
  // of 8.
  Bounds b{g.vertices[0], {}};
  for (Vec3 v : g.vertices) b.Encapsulate(v);
  // Turned a quarter about y, the 4-unit depth lies along x.
  EXPECT_NEAR(b.Min().x, 8.0f, 1e-4f);
  EXPECT_NEAR(b.Max().x, 12.0f, 1e-4f);
  EXPECT_NEAR(b.Min().z, -1.0f, 1e-4f);
  EXPECT_NEAR(b.Max().z, 1.0f, 1e-4f);
  EXPECT_NEAR(b.Min().y, 0.0f, 1e-4f);
  EXPECT_NEAR(b.Max().y, 2.0f, 1e-4f);
}

TEST(NavMesh, FloorOfEitherWindingIsWalkable) {
  NavGeometry flipped;
  flipped.vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
  flipped.indices = {0, 2, 1, 0, 3, 2};
  for (const NavGeometry& g : {Floor(), flipped}) {
    std::string error;
    auto mesh = NavMesh::Bake(g, {}, error);
    ASSERT_TRUE(mesh) << error;
    EXPECT_GT(mesh->PolygonCount(), 0);
    auto p = mesh->NearestPoint(Vec3(3, 0.5f, 4));
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, 3.0f, 0.01f);
    EXPECT_NEAR(p->z, 4.0f, 0.01f);
    EXPECT_NEAR(p->y, 0.0f, 0.2f);
  }
}

TEST(NavMesh, SteepTrianglesAreNotWalkable) {
  NavGeometry wall;
  // Rises 10 over a run of 0.5, about 87 degrees, and is the only triangle, so rejecting it leaves
  // nothing to bake.
  wall.AddTriangle({-5, 0, 0}, {5, 0, 0}, {0, 10, 0.5f});
  std::string error;
  EXPECT_FALSE(NavMesh::Bake(wall, {}, error));
  EXPECT_NE(error.find("no walkable surface"), std::string::npos) << error;
}

TEST(NavMesh, ErodesByAgentRadiusAtTheEdges) {
  std::string error;
  NavBuildSettings s;
  s.agentRadius = 1.0f;
  auto mesh = NavMesh::Bake(Floor(), s, error);
  ASSERT_TRUE(mesh) << error;
  // The floor reaches 10 from the centre; a radius of 1 takes the mesh back to 9.
  EXPECT_NEAR(mesh->MeshBounds().Max().x, 9.0f, 0.3f);
  EXPECT_NEAR(mesh->MeshBounds().Min().z, -9.0f, 0.3f);
  auto p = mesh->NearestPoint(Vec3(9.9f, 0, 0));
  ASSERT_TRUE(p);
  EXPECT_LT(p->x, 9.3f);
}

TEST(NavMesh, OpenFloorPathIsStraight) {
  std::string error;
  auto mesh = NavMesh::Bake(Floor(), {}, error);
  ASSERT_TRUE(mesh) << error;
  auto path = mesh->FindPath(Vec3(-5, 0, -5), Vec3(5, 0, 5));
  ASSERT_TRUE(path);
  EXPECT_FALSE(path->partial);
  // Just the start and the end: an extra corner on open ground would mean the path was not pulled
  // straight.
  ASSERT_EQ(path->corners.size(), 2u);
  EXPECT_NEAR(PathLength(*path), Vec3::Distance({-5, 0, -5}, {5, 0, 5}), 0.05f);
}

TEST(NavMesh, PathBendsAroundAWall) {
  NavGeometry g = Floor();
  g.AddBox(Vec3(0, 1, 0), Vec3(12, 2, 1));
  std::string error;
  auto mesh = NavMesh::Bake(g, {}, error);
  ASSERT_TRUE(mesh) << error;
  auto path = mesh->FindPath(Vec3(0, 0, -5), Vec3(0, 0, 5));
  ASSERT_TRUE(path);
  EXPECT_FALSE(path->partial);
  ASSERT_GE(path->corners.size(), 3u);
  // The bend goes past an end of the wall, widened by the agent radius.
  EXPECT_GT(std::fabs(path->corners[1].x), 6.0f);
  // The direct way is 10. Even touching the bare wall corners, the detour is about 7.5 + 1 + 7.5 =
  // 16.
  EXPECT_GT(PathLength(*path), 14.0f);
  EXPECT_NEAR(path->corners.back().z, 5.0f, 0.05f);
}

TEST(NavMesh, UnreachableIslandGivesPartialPathToTheNearestEdge) {
  NavGeometry g = Floor();
  g.AddGround(Vec3(20, 0, 0), Vec2(6, 6));  // x 17..23, a 7-unit gap away
  std::string error;
  auto mesh = NavMesh::Bake(g, {}, error);
  ASSERT_TRUE(mesh) << error;
  auto path = mesh->FindPath(Vec3(0, 0, 0), Vec3(20, 0, 0));
  ASSERT_TRUE(path);
  EXPECT_TRUE(path->partial);
  // The path stops at the floor's own edge, at 10 less the agent radius, and does not jump the gap
  // to the island.
  EXPECT_NEAR(path->corners.back().x, 9.5f, 0.3f);
  EXPECT_NEAR(path->corners.back().z, 0.0f, 0.3f);
}

TEST(NavMesh, FarPointsSnapOnlyWhenAskedToLookEverywhere) {
  std::string error;
  auto mesh = NavMesh::Bake(Floor(), {}, error);
  ASSERT_TRUE(mesh) << error;
  // The point lies 30 units beyond the floor, outside the reach of the plain lookup, which answers
  // with nothing rather than a distant guess.
  EXPECT_FALSE(mesh->NearestPoint(Vec3(40, 0, 0)));
  auto p = mesh->NearestPointAnywhere(Vec3(40, 0, 0));
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->x, 9.5f, 0.3f);
}

// One broken input and a fragment its error text must contain; the label only identifies the case
// when a check fails.
struct BadBake {
  const char* label;
  NavGeometry geometry;
  NavBuildSettings settings;
  const char* message;
};

TEST(NavMesh, BadInputIsReportedByName) {
  NavBuildSettings radius;
  radius.agentRadius = 0.0f;
  NavBuildSettings slope;
  slope.agentMaxSlope = 95.0f;
  NavGeometry badIndex = Floor();
  // The message has to give both the position in the index list and the value found there, hence
  // "index 3 (99)".
  badIndex.indices[3] = 99;
  NavGeometry notTriangles = Floor();
  notTriangles.indices.pop_back();
  NavGeometry nan = Floor();
  nan.vertices[2].y = NAN;
  const BadBake cases[] = {
      {"empty", NavGeometry{}, {}, "0 indices"},    {"index", badIndex, {}, "index 3 (99)"},
      {"count", notTriangles, {}, "multiple of 3"}, {"nan", nan, {}, "vertex 2"},
      {"radius", Floor(), radius, "agentRadius"},   {"slope", Floor(), slope, "agentMaxSlope"},
  };
  for (const BadBake& c : cases) {
    std::string error;
    EXPECT_FALSE(NavMesh::Bake(c.geometry, c.settings, error)) << c.label;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.label << ": " << error;
  }
}

}  // namespace
}  // namespace kx
