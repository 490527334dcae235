/*
 * Checks that bullets can be built from data as well as from code. The fixture fills one registry
 * with the engine's and the projectiles' types and installs it before a test body runs. One test
 * looks types up and creates components straight from the registry; the others pass inline JSON
 * scenes through a ContentLibrary, which turns them into objects in the fixture's world. The
 * loading tests then read the fields back, and one lets the bullet fly until it marks a wall.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/content/Library.h"
#include "tests/game/projectiles/ProjectileFixture.h"

namespace Korvex::test {
namespace {

class ProjectileRegistrationTest : public ProjectileFixture {
 protected:
  void SetUp() override {
    ProjectileFixture::SetUp();
    kx::content::RegisterEngineTypes(registry);
    RegisterProjectileTypes(registry);
    registry.Install();
  }
  kx::content::Registry registry;
};

TEST_F(ProjectileRegistrationTest, TheTypesAreKnownWithTheirDefaults) {
  EXPECT_TRUE(registry.Verify().empty());
  const auto* abstract = registry.Find("Korvex.AbstractBullet");
  ASSERT_NE(abstract, nullptr);
  // An empty createComponent marks a type that is known to the registry but cannot be
  // instantiated, so content naming the base class has nothing to build.
  EXPECT_FALSE(abstract->createComponent);  // only the two sides can be placed
  for (const char* name : {"Korvex.PlayerBullet", "Korvex.EnemyBullet"}) {
    SCOPED_TRACE(name);
    const auto* t = registry.Find(name);
    ASSERT_NE(t, nullptr);
    auto c = registry.Create(*t);
    auto* b = dynamic_cast<AbstractBullet*>(c.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->speed, 100.0f);
    EXPECT_EQ(b->damage, 1.0f);
    for (const char* field : {"speed", "damage", "lifeTime", "hitLayers", "decals"})
      EXPECT_NE(registry.FindField(*t, field), nullptr) << field;
  }
  BulletDecals d;
  EXPECT_EQ(d.destroyTime, 7.5f);
}

TEST_F(ProjectileRegistrationTest, ABulletAndItsDecalTableLoadFromContent) {
  kx::content::ContentLibrary library(*world, registry, "/nonexistent");
  auto r = library.LoadAdditiveFromText(R"({"objects": [
    {"name": "Hole"},
    {"name": "Wall", "position": [0, 0, 5],
     "components": [{"type": "BoxCollider", "fields": {"size": [4, 4, 0.2], "surfaceMaterial": "Brick"}}]},
    {"name": "Shot", "rotation": [0, 0, 0],
     "components": [{"type": "Korvex.PlayerBullet", "fields": {
        "speed": 250, "damage": 3, "lifeTime": 2, "hitLayers": ["Default"],
        "decals": {"destroyTime": 4, "decalProperties": [
          {"name": "brick", "surfacePhysicMaterial": "Brick", "decalPrefabs": ["/Hole"]}]}}}]}
  ]})",
                                        "scenes/Inline.json");
  ASSERT_TRUE(r.ok);
  for (const auto& e : r.errors) ADD_FAILURE() << e.ToString();
  kx::GameObject* shot = world->Find("Shot");
  ASSERT_NE(shot, nullptr);
  auto* b = shot->GetComponent<PlayerBullet>();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->speed, 250.0f);
  EXPECT_EQ(b->damage, 3.0f);
  EXPECT_EQ(b->lifeTime, 2.0f);
  // The layer list becomes a bit mask: "Default" is bit 0, so the value is 1.
  EXPECT_EQ(b->hitLayers.value, 1u);
  ASSERT_TRUE(b->decals);
  EXPECT_EQ(b->decals->destroyTime, 4.0f);
  ASSERT_EQ(b->decals->decalProperties.size(), 1u);
  EXPECT_EQ(b->decals->decalProperties[0].decalPrefabs[0].Get(), world->Find("Hole"));

  // At speed 250 the shot covers up to 25 units in 0.1 s, and the wall's near face is at 5 - 0.1 =
  // 4.9, so it arrives well within its lifeTime of 2. The mark lasts 4 s and is still there to be
  // counted.
  Simulate(0.1f);
  kx::GameObject* wall = world->Find("Wall");
  ASSERT_EQ(wall->transform()->ChildCount(), 1);
  EXPECT_EQ(wall->transform()->GetChild(0)->gameObject()->Name(), "Hole");
}

TEST_F(ProjectileRegistrationTest, AWrongFieldValueIsReportedWithItsPlace) {
  kx::content::ContentLibrary library(*world, registry, "/nonexistent");
  auto r = library.LoadAdditiveFromText(R"({"objects": [
    {"name": "Shot", "components": [{"type": "Korvex.EnemyBullet", "fields": {"speed": "fast"}}]}
  ]})",
                                        "scenes/Bad.json");
  // A bad field does not fail the load: the object and its component are still made, the error is
  // listed, and the field keeps its default of 100.
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].field, "speed");
  EXPECT_EQ(r.errors[0].objectPath, "/Shot");
  ASSERT_EQ(r.roots.size(), 1u);
  auto* b = r.roots[0]->GetComponent<EnemyBullet>();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->speed, 100.0f);
}

}  // namespace
}  // namespace Korvex::test
