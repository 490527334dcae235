/*
 * Drops, pushes and alters rigid bodies, then checks where they end up and how fast they move:
 * contact, gravity, forces, layers, compound and mesh shapes, repeatability, sleep, and colliders
 * changed at run time. Most tests set up bodies through the fixture, change something between
 * steps and let Step or Simulate carry it into the simulation. RunScene instead builds its own
 * physics and world, so that two runs start from the same state.
 */
#include <cmath>

#include "tests/physics/PhysicsFixture.h"

namespace kx::test {
namespace {

TEST_F(PhysicsTest, BoxComesToRestOnTheGround) {
  Floor();
  Rigidbody* rb = DynamicBox({0, 3, 0});
  Simulate(3.0f);
  Vec3 p = rb->transform()->Position();
  EXPECT_NEAR(p.y, 0.5f, 0.03f);
  EXPECT_NEAR(p.x, 0.0f, 1e-3f);
  EXPECT_NEAR(p.z, 0.0f, 1e-3f);
  EXPECT_LT(rb->Velocity().Magnitude(), 0.05f);
  EXPECT_LT(Quat::Angle(rb->transform()->Rotation(), Quat::Identity()), 1.0f);
}

TEST_F(PhysicsTest, FallFollowsGravityAndItsSwitch) {
  Rigidbody* falling = DynamicBox({0, 100, 0});
  Rigidbody* floating = DynamicBox({10, 100, 0});
  floating->SetUseGravity(false);
  Simulate(1.0f);
  // Semi-implicit Euler at 50 Hz: v = g t exactly, y drops a little more than g t^2 / 2.
  EXPECT_NEAR(falling->Velocity().y, -9.81f, 0.02f);
  // After 50 steps the drop is 9.81 * 0.02^2 * (50 * 51 / 2), about 5.00 against the ideal 4.905;
  // the tolerance has to cover that 0.1.
  EXPECT_NEAR(falling->transform()->Position().y, 100.0f - 0.5f * 9.81f, 0.15f);
  EXPECT_NEAR(floating->transform()->Position().y, 100.0f, 1e-4f);
  physics.SetGravity({0, 0, 5});
  Simulate(1.0f);
  // The switch turns off gravity in whatever direction it points, not only downwards.
  EXPECT_NEAR(floating->Velocity().z, 0.0f, 1e-4f);
  EXPECT_NEAR(falling->Velocity().z, 5.0f, 0.02f);
}

struct ForceCase {
  const char* name;
  ForceMode mode;
  float expectedVx;  // after one step, for 10 units on a 2 kg body
};

TEST_F(PhysicsTest, ForceModesScaleByMassAndTime) {
  physics.SetGravity({0, 0, 0});
  const ForceCase cases[] = {
      {"force", ForceMode::Force, 10.0f / 2.0f * kStep},
      {"acceleration", ForceMode::Acceleration, 10.0f * kStep},
      {"impulse", ForceMode::Impulse, 10.0f / 2.0f},
      {"velocity change", ForceMode::VelocityChange, 10.0f},
  };
  float z = 0.0f;
  for (const ForceCase& c : cases) {
    // Bodies from earlier cases stay in the world and keep drifting along x, so each case gets its
    // own lane 5 units further on in z. With 2 kg and a 0.02 s step, the expected speeds are 0.1,
    // 0.2, 5 and 10.
    Rigidbody* rb = DynamicBox({0, 0, z += 5.0f}, {1, 1, 1}, 2.0f);
    rb->AddForce({10, 0, 0}, c.mode);
    Step();
    EXPECT_NEAR(rb->Velocity().x, c.expectedVx, 1e-3f) << c.name;
    // A continuous force lasts one step only.
    Step();
    EXPECT_NEAR(rb->Velocity().x, c.expectedVx, 1e-3f) << c.name;
  }
}

TEST_F(PhysicsTest, ForceAtAPointSpinsTheBody) {
  physics.SetGravity({0, 0, 0});
  Rigidbody* rb = DynamicBox({0, 0, 0});
  // The second argument is a point in the world, half a unit from the centre of mass. The push
  // acts in full on the linear velocity, and the lever arm adds spin on top.
  rb->AddForceAtPosition({0, 0, 10}, {0.5f, 0, 0}, ForceMode::Impulse);
  Step();
  EXPECT_NEAR(rb->Velocity().z, 10.0f, 1e-3f);
  // Pushing +z at +x turns the body about y.
  EXPECT_GT(std::fabs(rb->AngularVelocity().y), 1.0f);
  EXPECT_NEAR(rb->AngularVelocity().x, 0.0f, 1e-3f);
}

TEST_F(PhysicsTest, ExplosionPushesNearerBodiesHarderAndMissesThoseOutside) {
  physics.SetGravity({0, 0, 0});
  Rigidbody* near = DynamicBox({2, 0, 0});
  Rigidbody* mid = DynamicBox({0, 0, 4});
  Rigidbody* outside = DynamicBox({-8, 0, 0});
  for (Rigidbody* rb : {near, mid, outside})
    rb->AddExplosionForce(500.0f, {0, 0, 0}, 6.0f, 0.0f, ForceMode::Impulse);
  Step();
  Vec3 vn = near->Velocity(), vm = mid->Velocity(), vo = outside->Velocity();
  // The push fades linearly with the distance to the body's centre: at 2 of 6 units it is 333.3,
  // at 4 of 6 it is 166.7.
  EXPECT_NEAR(vn.Magnitude(), 500.0f * (1 - 2.0f / 6.0f), 0.05f);
  EXPECT_NEAR(vm.Magnitude(), 500.0f * (1 - 4.0f / 6.0f), 0.05f);
  // At 8 units the body is beyond the radius of 6 and must get exactly nothing, so no tolerance is
  // used.
  EXPECT_EQ(vo, Vec3::Zero());
  // Away from the centre.
  EXPECT_GT(vn.x, 0.0f);
  EXPECT_GT(vm.z, 0.0f);
  // An upward modifier lifts the push.
  Rigidbody* lifted = DynamicBox({0, 0, -20});
  // The blast centre is level with the body, so without the modifier of 1 the push would have no
  // vertical part.
  lifted->AddExplosionForce(100.0f, {0, 0, -18}, 10.0f, 1.0f, ForceMode::Impulse);
  Step();
  EXPECT_GT(lifted->Velocity().y, 0.0f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndPushesOthers) {
  Floor();
  Rigidbody* pusher = DynamicBox({-3, 0.5f, 0});
  pusher->SetKinematic(true);
  Rigidbody* crate = DynamicBox({0, 0.5f, 0});
  Simulate(0.5f);
  for (int i = 0; i < 100; ++i) {
    // Each target is 0.03 beyond the place reached so far, so 100 steps cover the 3 units from x =
    // -3 to 0.
    pusher->MovePosition(pusher->transform()->Position() + Vec3(0.03f, 0, 0));
    Step();
  }
  EXPECT_NEAR(pusher->transform()->Position().x, 0.0f, 1e-4f);
  EXPECT_NEAR(pusher->transform()->Position().y, 0.5f, 1e-4f);
  // With the pusher's centre at 0, two unit boxes side by side put the crate at about 1; the bound
  // leaves a margin for contact.
  EXPECT_GT(crate->transform()->Position().x, 0.8f);
}

TEST_F(PhysicsTest, IgnoredLayerPairsPassThrough) {
  BoxCollider* ground = Floor();
  ground->gameObject()->SetLayer(Layers::EnemyDamagable);
  Rigidbody* ghost = DynamicBox({0, 2, 0});
  ghost->gameObject()->SetLayer(Layers::Player);
  // The control: it keeps its default layer and must still land, which shows that only the named
  // pair was switched off.
  Rigidbody* solid = DynamicBox({3, 2, 0});
  physics.IgnoreLayerCollision(Layers::Player, Layers::EnemyDamagable);
  Simulate(2.0f);
  EXPECT_LT(ghost->transform()->Position().y, -5.0f);
  EXPECT_NEAR(solid->transform()->Position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, ChildCollidersFormOneBody) {
  Floor();
  GameObject* root = Object("dumbbell", {0, 3, 0});
  // The body exists before it has a collider; the spheres added to the children below have no body
  // of their own and join this one.
  auto* rb = root->AddComponent<Rigidbody>();
  for (float x : {-1.0f, 1.0f}) {
    GameObject* end = world.CreateGameObject("end");
    end->transform()->SetParent(root->transform(), false);
    end->transform()->SetLocalPosition({x, 0, 0});
    end->AddComponent<SphereCollider>()->radius = 0.5f;
  }
  Simulate(3.0f);
  // Resting on both spheres, level, centre 0.5 up.
  EXPECT_NEAR(rb->transform()->Position().y, 0.5f, 0.03f);
  EXPECT_NEAR(root->transform()->GetChild(0)->Position().y, 0.5f, 0.03f);
  EXPECT_NEAR(root->transform()->GetChild(1)->Position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, MeshColliderIsSolidAndRejectsBadIndices) {
  GameObject* go = Object("ramp", {0, 0, 0});
  auto* mesh = go->AddComponent<MeshCollider>();
  EXPECT_FALSE(mesh->SetMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 2}));
  EXPECT_TRUE(Log::Contains("index 2 is 2 but there are 2 vertices"));
  // Here each index is valid, but two of them do not make a triangle.
  EXPECT_FALSE(mesh->SetMesh({{0, 0, 0}}, {0, 0}));
  // The same collider accepts a good mesh after two refusals, so a failed call does not spoil it.
  ASSERT_TRUE(mesh->SetMesh({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 2, 3}));
  // With x equal to z, the ball comes down on the diagonal edge shared by the two triangles, where
  // a gap between them would show.
  Rigidbody* ball = Ball({1, 2, 1});
  Simulate(2.0f);
  EXPECT_NEAR(ball->transform()->Position().y, 0.5f, 0.05f);
}

// Simulates a leaning, twisted pile of crates with a blast in the middle, and returns a hash of
// the final state. The hashes are compared for equality, so the setup must use no random or
// time-based input.
uint64_t RunScene() {
  // Declared before the world so that it is destroyed after it: the world's objects go while the
  // physics they are attached to still exists.
  PhysicsWorld physics;
  World world;
  physics.Attach(world);
  world.time().fixedDeltaTime = kStep;
  auto* floor = world.CreateGameObject("floor");
  floor->transform()->SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->size = {40, 1, 40};
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 12; ++i) {
    auto* go = world.CreateGameObject("crate");
    // Crate 4, for example, starts at x = 0.1, y = 4.7, turned by 28 degrees. The spacing of 1.05
    // leaves a small gap between unit boxes, so none start out overlapping.
    go->transform()->SetPosition(
        {0.1f * static_cast<float>(i % 3), 0.5f + 1.05f * static_cast<float>(i), 0.0f});
    go->transform()->SetRotation(Quat::Euler(0, 7.0f * static_cast<float>(i), 0));
    go->AddComponent<BoxCollider>();
    bodies.push_back(go->AddComponent<Rigidbody>());
  }
  for (int f = 0; f < 150; ++f) {
    // One second in, many contacts exist, so the blast also tests that contacts are resolved in a
    // repeatable order.
    if (f == 60)
      for (Rigidbody* rb : bodies)
        rb->AddExplosionForce(300.0f, {0.3f, 1.0f, -1.0f}, 20.0f, 0.5f, ForceMode::Impulse);
    world.Step(kStep);
  }
  return physics.StateHash();
}

TEST(PhysicsDeterminism, SameInputsGiveTheSameState) {
  Log::SetEcho(false);
  uint64_t first = RunScene();
  uint64_t second = RunScene();
  EXPECT_EQ(first, second);
  // The hash does see the state: an empty world hashes differently.
  PhysicsWorld empty;
  EXPECT_NE(first, empty.StateHash());
}

TEST_F(PhysicsTest, BodyCreatedThisFrameTakesAVelocityAtOnce) {
  physics.SetGravity({0, 0, 0});
  Rigidbody* rb = Ball({0, 0, 0});
  rb->SetVelocity({0, 0, 3});
  // Read back before a single step has run: the velocity must not wait for the simulation to take
  // in the new body.
  EXPECT_EQ(rb->Velocity(), Vec3(0, 0, 3));
  Simulate(1.0f);
  EXPECT_NEAR(rb->transform()->Position().z, 3.0f, 1e-3f);
}

TEST_F(PhysicsTest, TeleportedBodyContinuesFromItsNewPlace) {
  physics.SetGravity({0, 0, 0});
  Rigidbody* rb = Ball({0, 0, 0});
  rb->SetVelocity({1, 0, 0});
  Step(10);
  rb->transform()->SetPosition({0, 50, 0});
  Step(10);
  EXPECT_NEAR(rb->transform()->Position().y, 50.0f, 1e-4f);
  // Ten steps at 1 unit/s give 0.2 from the new place. A teleport that was ignored would end at
  // 0.4, one that dropped the velocity at 0.
  EXPECT_NEAR(rb->transform()->Position().x, 0.2f, 1e-3f);
}

}  // namespace
}  // namespace kx::test

