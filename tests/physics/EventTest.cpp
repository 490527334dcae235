/*
 * Checks which contact and trigger calls a simulated world delivers, to whom and how often. Each
 * test builds a scene with the fixture's helpers, puts a Recorder on the objects of interest, runs
 * fixed 0.02 s steps and compares the counters with exact numbers. Running times are chosen around
 * the moment of contact, so a change of start height, size or gravity means working them out
 * again.
 */
#include "tests/physics/PhysicsFixture.h"

namespace kx::test {
namespace {

TEST_F(PhysicsTest, LandingDeliversOneCollisionEnterToBothSides) {
  BoxCollider* floor = Floor();
  auto* floorLog = floor->gameObject()->AddComponent<Recorder>();
  Rigidbody* ball = Ball({0, 2, 0});
  auto* ballLog = ball->gameObject()->AddComponent<Recorder>();
  // The ball's underside starts at 1.5 m, a fall of about 0.55 s at 9.8 m/s², so after these 20
  // steps it is still in the air.
  Simulate(0.4f);
  EXPECT_EQ(ballLog->collisionEnter, 0);
  Simulate(2.0f);
  EXPECT_EQ(ballLog->collisionEnter, 1);
  EXPECT_EQ(floorLog->collisionEnter, 1);
  EXPECT_EQ(ballLog->collisionExit, 0);
  EXPECT_EQ(ballLog->triggerEnter, 0);

  // A reference into the recorder, which the next enter overwrites, so these checks come before
  // the ball is thrown up again.
  const Collision& c = ballLog->lastCollision;
  EXPECT_EQ(c.collider, floor);
  EXPECT_EQ(c.gameObject, floor->gameObject());
  EXPECT_EQ(c.rigidbody, nullptr);
  ASSERT_GE(c.contactCount, 1);
  EXPECT_NEAR(c.contacts[0].point.y, 0.0f, 0.05f);
  EXPECT_NEAR(c.contacts[0].normal.y, 1.0f, 1e-2f);  // from the floor towards the ball
  EXPECT_LT(c.relativeVelocity.y, -3.0f);            // the ball was falling onto it
  EXPECT_EQ(floorLog->lastCollision.collider, ball->GetComponent<Collider>());
  EXPECT_EQ(floorLog->lastCollision.rigidbody, ball);
  EXPECT_NEAR(floorLog->lastCollision.contacts[0].normal.y, -1.0f, 1e-2f);

  // Thrown up again: one exit, then one more enter on the way down.
  ball->SetVelocity({0, 8, 0});
  // At 8 m/s upwards the flight lasts about 1.6 s: 0.3 s in, the ball is off the floor, and the
  // next 3 s cover the landing.
  Simulate(0.3f);
  EXPECT_EQ(ballLog->collisionExit, 1);
  EXPECT_EQ(floorLog->collisionExit, 1);
  Simulate(3.0f);
  EXPECT_EQ(ballLog->collisionEnter, 2);
}

TEST_F(PhysicsTest, TriggerReportsOneEnterAndOneExitPerPass) {
  GameObject* zone = Object("zone", {0, 5, 0});
  auto* box = zone->AddComponent<BoxCollider>();
  box->size = {4, 1, 4};
  box->SetTrigger(true);
  auto* zoneLog = zone->AddComponent<Recorder>();
  // Meets the zone's top at y = 5.5 after falling 2.25 m. Nothing lies beneath, so it also leaves
  // and the exit can be counted.
  Rigidbody* ball = Ball({0, 8, 0}, 0.25f);
  auto* ballLog = ball->gameObject()->AddComponent<Recorder>();
  Simulate(3.0f);  // falls right through
  EXPECT_LT(ball->transform()->Position().y, 0.0f);
  EXPECT_EQ(zoneLog->triggerEnter, 1);
  EXPECT_EQ(zoneLog->triggerExit, 1);
  EXPECT_EQ(ballLog->triggerEnter, 1);
  EXPECT_EQ(ballLog->triggerExit, 1);
  EXPECT_EQ(zoneLog->collisionEnter, 0);
  ASSERT_EQ(zoneLog->triggerOthers.size(), 1u);
  EXPECT_EQ(zoneLog->triggerOthers[0], ball->GetComponent<Collider>());
  EXPECT_EQ(ballLog->triggerOthers[0], box);
}

// The two colliders share a centre and overlap from the first step, yet neither has a Rigidbody,
// and such a pair must raise no trigger call.
TEST_F(PhysicsTest, StaticObjectsInsideATriggerSetNothingOff) {
  GameObject* zone = Object("zone", {0, 0, 0});
  zone->AddComponent<SphereCollider>()->SetTrigger(true);
  auto* zoneLog = zone->AddComponent<Recorder>();
  Box({0, 0, 0}, {0.5f, 0.5f, 0.5f});
  Simulate(0.5f);
  EXPECT_EQ(zoneLog->triggerEnter, 0);
}

TEST_F(PhysicsTest, ColliderDestroyedByATriggerNeverHearsOfIt) {
  // Made in both orders, so the destroyed side's calls come before and after the trigger's.
  for (bool zoneFirst : {true, false}) {
    // Kept outside the recorders, because the ball's recorder is destroyed during the run and
    // can't be read afterwards.
    int ballCalls = 0, zoneCalls = 0;
    Rigidbody* ball = nullptr;
    auto makeBall = [&] {
      ball = Ball({0, 7, 0}, 0.25f);
      ball->gameObject()->AddComponent<Recorder>()->calls = &ballCalls;
    };
    if (!zoneFirst) makeBall();
    GameObject* zone = Object("zone", {0, 5, 0});
    auto* box = zone->AddComponent<BoxCollider>();
    box->size = {4, 1, 4};
    box->SetTrigger(true);
    auto* zoneLog = zone->AddComponent<Recorder>();
    zoneLog->calls = &zoneCalls;
    // The ball dies inside the zone's enter call, in the middle of delivery, and ball dangles from
    // then on; only ballHandle may be asked about it.
    zoneLog->onTriggerEnter = [&](Collider* other) { world.DestroyImmediate(other->gameObject()); };
    if (zoneFirst) makeBall();
    Handle<GameObject> ballHandle(ball->gameObject());
    Simulate(2.0f);
    EXPECT_FALSE(ballHandle);
    EXPECT_EQ(zoneCalls, 1) << "zone first: " << zoneFirst;
    EXPECT_EQ(zoneLog->triggerExit, 0);
    // Its own enter only when it came first, and nothing after it was gone.
    EXPECT_EQ(ballCalls, zoneFirst ? 0 : 1);
    // Clears the place for the next pass, and does so before the locals that the zone's recorder
    // points to go out of scope.
    world.DestroyImmediate(zone);
  }
}

TEST_F(PhysicsTest, DeferredDestroyStopsLaterCalls) {
  Floor();
  Rigidbody* ball = Ball({0, 1, 0});
  auto* ballLog = ball->gameObject()->AddComponent<Recorder>();
  Simulate(1.0f);
  ASSERT_EQ(ballLog->collisionEnter, 1);
  Handle<Recorder> log(ballLog);
  // Unlike DestroyImmediate, this leaves the removal to the world. One step later the handle must
  // be empty, and ballLog must not be used again.
  world.Destroy(ball->gameObject());
  Step();
  EXPECT_FALSE(log);
  Simulate(1.0f);  // nothing left to call; the sanitizer build checks no freed memory is touched
}

TEST_F(PhysicsTest, DisabledColliderNeitherCollidesNorDelivers) {
  BoxCollider* floor = Floor();
  auto* floorLog = floor->gameObject()->AddComponent<Recorder>();
  // A solid floor would hold the ball's centre at y = 0.5, so a height below -1 shows that it fell
  // through.
  floor->SetEnabled(false);
  Rigidbody* ball = Ball({0, 2, 0});
  Simulate(1.5f);
  EXPECT_LT(ball->transform()->Position().y, -1.0f);
  EXPECT_EQ(floorLog->collisionEnter, 0);
  EXPECT_EQ(floorLog->triggerEnter, 0);
}

TEST_F(PhysicsTest, ControllerSetsOffTriggersAndTouchesBodies) {
  Floor();
  GameObject* zone = Object("pickup", {0, 1, 3});
  auto* zoneBox = zone->AddComponent<BoxCollider>();
  zoneBox->SetTrigger(true);
  auto* zoneLog = zone->AddComponent<Recorder>();
  GameObject* player = Object("player", {0, 1, 0});
  auto* cc = player->AddComponent<CharacterController>();
  auto* playerLog = player->AddComponent<Recorder>();
  // 75 moves of 0.1 m lead to about z = 7.5, past the zone's far side at z = 3.5.
  for (int i = 0; i < 75; ++i) {  // walks through the pick-up and out the other side
    cc->Move({0, -0.01f, 0.1f});
    Step();
  }
  EXPECT_GT(cc->WorldCenter().z, 5.0f);
  EXPECT_EQ(zoneLog->triggerEnter, 1);
  EXPECT_EQ(zoneLog->triggerExit, 1);
  EXPECT_EQ(playerLog->triggerEnter, 1);
  ASSERT_EQ(zoneLog->triggerOthers.size(), 1u);
  EXPECT_EQ(zoneLog->triggerOthers[0], cc);

  // A resting crate ahead: walking into it reports one collision to the crate, and the crate stays.
  Rigidbody* crate = DynamicBox({0, 1.0f, 10}, {1, 1, 1}, 50.0f);
  crate->SetUseGravity(false);  // floating, so the floor adds no contact of its own
  auto* crateLog = crate->gameObject()->AddComponent<Recorder>();
  Simulate(0.5f);
  // Unhindered, these 4 m would end near z = 11.5. The crate's near face is at z = 9.5, so the
  // controller's centre must stop one radius before it.
  for (int i = 0; i < 40; ++i) {
    cc->Move({0, -0.01f, 0.1f});
    Step();
  }
  EXPECT_EQ(crateLog->collisionEnter, 1);
  EXPECT_EQ(crateLog->lastCollision.collider, cc);
  EXPECT_EQ(playerLog->collisionEnter, 1);
  EXPECT_LT(cc->WorldCenter().z, 9.5f - cc->radius + 0.01f);
  EXPECT_NEAR(crate->transform()->Position().z, 10.0f, 0.05f);
}

TEST_F(PhysicsTest, CirclesAndBoxesIn2DNoticeTheirFirstTouch) {
  // Gives round figures: after 0.5 s the shot moves at about 5 m/s and has dropped some 1.25 m of
  // the 2.75 m to the ground, so there is no touch yet.
  physics.SetGravity({0, -10, 0});
  GameObject* ground = Object("ground", {0, -0.5f, 0});
  ground->AddComponent<BoxCollider2D>()->size = {10, 1};
  auto* groundLog = ground->AddComponent<Recorder>();
  GameObject* shot = Object("shot", {0, 3, 0});
  shot->AddComponent<CircleCollider2D>()->radius = 0.25f;
  auto* body = shot->AddComponent<Rigidbody2D>();
  auto* shotLog = shot->AddComponent<Recorder>();
  Simulate(0.5f);
  EXPECT_EQ(shotLog->enter2D, 0);
  EXPECT_LT(body->velocity.y, -4.0f);
  Simulate(1.0f);
  EXPECT_EQ(shotLog->enter2D, 1);
  EXPECT_EQ(groundLog->enter2D, 1);
  EXPECT_EQ(shotLog->last2D.gameObject, ground);
  EXPECT_EQ(groundLog->last2D.rigidbody, body);
  EXPECT_NEAR(shotLog->last2D.normal.y, 1.0f, 1e-4f);
  // No response: a contact notice only.
  EXPECT_LT(shot->transform()->Position().y, 0.0f);

  // Two static colliders never report each other.
  GameObject* rock = Object("rock", {0, -0.5f, 0});
  // Shares the ground's centre, so the two overlap, but neither has a Rigidbody2D. The shot is
  // metres below by now and can't be what is counted.
  rock->AddComponent<BoxCollider2D>();
  auto* rockLog = rock->AddComponent<Recorder>();
  Simulate(0.2f);
  EXPECT_EQ(rockLog->enter2D, 0);
}

}  // namespace
}  // namespace kx::test
