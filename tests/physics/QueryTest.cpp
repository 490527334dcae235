/*
 * Checks rays, line casts, sphere casts and overlaps against scenes small enough to work out each
 * answer by hand. Most tests place a few boxes, ask the fixture's physics object and compare
 * distance, point, normal and collider, often from a table whose case name is printed on failure.
 * Apart from the test that moves a collider, none of them steps the world, so they also rely on
 * new colliders being found before any step. Distances are measured from the start of the query,
 * and for sphere casts they are the travel of the centre.
 */
#include <cmath>
#include <functional>
#include <string>

#include "tests/physics/PhysicsFixture.h"

namespace kx::test {
namespace {

void ExpectVec(Vec3 actual, Vec3 expected, float tol, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tol) << what;
  EXPECT_NEAR(actual.y, expected.y, tol) << what;
  EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

// distance and normal are read only for cases that hit; a miss leaves them at zero.
struct RayCase {
  const char* name;
  Vec3 origin, dir;
  float maxDistance;
  bool hits;
  float distance;
  Vec3 normal;
};

// The box reaches 1 m from its centre. The diagonal ray goes 3 m down and 3 m across to meet the
// top at x = 0, hence 3 * sqrt(2), about 4.24. A ray that starts inside the box must not hit it.
TEST_F(PhysicsTest, RayReportsDistancePointAndNormalOnABox) {
  BoxCollider* box = Box({0, 0, 0}, {2, 2, 2});
  box->surfaceMaterial = "Metal_Rough";
  box->gameObject()->SetTag("Target");
  const RayCase cases[] = {
      {"down onto the top", {0.3f, 5, -0.2f}, {0, -1, 0}, 100, true, 4.0f, {0, 1, 0}},
      {"from the left", {-5, 0.5f, 0}, {1, 0, 0}, 100, true, 4.0f, {-1, 0, 0}},
      {"unnormalised direction", {0, 0, 10}, {0, 0, -7}, 100, true, 9.0f, {0, 0, 1}},
      {"diagonal onto the top", {-3, 4, 0}, {1, -1, 0}, 100, true, 3.0f * std::sqrt(2.0f), {0, 1, 0}},
      {"too short", {0, 5, 0}, {0, -1, 0}, 3.9f, false, 0, {}},
      {"pointing away", {0, 5, 0}, {0, 1, 0}, 100, false, 0, {}},
      {"passing beside", {1.2f, 5, 0}, {0, -1, 0}, 100, false, 0, {}},
      {"starting inside", {0, 0, 0}, {0, -1, 0}, 100, false, 0, {}},
  };
  for (const RayCase& c : cases) {
    auto hit = physics.Raycast(c.origin, c.dir, c.maxDistance, Physics::AllLayers);
    ASSERT_EQ(hit.has_value(), c.hits) << c.name;
    if (!hit) continue;
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.name;
    ExpectVec(hit->normal, c.normal, 1e-3f, c.name);
    // Distance is in world units whatever the length of dir, so dir is normalised here: (0, 0, -7)
    // from z = 10 hits at 9, not at 9/7.
    ExpectVec(hit->point, c.origin + c.dir.Normalized() * c.distance, 1e-3f, c.name);
    EXPECT_EQ(hit->collider, box) << c.name;
    EXPECT_EQ(hit->hitObject(), box->gameObject()) << c.name;
    EXPECT_EQ(hit->Tag(), "Target") << c.name;
    EXPECT_NE(hit->SurfaceMaterial().find("Metal"), std::string::npos) << c.name;
  }
}

// The farther box is made first, so returning the first collider created would fail here.
TEST_F(PhysicsTest, RayFindsTheNearestOfSeveralAndTheRotatedEdge) {
  Box({0, 0, 6}, {1, 1, 1});
  BoxCollider* nearer = Box({0, 0, 3}, {1, 1, 1});
  auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, nearer);
  EXPECT_NEAR(hit->distance, 2.5f, 1e-3f);

