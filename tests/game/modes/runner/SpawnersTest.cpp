// The scenery spawners and the small movers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Terrain.h"
#include "game/modes/runner/Spawners.h"
#include "tests/game/modes/runner/RunnerFixture.h"

namespace Korvex::test {
namespace {

using SpawnersTest = RunnerFixture;

// Counts exact name matches that are active in the hierarchy, so inactive objects do not add to
// the total. The pointer is tested first because the name is read through it.
int Named(kx::World& w, const std::string& name) {
  int n = 0;
  for (kx::GameObject* g : w.Objects()) n += g && g->Name() == name && g->activeInHierarchy();
  return n;
}

TEST_F(SpawnersTest, RandomObjectsPlacesOneCopyPerFrameOnTheTerrainAndSaysWhenDone) {
  kx::World& w = rt->World();
  kx::GameObject* ground = w.CreateGameObject("Ground");
  ground->transform()->SetPosition({10, 0, -20});
  auto* terrain = ground->AddComponent<kx::Terrain>();
  terrain->SetSize({8, 4, 6});
  kx::GameObject* tree = rt->Scenes().Library().Template("templates/RunnerTree.json");
  auto* ro = w.CreateGameObject("Scenery")->AddComponent<RandomObjects>();
  ro->terrain = terrain;
  ro->objectToPlace = tree;
  ro->numberOfObjects = 5;
  Step();  // starts, and places the first
  // The component copies the terrain's size and position when it starts, so the terrain must be
  // sized and placed before the first step.
  EXPECT_EQ(ro->terrainWidth, 8);
  EXPECT_EQ(ro->terrainPosZ, -20);
  // The step above already placed the first copy, so the count after each further step equals i.
  for (int i = 2; i <= 5; ++i) {
    Step();
    EXPECT_EQ(Named(w, "Tree"), i);
  }
  Step(5);
  EXPECT_EQ(Named(w, "Tree"), 5);
  int messages = 0;
  // Counts the entries instead of asking whether one exists, so a message repeated on the idle
  // frames would fail.
  for (auto& e : kx::Log::Entries()) messages += e.message == "Generate objects complete!";
  EXPECT_EQ(messages, 1);
  for (kx::GameObject* g : w.Objects()) {
    if (!g || g->Name() != "Tree" || !g->activeInHierarchy()) continue;
    kx::Vec3 p = g->transform()->Position();
    // The range starts at the terrain's corner and excludes the far edge: x from 10 to 10 + 8 =
    // 18, z from -20 to -20 + 6 = -14.
    EXPECT_GE(p.x, 10.0f);
    EXPECT_LT(p.x, 18.0f);
    EXPECT_GE(p.z, -20.0f);
    EXPECT_LT(p.z, -14.0f);
  }
}

TEST_F(SpawnersTest, GeneratorScattersItsCubesInsideTheBox) {
  kx::World& w = rt->World();
  kx::GameObject* cube = rt->Scenes().Library().Template("templates/RunnerRock.json");
  auto* g = w.CreateGameObject("Generator")->AddComponent<Generator>();
  g->cube = cube;
  g->NOC = 12;
  g->minx = -2;
  g->maxx = 2;
  g->minz = 5;
  g->maxz = 6;
  // One step is enough for all twelve cubes, unlike RandomObjects, which spreads its copies over
  // frames.
  Step();
  EXPECT_EQ(Named(w, "Rock"), 12);
  for (kx::GameObject* o : w.Objects()) {
    if (!o || o->Name() != "Rock" || !o->activeInHierarchy()) continue;
    kx::Vec3 p = o->transform()->Position();
    EXPECT_TRUE(p.x >= -2 && p.x <= 2 && p.z >= 5 && p.z <= 6) << p.x << ", " << p.z;
    EXPECT_FLOAT_EQ(p.y, 0.8f);
  }
}

TEST_F(SpawnersTest, ForwardFliesThirtyUnitsASecondAndIsGoneAfterThreeSeconds) {
  kx::GameObject* go = rt->World().CreateGameObject("Shot");
  // A quarter turn about the vertical axis points the object's forward along +x, so the distance
  // flown is read from x.
  go->transform()->SetEulerAngles({0, 90, 0});
  go->AddComponent<Forward>()->timetodestroy = 50.0f;  // content cannot lengthen its life
  kx::Handle<kx::GameObject> shot(go);
  Step();
  RunReal(1.0f);
  ASSERT_TRUE(shot);
  // The single step and the 60 frames of one second make 61, so the shot is near 61 / 60 * 30 =
  // 30.5.
  EXPECT_NEAR(go->transform()->Position().x, 61 * kFrame * 30.0f, 1e-3f);  // 61 frames so far
  RunReal(2.1f);
  EXPECT_FALSE(shot);
}

TEST_F(SpawnersTest, FlyBallStepsAHundredthOfARadianEachFrameRoundTheVerticalAxis) {
  kx::GameObject* go = rt->World().CreateGameObject("Ball");
  go->transform()->SetPosition({5, 3, 5});
  auto* ball = go->AddComponent<FlyBall>();
  Step(100);
  EXPECT_NEAR(ball->t, 1.0f, 1e-4f);
  kx::Vec3 p = go->transform()->Position();
  // The position is set from t before t advances, so frame 100 uses 0.99 although t already reads
  // 1.0. The starting x and z of 5 are replaced by a circle of radius one round the origin, while
  // the height is kept.
  EXPECT_NEAR(p.x, std::cos(0.99f), 1e-4f);
  EXPECT_NEAR(p.z, std::sin(0.99f), 1e-4f);
  EXPECT_FLOAT_EQ(p.y, 3.0f);
}

TEST_F(SpawnersTest, AProjectileDisappearsOnItsFirst2DHit) {
  kx::World& w = rt->World();
  kx::GameObject* floor = w.CreateGameObject("Floor");
  floor->AddComponent<kx::BoxCollider2D>()->size = {20, 1};
  kx::GameObject* shot = w.CreateGameObject("Shot");
  shot->transform()->SetPosition({0, 3, 0});
  shot->AddComponent<kx::CircleCollider2D>()->radius = 0.25f;
  shot->AddComponent<kx::Rigidbody2D>();
  shot->AddComponent<Projectile>();
  kx::Handle<kx::GameObject> h(shot);
  // The circle's lowest point is 3 - 0.25 = 2.75 and the floor's top is 0.5, so 2.25 units must be
  // fallen before the hit.
  RunReal(0.3f);
  ASSERT_TRUE(h);  // still falling
  RunReal(2.0f);
  EXPECT_FALSE(h);
  EXPECT_NE(w.Find("Floor"), nullptr);
}

}  // namespace
}  // namespace Korvex::test
