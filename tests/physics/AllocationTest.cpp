// The per-frame physics calls must not allocate once warmed up. Counts every operator new made
// by this program while a check runs.
#include "tests/physics/PhysicsFixture.h"
#include "tests/support/AllocationCounter.h"

namespace kx::test {
namespace {

template <class Fn>
size_t AllocationsIn(Fn&& fn) {
  fn();  // warm-up: reused buffers reach their size
  AllocationScope scope;
  for (int i = 0; i < 20; ++i) fn();
  return static_cast<size_t>(scope.Count());
}

TEST_F(PhysicsTest, QueriesMoversAndStepsDoNotAllocate) {
  Floor();
  for (int i = 0; i < 20; ++i) Box({static_cast<float>(i) * 2.0f - 20.0f, 1, 5}, {1, 2, 1});
  GameObject* zone = Object("zone", {0, 1, 8});
  zone->AddComponent<SphereCollider>()->SetTrigger(true);
  Rigidbody* crate = DynamicBox({3, 0.5f, -3});
  GameObject* player = Object("player", {0, 1, 0});
  auto* cc = player->AddComponent<CharacterController>();
  Simulate(1.0f);
  ASSERT_NEAR(crate->transform()->Position().y, 0.5f, 0.05f);

  std::vector<RaycastHit> hits;
  std::vector<Collider*> found;
  size_t hitCount = 0;
  EXPECT_EQ(AllocationsIn([&] { hitCount += physics.Raycast({0, 1, 0}, {0, 0, 1}).has_value(); }), 0u);
  EXPECT_EQ(AllocationsIn([&] { hitCount += physics.Linecast({0, 1, 0}, {0, 1, 10}).has_value(); }), 0u);
  EXPECT_EQ(AllocationsIn([&] {
              hitCount += physics.SphereCast({0, 1, 0}, 0.4f, {0, 0, 1}, 20).has_value();
            }),
            0u);
  EXPECT_EQ(AllocationsIn([&] {
              hitCount += physics.SphereCastAll({-22, 1, 5}, 0.4f, {1, 0, 0}, 50, ~0u, hits);
            }),
            0u);
  EXPECT_EQ(AllocationsIn([&] { physics.OverlapSphere({0, 1, 5}, 3.0f, ~0u, found); }), 0u);
  EXPECT_EQ(AllocationsIn([&] { cc->Move({0.01f, -0.05f, 0.0f}); }), 0u);
  EXPECT_EQ(AllocationsIn([&] { physics.FixedStep(world, kStep); }), 0u);
  // The queries did find things: a silent miss would also allocate nothing.
  EXPECT_EQ(hitCount, 21u * 3u + 21u * 20u);
  EXPECT_FALSE(found.empty());
}

}  // namespace
}  // namespace kx::test