  // A 2 m box turned 45 degrees shows its edge at sqrt(2) from its centre.
  BoxCollider* diamond = Box({10, 0, 0}, {2, 2, 2}, Quat::Euler(0, 45, 0));
  auto edge = physics.Raycast({5, 0, 0}, {1, 0, 0});
  ASSERT_TRUE(edge);
  EXPECT_EQ(edge->collider, diamond);
  EXPECT_NEAR(edge->distance, 5.0f - std::sqrt(2.0f), 2e-3f);
}

// Two rays measure each shape, from above and from the side. Under scale (2, 1, 1) a sphere stays
// round and takes the factor 2 both ways, while a box stretches only along the scaled axis: 0.5 *
// 3 = 1.5. A capsule's height includes its round ends, so height 3 reaches 1.5 from the centre.
TEST_F(PhysicsTest, ShapesTakeTheirSizeDirectionAndScale) {
  struct Case {
    const char* name;
    std::function<void(GameObject*)> build;
    Vec3 scale;
    float fromAbove, fromSide;  // surface distance from the centre, up the y axis and along x
  };
  const Case cases[] = {
      {"sphere",
       [](GameObject* g) { g->AddComponent<SphereCollider>()->radius = 0.75f; },
       {1, 1, 1},
       0.75f,
       0.75f},
      {"scaled sphere",
       [](GameObject* g) { g->AddComponent<SphereCollider>()->radius = 0.5f; },
       {2, 1, 1},
       1.0f,
       1.0f},
      {"upright capsule",
       [](GameObject* g) {
         auto* c = g->AddComponent<CapsuleCollider>();
         c->radius = 0.5f;
         c->height = 3.0f;
       },
       {1, 1, 1},
       1.5f,
       0.5f},
      {"capsule along x",
       [](GameObject* g) {
         auto* c = g->AddComponent<CapsuleCollider>();
         c->radius = 0.5f;
         c->height = 3.0f;
         c->direction = 0;
       },
       {1, 1, 1},
       0.5f,
       1.5f},
      {"scaled box",
       [](GameObject* g) {
         g->AddComponent<BoxCollider>()->size = {1, 2, 1};
       },
       {3, 1, 1},
       1.0f,
       1.5f},
      {"offset box",
       [](GameObject* g) {
         auto* b = g->AddComponent<BoxCollider>();
         b->center = {0, 1, 0};
       },
       {1, 1, 1},
       1.5f,
       0.5f},
  };
  // Earlier shapes stay in the world, so each gets its own place 10 m further along z, clear of
  // the others' rays.
  float z = 0.0f;
  for (const Case& c : cases) {
    GameObject* go = Object(c.name, {0, 0, z});
    go->transform()->SetLocalScale(c.scale);
    c.build(go);
    auto top = physics.Raycast({0, 10, z}, {0, -1, 0});
    ASSERT_TRUE(top) << c.name;
    EXPECT_NEAR(top->point.y, c.fromAbove, 2e-3f) << c.name;
    // The side ray runs at the height of the shape's middle part.
    float y = c.name == std::string("offset box") ? 1.0f : 0.0f;
    // The offset box spans y from 0.5 to 1.5; a ray at y = 0 would pass beneath it.
    auto side = physics.Raycast({10, y, z}, {-1, 0, 0});
    ASSERT_TRUE(side) << c.name;
    EXPECT_NEAR(side->point.x, c.fromSide, 2e-3f) << c.name;
    z += 10.0f;
  }
}

// The box's near face is at z = 4.5, between the two end points 4.4 and 4.6.
TEST_F(PhysicsTest, LinecastStopsAtItsEnd) {
  BoxCollider* box = Box({0, 0, 5}, {1, 1, 1});
  EXPECT_FALSE(physics.Linecast({0, 0, 0}, {0, 0, 4.4f}));
  auto hit = physics.Linecast({0, 0, 0}, {0, 0, 4.6f});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, box);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
}

