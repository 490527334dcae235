#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/physics/PhysicsFixture.h"

namespace kx::test {
namespace {

// The same fractions in [0, 1) on every run and machine, from a seed: the cases' inputs.
auto UnitSequence(uint32_t seed) {
  return [seed]() mutable {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
}

class TerrainTest : public PhysicsTest {
 protected:
  // 3 x 3 samples over 10 x 10 m, 5 m tall, with only the middle sample raised.
  Terrain* Hill(Vec3 corner) {
    GameObject* go = Object("terrain", corner);
    Terrain* t = go->AddComponent<Terrain>();
    t->SetHeightmapResolution(3);
    t->SetSize({10, 5, 10});
    t->SetHeight(1, 1, 1.0f);
    return t;
  }
};

struct HeightCase {
  const char* name;
  float x, z;  // local
  float height;
};

TEST_F(TerrainTest, SampleHeightFollowsTheSurfaceAndMatchesTheCollider) {
  Terrain* t = Hill({100, 2, -50});
  t->gameObject()->AddComponent<TerrainCollider>();
  // Each cell splits along the diagonal from (x+1, z) to (x, z+1).
  const HeightCase cases[] = {
      {"corner", 0, 0, 0},
      {"peak", 5, 5, 5},
      {"edge midpoint", 2.5f, 0, 0},
      {"on the diagonal", 2.5f, 2.5f, 0},
      {"upper triangle", 3.75f, 3.75f, 2.5f},
      {"far cell", 6.25f, 6.25f, 2.5f},
      {"past the edge", 20, 5, 0},
  };
  for (const HeightCase& c : cases) {
    Vec3 at{100 + c.x, 0, -50 + c.z};
    EXPECT_NEAR(t->SampleHeight(at), c.height, 1e-4f) << c.name;
    if (c.x > 10) continue;
    auto hit = physics.Raycast(at + Vec3(0, 50, 0), {0, -1, 0}, 100);
    ASSERT_TRUE(hit) << c.name;
    EXPECT_NEAR(hit->point.y, 2 + c.height, 1e-3f) << c.name;
  }
}

TEST_F(TerrainTest, NormalsLeanAwayFromTheHill) {
  Terrain* t = Hill({0, 0, 0});
  EXPECT_NEAR(t->GetInterpolatedNormal(0.5f, 0.5f).y, 1.0f, 1e-4f);  // the top is level
  Vec3 west = t->GetInterpolatedNormal(0.25f, 0.5f);
  EXPECT_LT(west.x, -0.2f);
  EXPECT_NEAR(west.Magnitude(), 1.0f, 1e-4f);
  EXPECT_GT(t->GetInterpolatedNormal(0.5f, 0.75f).z, 0.2f);
}

TEST_F(TerrainTest, BallRollsOffTheHillOntoTheTerrain) {
  Terrain* t = Hill({0, 0, 0});
  t->gameObject()->AddComponent<TerrainCollider>();
  Rigidbody* ball = Ball({3, 8, 5}, 0.3f);
  Simulate(1.6f);
  Vec3 p = ball->transform()->Position();
  EXPECT_LT(p.x, 3.0f);  // rolled downhill, away from the peak
  EXPECT_GT(p.y, t->SampleHeight(p));
}

TEST_F(TerrainTest, EditedHeightsRebuildTheCollider) {
  Terrain* t = Hill({0, 0, 0});
  t->gameObject()->AddComponent<TerrainCollider>();
  auto before = physics.Raycast({5, 50, 5}, {0, -1, 0});
  ASSERT_TRUE(before);
  EXPECT_NEAR(before->point.y, 5.0f, 1e-3f);
  t->SetHeight(1, 1, 0.5f);
  Step();
  auto after = physics.Raycast({5, 50, 5}, {0, -1, 0});
  ASSERT_TRUE(after);
  EXPECT_NEAR(after->point.y, 2.5f, 1e-3f);
}

TEST_F(TerrainTest, BadHeightsAreRefusedWithAMessage) {
  Terrain* t = Hill({0, 0, 0});
  EXPECT_FALSE(t->SetHeights({0.5f, 0.5f}));
  EXPECT_TRUE(Log::Contains("got 2 samples, the heightmap needs 9"));
  t->SetHeightmapResolution(1);
  EXPECT_EQ(t->HeightmapResolution(), 3);
  t->SetHeight(3, 0, 1.0f);
  EXPECT_TRUE(Log::Contains("outside"));
  EXPECT_NEAR(t->SampleHeight({5, 0, 5}), 5.0f, 1e-4f);
}

TEST_F(TerrainTest, AlphamapClampsCellsPastTheEdge) {
  Terrain* t = Hill({0, 0, 0});
  t->layers = {std::make_shared<Texture>(2, 2, "grass"), std::make_shared<Texture>(2, 2, "mud")};
  t->SetAlphamapResolution(4, 4);
  t->SetAlphamapWeight(3, 3, 0, 0.2f);
  t->SetAlphamapWeight(3, 3, 1, 0.8f);
  t->SetAlphamapWeight(0, 0, 0, 0.0f);
  t->SetAlphamapWeight(0, 0, 1, 1.0f);
  struct Case {
    const char* name;
    int x, y;
    float w0, w1;
  } cases[] = {
      {"inside", 3, 3, 0.2f, 0.8f},      {"far edge", 4, 4, 0.2f, 0.8f},  {"far past", 9, 7, 0.2f, 0.8f},
      {"near edge", -1, -1, 0.0f, 1.0f}, {"untouched", 1, 2, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    std::vector<float> w = t->GetAlphamaps(c.x, c.y, 1, 1);
    ASSERT_EQ(w.size(), 2u) << c.name;
    EXPECT_FLOAT_EQ(w[0], c.w0) << c.name;
    EXPECT_FLOAT_EQ(w[1], c.w1) << c.name;
  }
  // A block hanging over the edge repeats the edge cells.
  std::vector<float> block = t->GetAlphamaps(3, 3, 2, 1);
  ASSERT_EQ(block.size(), 4u);
  EXPECT_FLOAT_EQ(block[1], 0.8f);
  EXPECT_FLOAT_EQ(block[3], 0.8f);
  // The cell under a world point, as footsteps look it up.
  int x = 0, y = 0;
  t->WorldToAlphamap({9.9f, 0, 0.1f}, x, y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(t->layers[static_cast<size_t>(0)]->Name(), "grass");
}

TEST_F(TerrainTest, MeshHasOneVertexPerSampleOnTheSurface) {
  Terrain* t = Hill({0, 0, 0});
  TerrainMesh mesh;
  t->BuildMesh(mesh);
  ASSERT_EQ(mesh.positions.size(), 9u);
  ASSERT_EQ(mesh.normals.size(), 9u);
  ASSERT_EQ(mesh.uvs.size(), 9u);
  ASSERT_EQ(mesh.indices.size(), 4u * 6u);
  for (size_t i = 0; i < mesh.positions.size(); ++i) {
    Vec3 p = mesh.positions[i];
    EXPECT_NEAR(p.y, t->SampleHeight(p), 1e-4f);
    EXPECT_NEAR(mesh.uvs[i].x, p.x / 10.0f, 1e-5f);
  }
  EXPECT_EQ(mesh.positions[4], Vec3(5, 5, 5));
  for (uint32_t i : mesh.indices) EXPECT_LT(i, 9u);
  // Triangles face up: clockwise seen from above in this left-handed space.
  for (size_t i = 0; i < mesh.indices.size(); i += 3) {
    Vec3 a = mesh.positions[mesh.indices[i]], b = mesh.positions[mesh.indices[i + 1]],
         c = mesh.positions[mesh.indices[i + 2]];
    EXPECT_GT(Vec3::Cross(b - a, c - a).y, 0.0f);
  }
}

TEST_F(TerrainTest, ActiveTerrainIsTheFirstActiveOne) {
  EXPECT_EQ(Terrain::activeTerrain(), nullptr);
  Terrain* a = Hill({0, 0, 0});
  Hill({20, 0, 0});
  EXPECT_EQ(Terrain::activeTerrain(), a);
  a->gameObject()->SetActive(false);
  EXPECT_NE(Terrain::activeTerrain(), a);
  EXPECT_NE(Terrain::activeTerrain(), nullptr);
}

// The terrain's collider and a triangle mesh of the same surface (its own render mesh) answer the
// same rays and sphere casts: the mesh goes through the physics library's general triangle path,
// the terrain through its height grid, so any cell the grid walk skips wrongly shows as a miss or
// a farther hit. 33 x 33 samples over 160 x 160 m: a hill in one half, flat ground in the other.
class TerrainQueryTest : public TerrainTest {
 protected:
  static constexpr int kTerrainLayer = 8, kMeshLayer = 9;
  // Sphere casts over the grid settle where the library's general sweep settles on the mesh.
  static constexpr float kSweepClose = 2e-4f;
  void SetUp() override {
    GameObject* go = Object("terrain", {-80, -3, -80});
    go->SetLayer(kTerrainLayer);
    Terrain* t = go->AddComponent<Terrain>();
    t->SetHeightmapResolution(33);
    t->SetSize({160, 12, 160});
    std::vector<float> h(33 * 33, 0.0f);
    for (int z = 0; z < 33; ++z)
      for (int x = 17; x < 33; ++x) {
        float dx = static_cast<float>(x - 25) / 6.0f, dz = static_cast<float>(z - 16) / 9.0f;
        h[static_cast<size_t>(z * 33 + x)] =
            0.8f * std::exp(-(dx * dx + dz * dz)) + 0.05f * std::sin(static_cast<float>(x * 7 + z * 3));
      }
    ASSERT_TRUE(t->SetHeights(h));
    go->AddComponent<TerrainCollider>();
    TerrainMesh mesh;
    t->BuildMesh(mesh);
    GameObject* twin = Object("mesh twin", {-80, -3, -80});
    twin->SetLayer(kMeshLayer);
    std::vector<int> indices(mesh.indices.begin(), mesh.indices.end());
    ASSERT_TRUE(twin->AddComponent<MeshCollider>()->SetMesh(mesh.positions, indices));
    Step();
  }
  // Rays are held to 2 mm by default: the mesh's general path and the grid's own walk round
  // differently.
  static void ExpectSame(const std::optional<RaycastHit>& grid, const std::optional<RaycastHit>& tris,
                         const std::string& what, float distance = 2e-3f, float normal = 1e-3f) {
    ASSERT_EQ(grid.has_value(), tris.has_value()) << what;
    if (!grid) return;
    EXPECT_NEAR(grid->distance, tris->distance, distance) << what;
    EXPECT_NEAR((grid->point - tris->point).Magnitude(), 0.0f, distance) << what;
    EXPECT_NEAR((grid->normal - tris->normal).Magnitude(), 0.0f, normal) << what;
  }
};

// Rays down onto the hill and the flat, long and nearly level rays like an aim across the whole
// terrain, rays that start under the hill's slope, and rays that leave the ground and miss.
TEST_F(TerrainQueryTest, RaysHitTheGridWhereTheyHitItsTriangles) {
  auto next = UnitSequence(7u);
  int hits = 0;
  for (int i = 0; i < 300; ++i) {
    Vec3 from{next() * 170.0f - 85.0f, -1.0f + next() * 14.0f, next() * 170.0f - 85.0f};
    Vec3 dir;
    if (i % 3 == 0)
      dir = {next() * 0.4f - 0.2f, -1.0f, next() * 0.4f - 0.2f};  // down
    else if (i % 3 == 1)
      dir = {next() * 2.0f - 1.0f, -0.02f - next() * 0.1f, next() * 2.0f - 1.0f};  // an aim, nearly level
    else
      dir = {next() * 2.0f - 1.0f, next() * 0.6f - 0.2f, next() * 2.0f - 1.0f};  // up or down a little
    float range = i % 2 ? 500.0f : 60.0f;
    auto grid = physics.Raycast(from, dir, range, 1u << kTerrainLayer);
    auto tris = physics.Raycast(from, dir, range, 1u << kMeshLayer);
    ExpectSame(grid, tris, "ray " + std::to_string(i));
    hits += grid.has_value();
  }
  EXPECT_GT(hits, 100);  // many of them meet the ground: the comparison is not of misses alone
  EXPECT_LT(hits, 300);
}

// The ground check: a small sphere cast down a short way, on the flat and all over the hill.
TEST_F(TerrainQueryTest, GroundSphereCastsMeetTheGridWhereTheyMeetItsTriangles) {
  int hits = 0;
  for (int i = 0; i < 60; ++i) {
    float x = -78.0f + 156.0f * static_cast<float>(i % 10) / 9.0f;
    float z = -78.0f + 156.0f * static_cast<float>(i / 10) / 5.0f;
    Vec3 at{x, 0.0f, z};
    auto ground = physics.Raycast(at + Vec3(0, 20, 0), {0, -1, 0}, 40, 1u << kTerrainLayer);
    ASSERT_TRUE(ground) << i;
    Vec3 from = ground->point + Vec3(0, 0.6f, 0);
    auto grid = physics.SphereCast(from, 0.3f, {0, -1, 0}, 0.5f, 1u << kTerrainLayer);
    auto tris = physics.SphereCast(from, 0.3f, {0, -1, 0}, 0.5f, 1u << kMeshLayer);
    ExpectSame(grid, tris, "ground check " + std::to_string(i));
    hits += grid.has_value();
  }
  EXPECT_EQ(hits, 60);
}

// The sphere sweep over the height grid gives what the physics library's general sweep gives on
// the same triangles: random casts of every size and direction, over the hill and the flat, with
// the nearest hit and with every hit.
TEST_F(TerrainQueryTest, RandomSphereCastsMeetTheGridWhereTheyMeetItsTriangles) {
  auto next = UnitSequence(11u);
  int hits = 0;
  std::vector<RaycastHit> gridAll, trisAll;
  for (int i = 0; i < 400; ++i) {
    Vec3 from{next() * 170.0f - 85.0f, -2.0f + next() * 12.0f, next() * 170.0f - 85.0f};
    Vec3 dir{next() * 2.0f - 1.0f, next() * 2.0f - 1.2f, next() * 2.0f - 1.0f};
    if (i % 4 == 0) dir = {next() * 0.2f - 0.1f, -1.0f, next() * 0.2f - 0.1f};  // a ground check
    float radius = 0.05f + next() * 1.2f;
    float range = i % 5 == 0 ? 200.0f : 0.5f + next() * 25.0f;
    std::string what = "cast " + std::to_string(i);
    auto grid = physics.SphereCast(from, radius, dir, range, 1u << kTerrainLayer);
    auto tris = physics.SphereCast(from, radius, dir, range, 1u << kMeshLayer);
    ExpectSame(grid, tris, what, kSweepClose, kSweepClose);
    hits += grid.has_value();
    physics.SphereCastAll(from, radius, dir, range, 1u << kTerrainLayer, gridAll);
    physics.SphereCastAll(from, radius, dir, range, 1u << kMeshLayer, trisAll);
    ASSERT_EQ(gridAll.size(), trisAll.size()) << what;
    if (!gridAll.empty()) ExpectSame(gridAll[0], trisAll[0], what + " (all)", kSweepClose, kSweepClose);
  }
  EXPECT_GT(hits, 120);
  EXPECT_LT(hits, 380);
}

// The edges of a cast: a sphere resting on the surface (moving down into it, along it, or up
// off it), and casts whose end just reaches the surface or stops just short of it.
TEST_F(TerrainQueryTest, SphereCastsThatStartOrEndOnTheSurfaceAgreeWithItsTriangles) {
  const float radius = 0.4f;
  const Vec3 spots[] = {{-40, 0, -30}, {10, 0, 5}, {25, 0, 0}, {32, 0, 20}, {18, 0, -25}};
  const Vec3 moves[] = {{0, -1, 0}, {1, 0, 0.3f}, {0, 1, 0}, {0.6f, -0.8f, 0}};
  for (size_t s = 0; s < std::size(spots); ++s) {
    auto ground = physics.Raycast(spots[s] + Vec3(0, 20, 0), {0, -1, 0}, 40, 1u << kTerrainLayer);
    ASSERT_TRUE(ground) << s;
    Vec3 resting = ground->point + ground->normal * radius;
    for (size_t m = 0; m < std::size(moves); ++m) {
      std::string what = "spot " + std::to_string(s) + " move " + std::to_string(m);
      ExpectSame(physics.SphereCast(resting, radius, moves[m], 3.0f, 1u << kTerrainLayer),
                 physics.SphereCast(resting, radius, moves[m], 3.0f, 1u << kMeshLayer), what + " resting",
                 kSweepClose, kSweepClose);
    }
    // From a metre above, down onto the surface: a hair past the reach, a hair short of it, and
    // exactly to it, where either answer may come from rounding but a hit can only be at the end.
    Vec3 above = resting + Vec3(0, 1, 0);
    auto reach = physics.SphereCast(above, radius, {0, -1, 0}, 2.0f, 1u << kMeshLayer);
    ASSERT_TRUE(reach) << s;
    std::string what = "spot " + std::to_string(s);
    ExpectSame(physics.SphereCast(above, radius, {0, -1, 0}, reach->distance + 1e-4f, 1u << kTerrainLayer),
               reach, what + " past", kSweepClose, kSweepClose);
    EXPECT_FALSE(physics.SphereCast(above, radius, {0, -1, 0}, reach->distance - 2e-3f, 1u << kTerrainLayer))
        << what;
    auto exact = physics.SphereCast(above, radius, {0, -1, 0}, reach->distance, 1u << kTerrainLayer);
    if (exact) ExpectSame(exact, reach, what + " exact", kSweepClose, kSweepClose);
  }
}

}  // namespace
}  // namespace kx::test
