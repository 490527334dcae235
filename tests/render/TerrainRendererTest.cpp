/*
 * Checks that a terrain's heights become the mesh held by its MeshRenderer, that edits reach that
 * mesh after a step, and that a missing terrain is reported.
 */
#include <algorithm>

#include "engine/physics/Terrain.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TerrainRenderer.h"
#include "tests/support/TestWorld.h"

namespace kx {
namespace {

class TerrainRendererTest : public test::TestWorld {};

TEST_F(TerrainRendererTest, DrawsTheHeightfieldAndFollowsItsEdits) {
  GameObject* go = Create("Hill");
  auto* terrain = go->AddComponent<Terrain>();
  terrain->SetHeightmapResolution(5);
  terrain->SetSize({8, 4, 8});
  // Heights are fractions of the terrain's vertical size: 1.0 × 4 peaks at 4, and the later 0.5
  // peaks at 2.
  terrain->SetHeight(2, 2, 1.0f);
  auto* tr = go->AddComponent<TerrainRenderer>();
  // The test adds no MeshRenderer itself. Adding the TerrainRenderer has to supply one, with its
  // mesh built before any step.
  auto* mr = go->GetComponent<MeshRenderer>();
  ASSERT_NE(mr, nullptr);
  ASSERT_NE(mr->mesh, nullptr);
  float top = -1.0f;
  for (Vec3 v : mr->mesh->vertices) top = std::max(top, v.y);
  EXPECT_NEAR(top, 4.0f, 1e-4f) << "the peak sample is drawn at full height";

  auto before = mr->mesh;
  terrain->SetHeight(2, 2, 0.5f);
  Step();
  ASSERT_NE(mr->mesh, before) << "an edit rebuilds the mesh";
  top = -1.0f;
  for (Vec3 v : mr->mesh->vertices) top = std::max(top, v.y);
  EXPECT_NEAR(top, 2.0f, 1e-4f);
  EXPECT_TRUE(tr->Rebuild());
}

TEST_F(TerrainRendererTest, WithoutATerrainItSaysSoOnce) {
  GameObject* go = Create("Lonely");
  auto* tr = go->AddComponent<TerrainRenderer>();
  EXPECT_FALSE(tr->Rebuild());
  // The explicit Rebuild fails, yet the log holds a single error.
  EXPECT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(Logged("has no Terrain"));
}

}  // namespace
}  // namespace kx
