/*
 * Checks the built-in primitive meshes, meshes built from plain arrays, and the component that
 * places a mesh in the world. The parameterised test runs once for each primitive type in the list
 * below it, with the size expected of that type. The renderer tests create primitives in a test
 * world and read back their bounds, meshes and materials. Primitives of one type share a mesh but
 * not a material.
 */
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "tests/support/TestWorld.h"

namespace kx {
namespace {

// The extents are half sizes, so a capsule with y 1.0 is 2 units tall. A flat shape is not closed:
// the plane and the quad pass through the origin, where the test against the centre would give 0
// and count as wrong.
struct PrimitiveCase {
  PrimitiveType type;
  Vec3 extents;
  bool closed;
};

class PrimitiveMeshTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveMeshTest, SizeAndOutwardClockwiseWinding) {
  const PrimitiveCase& c = GetParam();
  MeshPtr m = GetPrimitiveMesh(c.type);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Validate(), "");
  EXPECT_EQ(m->normals.size(), m->vertices.size());
  EXPECT_GT(m->TriangleCount(), 0u);
  Vec3 e = m->bounds().extents;
  EXPECT_NEAR(e.x, c.extents.x, 1e-4f);
  EXPECT_NEAR(e.y, c.extents.y, 1e-4f);
  EXPECT_NEAR(e.z, c.extents.z, 1e-4f);
  int wrong = 0;
  for (size_t t = 0; t < m->indices.size(); t += 3) {
    Vec3 a = m->vertices[m->indices[t]], b = m->vertices[m->indices[t + 1]],
         d = m->vertices[m->indices[t + 2]];
    // For a clockwise triangle this product points out of its front. With a = (0,0,0), b =
    // (0,0,1), d = (1,0,1), clockwise from above, it is (0, 1, 0), which is up.
    Vec3 face = Vec3::Cross(b - a, d - a);
    // A triangle with next to no area has no usable direction, and rounding could decide its sign.
    if (face.SqrMagnitude() < 1e-12f) continue;  // pole slivers
    Vec3 n = m->normals[m->indices[t]];
    if (Vec3::Dot(face, n) <= 0.0f) ++wrong;
    // Closed shapes are convex around their centre: normals point away from it.
    if (c.closed && Vec3::Dot(n, (a + b + d) / 3.0f) <= 0.0f) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(All, PrimitiveMeshTest,
                         ::testing::Values(PrimitiveCase{PrimitiveType::Cube, {0.5f, 0.5f, 0.5f}, true},
                                           PrimitiveCase{PrimitiveType::Sphere, {0.5f, 0.5f, 0.5f}, true},
                                           PrimitiveCase{PrimitiveType::Capsule, {0.5f, 1.0f, 0.5f}, true},
                                           PrimitiveCase{PrimitiveType::Cylinder, {0.5f, 1.0f, 0.5f}, true},
                                           PrimitiveCase{PrimitiveType::Plane, {5.0f, 0.0f, 5.0f}, false},
                                           PrimitiveCase{PrimitiveType::Quad, {0.5f, 0.5f, 0.0f}, false}));

TEST(MeshTest, PlaneFacesUpAndQuadFacesBack) {
  EXPECT_EQ(GetPrimitiveMesh(PrimitiveType::Plane)->normals[0], Vec3::Up());
  EXPECT_EQ(GetPrimitiveMesh(PrimitiveType::Quad)->normals[0], Vec3::Back());
  // This compares pointers: asking twice for a type gives the same mesh, so a change to its arrays
  // would show in each object that uses it.
  EXPECT_EQ(GetPrimitiveMesh(PrimitiveType::Cube), GetPrimitiveMesh(PrimitiveType::Cube));
}

TEST(MeshTest, FromArraysBuildsNormalsForAnUpwardGrid) {
  // A 2x2-vertex terrain patch, wound clockwise seen from above.
  std::string error;
  // No normals are passed in, so they are worked out from the triangles; uv still comes back with
  // one entry per vertex.
  MeshPtr m = Mesh::FromArrays({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, {}, {}, {0, 1, 2, 0, 2, 3},
                               error, "Terrain");
  ASSERT_TRUE(m) << error;
  for (Vec3 n : m->normals) EXPECT_NEAR(n.y, 1.0f, 1e-6f);
  EXPECT_EQ(m->uv.size(), 4u);
  EXPECT_NEAR(m->bounds().center.x, 0.5f, 1e-6f);
}

TEST(MeshTest, FromArraysRejectsInconsistentArraysNamingTheFault) {
  // Each row breaks one rule: an index of 3 where 0 to 2 are valid, two indices where three make a
  // triangle, one normal for three vertices, and a NaN coordinate. The empty normals in the other
  // rows are no fault. A refused mesh comes back null, with the fault and the mesh's name in the
  // error.
  struct Case {
    std::vector<Vec3> v, n;
    std::vector<uint32_t> idx;
    const char* expected;
  } cases[] = {
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {0, 1, 3}, "index 2 is 3"},
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {0, 1}, "not a whole number of triangles"},
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}}, {0, 1, 2}, "1 normals for 3 vertices"},
      {{{0, 0, 0}, {NAN, 0, 0}, {0, 1, 0}}, {}, {0, 1, 2}, "vertex 1 is not a finite point"},
  };
  for (const Case& c : cases) {
    std::string error;
    MeshPtr m = Mesh::FromArrays(c.v, c.n, {}, c.idx, error, "Bad");
    EXPECT_FALSE(m);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_NE(error.find("\"Bad\""), std::string::npos) << error;
  }
}

class MeshRendererTest : public test::TestWorld {};

TEST_F(MeshRendererTest, WorldBoundsFollowTheTransform) {
  GameObject* go = CreatePrimitive(*world, PrimitiveType::Cube, "Crate");
  EXPECT_EQ(go->Name(), "Crate");
  auto* r = go->GetComponent<MeshRenderer>();
  ASSERT_TRUE(r && r->mesh && r->material);
  go->transform()->SetPosition({10, 0, 0});
  go->transform()->SetLocalScale({2, 4, 2});
  go->transform()->SetEulerAngles({0, 45, 0});
  Bounds b = r->WorldBounds();
  EXPECT_NEAR(b.center.x, 10.0f, 1e-4f);
  // Half of the cube's height, 0.5, times the y scale of 4.
  EXPECT_NEAR(b.extents.y, 2.0f, 1e-4f);
  // Scaled by 2, the half width in x and z is 1; turned by 45°, the corner reaches cos 45° + sin
  // 45°, about 1.414, along x.
  EXPECT_NEAR(b.extents.x, std::sqrt(2.0f), 1e-3f);
}

TEST_F(MeshRendererTest, PrimitivesGetTheirOwnMaterials) {
  auto* a = CreatePrimitive(*world, PrimitiveType::Sphere)->GetComponent<MeshRenderer>();
  auto* b = CreatePrimitive(*world, PrimitiveType::Sphere)->GetComponent<MeshRenderer>();
  EXPECT_EQ(a->mesh, b->mesh);
  EXPECT_NE(a->material, b->material);
  // Painting one sphere must leave the other white, although both draw the same mesh.
  a->material->color = Color::Red();
  EXPECT_EQ(b->material->color, Color::White());
}

}  // namespace
}  // namespace kx