TEST_F(PhysicsTest, HitOnAChildColliderNamesTheBodyAsHitObject) {
  GameObject* car = Object("car", {0, 0, 0});
  auto* body = car->AddComponent<Rigidbody>();
  body->SetUseGravity(false);
  GameObject* door = world.CreateGameObject("door");
  door->transform()->SetParent(car->transform(), false);
  door->transform()->SetLocalPosition({2, 0, 0});
  // The door has no Rigidbody of its own, so its collider belongs to the car's. That is why
  // gameObject() and hitObject() differ here.
  auto* col = door->AddComponent<BoxCollider>();
  auto hit = physics.Raycast({2, 5, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, col);
  EXPECT_EQ(hit->gameObject(), door);
  EXPECT_EQ(hit->rigidbody, body);
  EXPECT_EQ(hit->hitObject(), car);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
}

struct GrazeCase {
  const char* name;
  float height;  // of the sphere's centre above the box top
  bool hits;
};

TEST_F(PhysicsTest, SphereCastGrazesABoxEdgeExactly) {
  Box({0, 0, 0}, {2, 2, 2});  // top at y = 1, left edge at x = -1
  const float r = 0.5f;
  const GrazeCase cases[] = {
      {"deep", 0.1f, true}, {"graze", 0.4f, true}, {"just clear", 0.52f, false}, {"high", 1.0f, false}};
  for (const GrazeCase& c : cases) {
    Vec3 origin{-5, 1 + c.height, 0};
    auto hit = physics.SphereCast(origin, r, {1, 0, 0}, 20);
    ASSERT_EQ(hit.has_value(), c.hits) << c.name;
    // Has to come before the square root: in a miss the height exceeds the radius, and the root of
    // 0.25 - 0.2704 would be NaN.
    if (!hit) continue;
    // The centre stops where its distance to the edge line equals the radius.
    float dx = std::sqrt(r * r - c.height * c.height);
    EXPECT_NEAR(hit->distance, 4.0f - dx, 3e-3f) << c.name;
    ExpectVec(hit->normal, Vec3(-dx, c.height, 0) / r, 1e-2f, c.name);
    ExpectVec(hit->point, {-1, 1, 0}, 1e-2f, c.name);
  }
}

// The boxes are made out of order, so the results have to be sorted. The middle box begins at x =
// 0.1: a sphere of radius 0.3 on the axis catches its edge, a ray along the axis does not.
TEST_F(PhysicsTest, SphereCastAllListsEveryHitNearestFirst) {
  BoxCollider* far = Box({0, 0, 9}, {1, 1, 1});
  BoxCollider* near = Box({0, 0, 3}, {1, 1, 1});
  BoxCollider* mid = Box({0.6f, 0, 6}, {1, 1, 1});
  Box({5, 0, 6}, {1, 1, 1});  // off the path
  std::vector<RaycastHit> hits;
  ASSERT_EQ(physics.SphereCastAll({0, 0, 0}, 0.3f, {0, 0, 1}, 50, Physics::AllLayers, hits), 3u);
  EXPECT_EQ(hits[0].collider, near);
  EXPECT_EQ(hits[1].collider, mid);
  EXPECT_EQ(hits[2].collider, far);
  EXPECT_NEAR(hits[0].distance, 2.2f, 1e-2f);
  EXPECT_LT(hits[1].distance, hits[2].distance);
  std::vector<RaycastHit> rays;
  ASSERT_EQ(physics.RaycastAll({0, 0, 0}, {0, 0, 1}, 50, Physics::AllLayers, rays),
            2u);  // mid is off the line
  EXPECT_EQ(rays[0].collider, near);
  EXPECT_EQ(rays[1].collider, far);
  EXPECT_NEAR(rays[1].distance, 8.5f, 1e-3f);
  // The output vector is reused, not appended to.
  physics.SphereCastAll({0, 0, 0}, 0.3f, {0, 0, 1}, 4, Physics::AllLayers, hits);
  // Only the near box lies within 4 m; hits left over from the first call would show up in the
  // size.
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].collider, near);
}

