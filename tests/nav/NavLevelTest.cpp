// A level written as content: ground, boxes, a slope and steps, with its navigation mesh baked
// from the static colliders at load, a capsule mover and an agent walking around a wall.
#include <memory>

#include "engine/content/RegisterEngine.h"
#include "engine/content/Registry.h"
#include "engine/content/SceneManager.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/support/TestWorld.h"

namespace kx {
namespace {

class NavLevelTest : public test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    physics = std::make_unique<PhysicsWorld>();
    physics->Attach(*world);
    nav = std::make_unique<NavSystem>(*world);
    content::RegisterEngineTypes(registry);
    registry.Install();
    loader = std::make_unique<SceneLoader>(*world, registry, KX_NAV_FIXTURES);
    ASSERT_TRUE(loader->LoadSceneNow("NavLevel"));
    ASSERT_TRUE(Errors().empty()) << Errors()[0];
  }
  void TearDown() override {
    world->DestroyAllObjects();
    loader.reset();
    nav.reset();
    TestWorld::TearDown();
    physics.reset();
  }
  template <class T>
  T* Find(const char* name) {
    GameObject* go = world->Find(name);
    return go ? go->GetComponent<T>() : nullptr;
  }

  content::Registry registry;
  std::unique_ptr<PhysicsWorld> physics;
  std::unique_ptr<NavSystem> nav;
  std::unique_ptr<SceneLoader> loader;
};

TEST_F(NavLevelTest, TheMeshIsBakedFromTheStaticCollidersOnly) {
  auto* surface = Find<NavMeshSurface>("Navigation");
  ASSERT_NE(surface, nullptr);
  ASSERT_NE(nav->Mesh(), nullptr);
  // Six static boxes of 12 triangles; the loose crate has a body and does not count.
  EXPECT_EQ(surface->TriangleCount(), 6 * 12);
  Bounds b = nav->Mesh()->MeshBounds();
  EXPECT_GT(b.extents.x, 12.0f);
}

TEST_F(NavLevelTest, TheAgentWalksAroundTheWallToItsDestination) {
  auto* agent = Find<NavMeshAgent>("Agent");
  ASSERT_NE(agent, nullptr);
  Step();
  ASSERT_TRUE(agent->SetDestination({0, 0, 8}));
  float maxSideways = 0.0f;
  for (int i = 0; i < 60 * 10; ++i) {
    Step();
    Vec3 p = agent->transform()->Position();
    // The wall spans x -4..4, z 2.5..3.5: the agent must never stand inside it.
    EXPECT_FALSE(p.x > -4.0f && p.x < 4.0f && p.z > 2.5f && p.z < 3.5f) << "inside the wall at frame " << i;
    maxSideways = std::max(maxSideways, std::abs(p.x));
  }
  Vec3 end = agent->transform()->Position();
  EXPECT_NEAR(end.x, 0.0f, 0.3f);
  EXPECT_NEAR(end.z, 8.0f, 0.3f);
  EXPECT_GT(maxSideways, 4.0f) << "it went round the end of the wall";
}

TEST_F(NavLevelTest, TheMoverStandsOnTheGroundAndStopsAtTheWall) {
  auto* mover = Find<CharacterController>("Walker");
  ASSERT_NE(mover, nullptr);
  for (int i = 0; i < 30; ++i) {
    mover->Move({0, -0.2f, 0});
    Step();
  }
  EXPECT_TRUE(mover->isGrounded());
  EXPECT_NEAR(mover->transform()->Position().y, 1.0f, 0.1f);
  for (int i = 0; i < 240; ++i) {
    mover->Move({0, -0.05f, 0.1f});
    Step();
  }
  // The wall's near face is at z 2.5; the capsule's radius keeps it 0.4 short of it.
  EXPECT_NEAR(mover->transform()->Position().z, 2.1f, 0.1f);
  EXPECT_TRUE(mover->isGrounded());
}

TEST_F(NavLevelTest, ALevelWithoutStaticCollidersReportsItCannotBake) {
  world->DestroyAllObjects();
  auto* surface = Create("Empty Navigation")->AddComponent<NavMeshSurface>();
  EXPECT_EQ(surface->TriangleCount(), 0);
  EXPECT_TRUE(Logged("no static colliders"));
}

}  // namespace
}  // namespace kx