namespace kx::test {
namespace {

TEST_F(PhysicsTest, SleepingBodyFallsWhenItsSupportGoes) {
  BoxCollider* shelf = Box({0, 2, 0}, {2, 0.2f, 2});
  Rigidbody* crate = DynamicBox({0, 2.6f, 0});
  Simulate(4.0f);
  // Without this the test could pass with a body that never slept, and would say nothing about
  // waking.
  ASSERT_TRUE(crate->IsSleeping());
  float rest = crate->transform()->Position().y;
  shelf->SetEnabled(false);
  Simulate(0.4f);
  // Free fall covers about 0.8 in 0.4 s, so the crate has to wake almost at once.
  EXPECT_LT(crate->transform()->Position().y, rest - 0.5f);
  // And a moved support wakes it too.
  BoxCollider* floor = Floor();
  Simulate(4.0f);
  ASSERT_TRUE(crate->IsSleeping());
  floor->transform()->SetPosition({0, -5.5f, 0});
  Simulate(2.0f);
  EXPECT_LT(crate->transform()->Position().y, -4.0f);
}

TEST_F(PhysicsTest, BodyWithoutCollidersStillFalls) {
  GameObject* go = Object("empty", {0, 10, 0});
  Rigidbody* rb = go->AddComponent<Rigidbody>();
  Simulate(1.0f);
  EXPECT_NEAR(rb->Velocity().y, -9.81f, 0.02f);
  // It hits nothing and queries do not see it.
  EXPECT_FALSE(physics.Raycast({0, 20, 0}, {0, -1, 0}));
}

TEST_F(PhysicsTest, CollidersLeavingABodyAtRunTime) {
  Floor();
  GameObject* root = Object("dumbbell", {0, 3, 0});
  auto* rb = root->AddComponent<Rigidbody>();
  SphereCollider* ends[2];
  for (int i = 0; i < 2; ++i) {
    GameObject* end = world.CreateGameObject("end");
    end->transform()->SetParent(root->transform(), false);
    end->transform()->SetLocalPosition({i == 0 ? -1.0f : 1.0f, 0, 0});
    ends[i] = end->AddComponent<SphereCollider>();
  }
  Simulate(0.5f);
  // After half a second the pair is still in the air, near y = 1.7, so the body loses a sphere in
  // mid-fall.
  world.Destroy(ends[1]->gameObject());
  Simulate(2.0f);
  // One sphere left: the body now rests on it, and the gone one is not hit.
  EXPECT_EQ(Physics::OverlapSphere(ends[0]->transform()->Position(), 0.1f).size(), 1u);
  EXPECT_NEAR(ends[0]->transform()->Position().y, 0.5f, 0.05f);
  // Without its body the remaining collider stays where it is, as a fixed one.
  world.Destroy(rb);
  Step();
  Vec3 at = ends[0]->transform()->Position();
  Simulate(1.0f);
  EXPECT_EQ(ends[0]->transform()->Position(), at);
  auto hit = physics.Raycast(at + Vec3(0, 5, 0), {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, ends[0]);
  // The hit still names the collider but no body, since the collider now belongs to none.
  EXPECT_EQ(hit->rigidbody, nullptr);
}

TEST_F(PhysicsTest, TurningTheFloorIntoATriggerLetsBodiesThrough) {
  BoxCollider* floor = Floor();
  auto* floorLog = floor->gameObject()->AddComponent<Recorder>();
  Rigidbody* ball = Ball({0, 0.5f, 0});
  Simulate(1.0f);
  // Makes sure the floor carried the ball while solid; otherwise the later fall would prove
  // nothing.
  ASSERT_NEAR(ball->transform()->Position().y, 0.5f, 0.05f);
  floor->SetTrigger(true);
  Simulate(1.0f);
  EXPECT_LT(ball->transform()->Position().y, -1.0f);
  // The ball was already touching when the floor changed, yet the overlap counts as a single
  // entry.
  EXPECT_EQ(floorLog->triggerEnter, 1);
}

}  // namespace
}  // namespace kx::test