TEST_F(PhysicsTest, OverlapSphereWithAndWithoutTriggers) {
  BoxCollider* solid = Box({1, 0, 0}, {1, 1, 1});
  GameObject* zone = Object("zone", {-1, 0, 0});
  auto* trigger = zone->AddComponent<SphereCollider>();
  trigger->SetTrigger(true);
  Box({10, 0, 0}, {1, 1, 1});  // out of reach

  std::vector<Collider*> found;
  physics.OverlapSphere({0, 0, 0}, 1.0f, Physics::AllLayers, found);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_NE(std::find(found.begin(), found.end(), solid), found.end());
  EXPECT_NE(std::find(found.begin(), found.end(), trigger), found.end());

  // A setting of the world, not of one call: it holds for the overlap and the ray below until it
  // is set back.
  physics.queriesHitTriggers = false;
  physics.OverlapSphere({0, 0, 0}, 1.0f, Physics::AllLayers, found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], solid);
  // Rays skip it too, and find what lies behind.
  auto hit = physics.Raycast({-5, 0, 0}, {1, 0, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, solid);
  physics.queriesHitTriggers = true;
  hit = physics.Raycast({-5, 0, 0}, {1, 0, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, trigger);

  // A sphere just short of the box touches nothing.
  EXPECT_EQ(physics.OverlapSphere({3, 0, 0}, 1.4f, Physics::AllLayers, found), 0u);
}

// One box per layer, in a row along z, so the first collider met tells which layers the mask let
// through. In the second case the player bit is cleared and DefaultRaycastLayers lacks the
// ignore-raycast layer, which leaves the wall.
TEST_F(PhysicsTest, MasksSelectLayers) {
  BoxCollider* player = Box({0, 0, 2}, {1, 1, 1}, Quat::Identity(), Layers::Player);
  BoxCollider* ignored = Box({0, 0, 4}, {1, 1, 1}, Quat::Identity(), Layers::IgnoreRaycast);
  BoxCollider* wall = Box({0, 0, 6}, {1, 1, 1}, Quat::Identity(), Layers::Default);
  struct Case {
    const char* name;
    uint32_t mask;
    Collider* first;
  } cases[] = {
      {"all", Physics::AllLayers, player},
      {"default raycast layers skip ignore-raycast", ~(1u << Layers::Player) & Physics::DefaultRaycastLayers,
       wall},
      {"only ignore-raycast", 1u << Layers::IgnoreRaycast, ignored},
      {"default only", 1u << Layers::Default, wall},
      {"player only", 1u << Layers::Player, player},
      {"nothing", 0u, nullptr},
  };
  for (const Case& c : cases) {
    auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1}, 100, c.mask);
    EXPECT_EQ(hit ? hit->collider : nullptr, c.first) << c.name;
    std::vector<Collider*> found;
    // Spans z from 1.4 to 6.6 and so touches all three boxes. The loop checks only that nothing
    // outside the mask comes back; it also passes on an empty list.
    physics.OverlapSphere({0, 0, 4}, 2.6f, c.mask, found);
    for (Collider* f : found) EXPECT_TRUE((c.mask >> f->gameObject()->Layer()) & 1u) << c.name;
  }
}

// The static calls take no world and must reach the fixture's: its box is found, and gravity set
// through them is read back from physics.
TEST_F(PhysicsTest, FacadeActsOnTheCurrentWorld) {
  BoxCollider* box = Box({0, 0, 3}, {1, 1, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, box);
  EXPECT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 5}));
  EXPECT_TRUE(Physics::SphereCast({0, 0, 0}, 0.2f, {0, 0, 1}, hit, 10));
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 3}, 0.1f).size(), 1u);
  EXPECT_EQ(Physics::SphereCastAll({0, 0, 0}, 0.2f, {0, 0, 1}).size(), 1u);
  Physics::SetGravity({0, -20, 0});
  EXPECT_EQ(physics.Gravity(), Vec3(0, -20, 0));
  Physics::IgnoreLayerCollision(Layers::Player, Layers::Vehicle);
  // Asked in the opposite order to the one set: a layer pair has no direction.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(Layers::Vehicle, Layers::Player));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(Layers::Default, Layers::Player));
}

// Covers a direction of zero length, a NaN origin, a negative radius and a zero radius. The zero
// radius is tried at the box's centre, so finding nothing there is due to the radius and not to
// empty space.
TEST_F(PhysicsTest, BadQueryInputFindsNothingWithoutFailing) {
  Box({0, 0, 0}, {2, 2, 2});
  EXPECT_FALSE(physics.Raycast({0, 5, 0}, {0, 0, 0}));
  EXPECT_FALSE(physics.Raycast({NAN, 5, 0}, {0, -1, 0}));
  EXPECT_FALSE(physics.SphereCast({0, 5, 0}, -1.0f, {0, -1, 0}));
  std::vector<Collider*> found;
  EXPECT_EQ(physics.OverlapSphere({0, 0, 0}, 0.0f, Physics::AllLayers, found), 0u);
  // An unlimited ray still works.
  EXPECT_TRUE(physics.Raycast({0, 5, 0}, {0, -1, 0}, Mathf::Infinity));
}

// A NaN from the caller's maths is named, once per kind of query, and still finds nothing.
TEST_F(PhysicsTest, NonFiniteQueryInputIsReportedOnceAndFindsNothing) {
  Box({0, 0, 0}, {2, 2, 2});
  std::vector<RaycastHit> hits;
  std::vector<Collider*> found;
  // name is also part of the expected log prefix, so it has to match the query's name in the
  // message.
  struct QueryCase {
    const char* name;
    std::function<bool(Vec3 point, Vec3 direction)> finds;
  };
  const QueryCase queries[] = {
      {"Raycast", [&](Vec3 p, Vec3 d) { return physics.Raycast(p, d).has_value(); }},
      {"Linecast", [&](Vec3 p, Vec3 d) { return physics.Linecast(p, p + d * 10.0f).has_value(); }},
      {"RaycastAll",
       [&](Vec3 p, Vec3 d) { return physics.RaycastAll(p, d, 100, Physics::AllLayers, hits) > 0; }},
      {"SphereCast", [&](Vec3 p, Vec3 d) { return physics.SphereCast(p, 0.5f, d).has_value(); }},
      {"SphereCastAll",
       [&](Vec3 p, Vec3 d) { return physics.SphereCastAll(p, 0.5f, d, 100, Physics::AllLayers, hits) > 0; }},
      {"OverlapSphere",
       [&](Vec3 p, Vec3) {
         // An overlap does not travel, so the point is lowered by 4 m: (0, 5, 0) becomes the
         // middle of the box's top at y = 1.
         return physics.OverlapSphere(p - Vec3{0, 4, 0}, 0.5f, Physics::AllLayers, found) > 0;
       }},
  };
  const float nan = std::nanf(""), inf = Mathf::Infinity;
  const Vec3 down{0, -1, 0}, above{0, 5, 0};
  for (const QueryCase& q : queries) {
    SCOPED_TRACE(q.name);
    Log::Clear();
    ASSERT_TRUE(q.finds(above, down));
    // The NaN point is the first bad input, and the single report is expected to contain "nan".
    EXPECT_FALSE(q.finds({nan, 5, 0}, down));
    EXPECT_FALSE(q.finds({0, inf, 0}, down));
    // The overlap ignores the direction, so for it these two calls would be sound ones and find
    // the box.
    if (std::string(q.name) != "OverlapSphere") {
      EXPECT_FALSE(q.finds(above, {0, -inf, 0}));
      EXPECT_FALSE(q.finds(above, {nan, -1, 0}));
    }
    const std::string prefix = std::string("Physics.") + q.name + ": ";
    int reports = 0;
    for (const LogEntry& e : Log::Entries()) {
      // A starts-with test. The colon in the prefix keeps Raycast from counting the messages of
      // RaycastAll.
      if (e.message.rfind(prefix, 0) != 0) continue;
      ++reports;
      EXPECT_EQ(e.level, LogLevel::Error);
      EXPECT_NE(e.message.find("nan"), std::string::npos) << e.message;
      EXPECT_NE(e.message.find("not finite; the query finds nothing"), std::string::npos) << e.message;
    }
    EXPECT_EQ(reports, 1);
    // The world is not left worse: sound input finds the box again.
    EXPECT_TRUE(q.finds(above, down));
  }
}

// A collider without a Rigidbody still follows its transform: after a step the near face is met at
// 7.5, and nothing is left at the old place, where the ray would stop at 2.5.
TEST_F(PhysicsTest, MovedStaticColliderIsFoundWhereItNowIs) {
  BoxCollider* box = Box({0, 0, 3}, {1, 1, 1});
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}));
  box->transform()->SetPosition({0, 0, 8});
  Step();
  auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 7.5f, 1e-3f);
  box->SetEnabled(false);
  Step();
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}));
}

}  // namespace
}  // namespace kx::test
