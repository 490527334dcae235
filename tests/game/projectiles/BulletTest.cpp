/*
 * Fires bullets into boxes and checks their flight, the decals they leave, and the damage and push
 * they deal. A bullet's place follows from its start time and speed, and what lies on the segment
 * between two frames' positions can stop it, so the tests vary frame length and clock scale to
 * stress that. Fakes on the boxes record what reaches them, and Handles show whether a bullet
 * still exists. DecalTest adds a type registry for copying templates, an inactive parent to keep
 * templates asleep, and the decal record given to the bullets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/content/ValueKinds.h"
#include "engine/render/ParticleSystem.h"
#include "tests/game/projectiles/ProjectileFixture.h"

namespace Korvex::test {
namespace {

using kx::Vec3;

// Compares axis by axis without stopping the test, so one failure shows every component that is
// off.
void ExpectNear(Vec3 got, Vec3 want, float tol = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

using BulletTest = ProjectileFixture;

// Flight

struct WallCase {
  float speed;
  float dt;
};

TEST_F(BulletTest, NeverPassesAThinWallAtAnyFrameTime) {
  // The wall is 0.01 thick while one frame covers anything from about 0.2 units to 667 (2000 x
  // 1/3). Checking positions alone would jump over it, so a hit needs the whole segment tested.
  const WallCase cases[] = {{50.0f, 1.0f / 240.0f}, {100.0f, 1.0f / 60.0f}, {300.0f, 1.0f / 30.0f},
                            {400.0f, 0.1f},         {1000.0f, 0.3f},        {2000.0f, 1.0f / 3.0f}};
  for (const WallCase& c : cases) {
    SCOPED_TRACE("speed " + std::to_string(c.speed) + ", dt " + std::to_string(c.dt));
    kx::BoxCollider* wall = Box("Wall", {0, 1, 40}, {10, 10, 0.01f});
    auto* target = wall->gameObject()->AddComponent<FakePlayer>();
    EnemyBullet* b = Fire<EnemyBullet>({0, 1, 0}, Vec3::Forward(), c.speed);
    std::vector<Vec3> track = FlyOut(b, 2.0f, c.dt);
    EXPECT_EQ(target->hits, 1);
    // The wall's near face is at 40 - 0.005 = 39.995, and no recorded position may reach it, not
    // even in the frame of the hit.
    for (Vec3 p : track) EXPECT_LT(p.z, 39.995f);
    // Removed at once, because the next case puts its own wall in the same place.
    world->DestroyImmediate(wall->gameObject());
    Step();
  }
}

TEST_F(BulletTest, TheFirstHitAlongTheSegmentIsTaken) {
  auto* nearWall = Box("Near", {0, 0, 10}, {4, 4, 0.1f})->gameObject()->AddComponent<FakePlayer>();
  auto* farWall = Box("Far", {0, 0, 12}, {4, 4, 0.1f})->gameObject()->AddComponent<FakePlayer>();
  // Both walls lie inside the first frame's segment.
  Fire<EnemyBullet>({0, 0, 0}, Vec3::Forward(), 1000.0f);
  // One frame covers 1000/60 = 16.7 units, so both walls are candidates in the same test and the
  // nearer one has to win.
  Step(3);
  EXPECT_EQ(nearWall->hits, 1);
  EXPECT_EQ(farWall->hits, 0);
}

TEST_F(BulletTest, HitLayersChooseWhatStopsTheBullet) {
  kx::BoxCollider* ignored = Box("Ignored", {0, 0, 5}, {4, 4, 0.1f});
  ignored->gameObject()->SetLayer(kx::Layers::Water);
  auto* onIgnored = ignored->gameObject()->AddComponent<FakePlayer>();
  auto* behind = Box("Behind", {0, 0, 8}, {4, 4, 0.1f})->gameObject()->AddComponent<FakePlayer>();
  // The mask holds the Default bit alone, so the Water wall at 5 is flown through and the one at 8
  // stops the bullet.
  Fire<EnemyBullet>({0, 0, 0}, Vec3::Forward(), 100.0f, 5.0f, 1u << kx::Layers::Default);
  Simulate(0.5f);
  EXPECT_EQ(onIgnored->hits, 0);
  EXPECT_EQ(behind->hits, 1);
}

TEST_F(BulletTest, PositionComesFromTheStartTimeWhateverTheFrameTimes) {
  EnemyBullet* b = Fire<EnemyBullet>({1, 2, 3}, Vec3(0, 0, 1), 100.0f);
  const float dts[] = {0.013f, 0.031f, 0.007f, 0.05f, 0.0166f, 0.002f, 0.09f};
  float elapsed = 0.0f;
  for (float dt : dts) {
    Step(1, dt);
    elapsed += dt;
    // Expected from total elapsed time, with the same tolerance after seven uneven frames as after
    // one. After the last one, 0.2096 s gives z = 3 + 20.96.
    ExpectNear(b->transform()->Position(), Vec3(1, 2, 3 + 100.0f * elapsed), 1e-3f);
  }
  EXPECT_FLOAT_EQ(b->StartShootTime(), 0.0f);
}

TEST_F(BulletTest, ZeroLengthSegmentsWhileTheClockStandsStill) {
  // A wall just ahead: any segment of non-zero length would reach it.
  auto* wall = Box("Wall", {0, 0, 0.06f}, {4, 4, 0.1f})->gameObject()->AddComponent<FakePlayer>();
  world->time().timeScale = 0.0f;
  EnemyBullet* b = Fire<EnemyBullet>({0, 0, 0}, Vec3::Forward(), 100.0f);
  // The handle turns false when the bullet is destroyed, so it is asserted before the raw pointer
  // is used again.
  kx::Handle<EnemyBullet> h(b);
  Step(30);
  ASSERT_TRUE(h);
  // With the clock at rest the elapsed time stays 0 and each frame's segment starts and ends at
  // the same point. That must count neither as movement nor as a hit.
  EXPECT_EQ(b->transform()->Position(), Vec3(0, 0, 0));
  EXPECT_EQ(wall->hits, 0);

  world->time().timeScale = 1.0f;
  // The wall's near face is 0.01 away and one frame at full scale covers 1.67, so two frames are
  // ample.
  Step(2);
  EXPECT_FALSE(h);
  EXPECT_EQ(wall->hits, 1);
}

TEST_F(BulletTest, ABulletCreatedMidFrameDoesNotMoveUntilTheClockAdvances) {
  // Moves the clock off zero, so that a start time left at 0 would be noticed.
  Step(5);
  float created = world->time().time;
  EnemyBullet* b = Fire<EnemyBullet>({0, 0, 0}, Vec3::Forward(), 60.0f);
  EXPECT_FLOAT_EQ(b->StartShootTime(), created);
  // No time has passed since creation, so the next position is still the muzzle; one frame later,
  // 60/60 gives 1 unit.
  EXPECT_EQ(b->GetNextPosition(), Vec3(0, 0, 0));
  Step(1);
  ExpectNear(b->transform()->Position(), Vec3(0, 0, 1.0f));
}

TEST_F(BulletTest, RemovedAfterLifeTimeWhereverItIs) {
  kx::Handle<EnemyBullet> h(Fire<EnemyBullet>({0, 0, 0}, Vec3::Forward(), 10.0f, 0.5f));
  // Nothing stands in the way, so the 0.5 s life alone ends the bullet: present at 0.45 s, gone by
  // 0.55 s.
  Simulate(0.45f);
  ASSERT_TRUE(h);
  Simulate(0.1f);
  EXPECT_FALSE(h);
}

TEST_F(BulletTest, LifeTimeIsGameTimeSoAPausedBulletLivesOn) {
  kx::Handle<EnemyBullet> h(Fire<EnemyBullet>({0, 0, 0}, Vec3::Forward(), 10.0f, 0.5f));
  world->time().timeScale = 0.0f;
  Simulate(2.0f);
  EXPECT_TRUE(h);
  world->time().timeScale = 1.0f;
  // The two paused seconds used up none of the life, so the bullet is removed after its own 0.5 s
  // of running clock.
  Simulate(0.55f);
  EXPECT_FALSE(h);
}

// Decals

class DecalTest : public ProjectileFixture {
 protected:
  // Order matters: types are recorded before the registry is installed, and templates are made
  // afterwards. The two-second destroyTime is the baseline for the tests on decal life.
  void SetUp() override {
    ProjectileFixture::SetUp();
    // Copies of templates keep their components only through the registry.
    kx::content::RegisterEngineTypes(registry);
    RegisterProjectileTypes(registry);
    // Until the renderer registers its particle systems, copies would lose them.
    if (!registry.Find(typeid(kx::ParticleSystem))) {
      registry.Record<kx::ParticleMainModule>("ParticleMainModule")
          .Field("duration", &kx::ParticleMainModule::duration);
      registry.Component<kx::ParticleSystem>("ParticleSystem").Field("main", &kx::ParticleSystem::main);
    }
    registry.Install();
    // Templates hang under an inactive object, so their components do not run where they stand,
    // while copies placed elsewhere become active.
    templates = Create("Templates");
    templates->SetActive(false);
    decals = std::make_shared<BulletDecals>();
    decals->destroyTime = 2.0f;
  }
  kx::GameObject* Template(const std::string& name) {
    kx::GameObject* t = Create(name);
    t->transform()->SetParent(templates->transform(), false);
    return t;
  }
  // Entries keep the order of the calls, and decals are later expected in that same order.
  void Entry(const std::string& material, std::vector<kx::GameObject*> prefabs) {
    BulletDecals::DecalProperty p;
    p.name = material + " decals";
    p.surfacePhysicMaterial = material;
    for (auto* g : prefabs) p.decalPrefabs.emplace_back(g);
    decals->decalProperties.push_back(std::move(p));
  }
  static std::vector<std::string> ChildNames(kx::GameObject* go) {
    std::vector<std::string> out;
    for (kx::Transform* c : go->transform()->Children()) out.push_back(c->gameObject()->Name());
    return out;
  }

  kx::content::Registry registry;
  kx::GameObject* templates = nullptr;
};

TEST_F(DecalTest, EveryMatchingEntryAddsItsDecalsAsChildrenOfTheHitObject) {
  // An entry applies when its material name occurs inside the collider's. "Metal_Wood (Instance)"
  // contains Metal and Wood, so both add decals, while Dirt and the lower-case metal do not.
  Entry("Metal", {Template("MetalHole"), Template("MetalSparks")});
  Entry("Dirt", {Template("DirtPuff")});
  Entry("Wood", {Template("WoodChips")});
  Entry("metal", {Template("LowerCaseMetal")});  // the test is case-sensitive
  // The collider sits on a child of a body: decals go on the body's object.
  kx::GameObject* crate = Create("Crate");
  crate->transform()->SetPosition({0, 0, 10});
  auto* body = crate->AddComponent<kx::Rigidbody>();
  // Kinematic, so the player bullet's push cannot move the crate away from the positions checked
  // below.
  body->SetKinematic(true);
  Box("Panel", {0, 0, 10}, {4, 4, 1}, "Metal_Wood (Instance)", crate->transform());

  Fire<PlayerBullet>({0.5f, 0.25f, 0}, Vec3::Forward(), 100.0f);
  Simulate(0.2f);

  std::vector<std::string> names = ChildNames(crate);
  // Panel comes first because it was made a child before the shot. Decals follow, entry by entry
  // and prefab by prefab.
  std::vector<std::string> want = {"Panel", "MetalHole", "MetalSparks", "WoodChips"};
  EXPECT_EQ(names, want);
  // Starts at 1 to skip Panel, which is the collider and not a decal.
  for (int i = 1; i < crate->transform()->ChildCount(); ++i) {
    kx::Transform* d = crate->transform()->GetChild(i);
    // The panel is 1 deep and centred at 10, so its near face is at 9.5; x and y repeat the muzzle
    // offset, which shows that the exact hit point is used.
    ExpectNear(d->Position(), Vec3(0.5f, 0.25f, 9.5f));
    // Up turned onto the surface normal, which faces the shooter.
    ExpectNear(d->Up(), Vec3(0, 0, -1));
    EXPECT_TRUE(d->gameObject()->activeInHierarchy());
  }
  // Decals move with what they stick to.
  crate->transform()->SetPosition({3, 0, 10});
  // The crate moved by 3 along x and its child went with it, from 0.5 to 3.5.
  ExpectNear(crate->transform()->GetChild(1)->Position(), Vec3(3.5f, 0.25f, 9.5f));
}

TEST_F(DecalTest, AColliderWithoutABodyIsItsOwnHitObject) {
  Entry("Concrete", {Template("Hole")});
  // No Rigidbody here, so the decal has to land on the collider's own object.
  kx::GameObject* wall = Box("Wall", {0, 0, 6}, {4, 4, 0.2f}, "Concrete")->gameObject();
  Fire<EnemyBullet>({0, 0, 0}, Vec3::Forward());
  Simulate(0.2f);
  EXPECT_EQ(ChildNames(wall), std::vector<std::string>{"Hole"});
}

TEST_F(DecalTest, NoMatchingEntryNoRecordOrAnUnsetMaterialMakeNoDecals) {
  Entry("Glass", {Template("Shards")});
  Entry("", {Template("Unset")});
  kx::GameObject* wall = Box("Wall", {0, 0, 6}, {4, 4, 0.2f}, "Concrete")->gameObject();
  auto* zone = wall->AddComponent<FakeEnemyZone>();
  Fire<PlayerBullet>({0, 0, 0}, Vec3::Forward());
  Simulate(0.2f);
  EXPECT_TRUE(ChildNames(wall).empty());

  // The next bullet is fired with no decal record at all.
  decals.reset();
  Fire<PlayerBullet>({0, 0, 0}, Vec3::Forward());
  Simulate(0.2f);
  EXPECT_TRUE(ChildNames(wall).empty());
  EXPECT_EQ(zone->damages.size(), 2u);  // damage is dealt all the same
}

TEST_F(DecalTest, AnUnsetMaterialIsReportedWhenTheBulletIsValidated) {
  Entry("Metal", {Template("Hole")});
  Entry("", {Template("Unset")});
  PlayerBullet* b = Fire<PlayerBullet>({0, 0, 0}, Vec3::Forward());
  // Called by hand, since validation is what reports the entry. The index in the message counts
  // from 0, so the second entry is [1].
  b->OnValidate();
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("decalProperties[1]"), std::string::npos) << Errors()[0];
  EXPECT_NE(Errors()[0].find("surfacePhysicMaterial"), std::string::npos);
}

TEST_F(DecalTest, DecalsLiveForTheRecordsTimeOrTheirParticleSystemsDuration) {
  kx::GameObject* withParticles = Template("Sparks");
  auto* ps = withParticles->AddComponent<kx::ParticleSystem>();
  // A particle system's own duration replaces the record's two seconds for that decal.
  ps->main.duration = 0.5f;
  Entry("Metal", {Template("Hole"), withParticles});
  kx::GameObject* plate = Box("Plate", {0, 0, 3}, {4, 4, 0.2f}, "Metal")->gameObject();
  Fire<PlayerBullet>({0, 0, 0}, Vec3::Forward());
  Step(3);
  ASSERT_EQ(ChildNames(plate), (std::vector<std::string>{"Hole", "Sparks"}));
  // About 0.65 s after firing, the 0.5 s particles are gone and the plain decal remains. The next
  // 1.5 s bring the total to about 2.15 s, past destroyTime.
  Simulate(0.6f);
  EXPECT_EQ(ChildNames(plate), std::vector<std::string>{"Hole"});
  Simulate(1.5f);
  EXPECT_TRUE(ChildNames(plate).empty());
}

TEST_F(DecalTest, ABulletCopiedFromATemplateFliesFromWhereTheWeaponPutsIt) {
  // The template itself stands elsewhere, facing elsewhere.
  kx::GameObject* tpl = Template("BulletTemplate");
  tpl->transform()->SetPosition({50, 50, 50});
  tpl->transform()->SetRotation(kx::Quat::LookRotation(Vec3::Up()));
  auto* tb = tpl->AddComponent<EnemyBullet>();
  tb->speed = 60.0f;
  tb->lifeTime = 3.0f;
  tb->hitLayers = 1u;
  auto* target = Box("Target", {2, 0, 0}, {0.2f, 4, 4})->gameObject()->AddComponent<FakePlayer>();

  // The copy must start from the position and rotation passed in. Had it kept the template's, it
  // would climb from (50, 50, 50) and miss the target.
  kx::GameObject* copy = kx::Instantiate(tpl, Vec3(0, 0, 0), kx::Quat::LookRotation(Vec3::Right()));
  ASSERT_NE(copy, nullptr);
  auto* b = copy->GetComponent<EnemyBullet>();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->speed, 60.0f);
  Step(1);
  // At 60 units per second one frame is 1 unit to the right. The target's near face is at 1.9, so
  // the following frame reaches it.
  ExpectNear(b->transform()->Position(), Vec3(1.0f, 0, 0));
  Step(2);
  EXPECT_EQ(target->hits, 1);
}

TEST_F(DecalTest, ShotsReuseTheBulletsOfTheirTemplateOnceTheyHitOrRunOutOfTime) {
  kx::GameObject* tpl = Template("PooledBullet");
  auto* tb = tpl->AddComponent<EnemyBullet>();
  tb->speed = 60.0f;
  tb->lifeTime = 0.5f;
  tb->hitLayers = 1u;
  auto* target = Box("Target", {2, 0, 0}, {0.2f, 4, 4})->gameObject()->AddComponent<FakePlayer>();

  // Goes through the template's pool and not through a plain copy, so the object returned may have
  // flown before.
  kx::GameObject* first = AbstractBullet::Spawn(tpl, {0, 0, 0}, kx::Quat::LookRotation(Vec3::Right()));
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, tpl);
  Step(3);
  EXPECT_EQ(target->hits, 1);
  // A hit switches the bullet off and keeps it. The pointer stays usable afterwards, as the tests
  // on reuse below rely on.
  EXPECT_FALSE(first->activeSelf());  // back in its pool, not destroyed
  // The next shot flies the same copy again, from its own muzzle, with its hit forgotten.
  kx::GameObject* second = AbstractBullet::Spawn(tpl, {0, 1, 0}, kx::Quat::LookRotation(Vec3::Left()));
  EXPECT_EQ(second, first);
  Step(1);
  ExpectNear(second->transform()->Position(), Vec3(-1.0f, 1, 0));
  // Out of time in the open, it goes back too, and a third shot while it flies takes a new copy.
  kx::GameObject* third = AbstractBullet::Spawn(tpl, {0, 2, 0}, kx::Quat::LookRotation(Vec3::Left()));
  // The second shot is still flying, so the pool has nothing free and must make another copy.
  EXPECT_NE(third, second);
  // Longer than the 0.5 s life, so both bullets time out in the open and go back without a hit.
  Simulate(0.6f);
  EXPECT_FALSE(second->activeSelf());
  EXPECT_FALSE(third->activeSelf());
  EXPECT_EQ(target->hits, 1);
  // Pools are static and outlive a test, so they are cleared before copies from this world can
  // turn up in the next.
  Nimbra::Pool::PoolsManager::ResetForTests();
}

// Damage and push

TEST_F(BulletTest, PlayerBulletPushesABodyWithAForceOverTheNextStep) {
  kx::GameObject* crate = Create("Crate");
  crate->transform()->SetPosition({0, 0, 5});
  auto* body = crate->AddComponent<kx::Rigidbody>();
  body->SetMass(10.0f);
  crate->AddComponent<kx::BoxCollider>();
  const float dt = 0.02f;  // one physics step per frame
  Step(1, dt);

  // Fired 0.3 off the centre so that the push also causes a turn. At 400 units per second and 0.02
  // s a frame, the first frame covers 8 units and includes the hit.
  Fire<PlayerBullet>({0.3f, 0, 0}, Vec3::Forward(), 400.0f);
  Step(1, dt);                                // the hit
  // The force is applied in the physics step after the hit, so nothing has moved yet; an impulse
  // would show here already.
  EXPECT_EQ(body->Velocity(), Vec3::Zero());  // a force, not an impulse
  Step(1, dt);
  // 1800 for one step on 10 kg.
  Vec3 v = body->Velocity();
  // Force times step over mass: 1800 x 0.02 / 10 = 3.6 units per second.
  EXPECT_NEAR(v.z, PlayerBullet::PushForce * dt / 10.0f, 0.05f);
  EXPECT_NEAR(v.x, 0.0f, 1e-3f);
  // Off-centre, so it also turns.
  EXPECT_GT(body->AngularVelocity().Magnitude(), 0.01f);
  Step(3, dt);
  // A force that stayed on would add another 3.6 in each further step.
  EXPECT_NEAR(body->Velocity().z, v.z, 1e-3f);  // applied once
}

TEST_F(BulletTest, EnemyBulletsPushNothing) {
  kx::GameObject* crate = Create("Crate");
  crate->transform()->SetPosition({0, 0, 5});
  auto* body = crate->AddComponent<kx::Rigidbody>();
  crate->AddComponent<kx::BoxCollider>();
  Fire<EnemyBullet>({0, 0, 0}, Vec3::Forward(), 400.0f);
  Simulate(0.2f, 0.02f);
  // Compared on all axes, which works because nothing else in this world, gravity included, moves
  // the body.
  EXPECT_EQ(body->Velocity(), Vec3::Zero());
}

// The want fields are numbers of damage calls, not amounts of damage.
struct DamageCase {
  const char* name;
  bool enemy, zombie, body;
  size_t wantEnemy, wantZombie;
};

TEST_F(BulletTest, PlayerBulletHandsDamageToOneHitZoneAtMost) {
  const DamageCase cases[] = {
      {"soldier zone", true, false, false, 1, 0},
      {"zombie zone", false, true, false, 0, 1},
      {"both: the soldier's wins", true, true, false, 1, 0},
      {"neither, on a body", false, false, true, 0, 0},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    kx::GameObject* go = Box("Zone", {0, 0, 5}, {2, 2, 0.5f})->gameObject();
    FakeEnemyZone* e = c.enemy ? go->AddComponent<FakeEnemyZone>() : nullptr;
    FakeZombieZone* z = c.zombie ? go->AddComponent<FakeZombieZone>() : nullptr;
    kx::Rigidbody* rb = nullptr;
    if (c.body) rb = go->AddComponent<kx::Rigidbody>();
    PlayerBullet* b = Fire<PlayerBullet>({0, 0, 0}, Vec3::Forward(), 200.0f);
    // Set after firing, which is early enough because damage is read at the hit.
    b->damage = 7.0f;
    Simulate(0.1f, 0.02f);
    if (e) {
      // Builds a list of that many sevens, so one comparison checks amount and count; a count of 0
      // means the list must be empty.
      EXPECT_EQ(e->damages, std::vector<float>(c.wantEnemy, 7.0f));
    }
    if (z) {
      EXPECT_EQ(z->damages, std::vector<float>(c.wantZombie, 7.0f));
    }
    if (rb) {
      // A body without a hit zone takes no damage but is still pushed, so the two effects are
      // independent.
      EXPECT_GT(rb->Velocity().z, 0.0f);
    }
    // Gone before the next case, which builds its own zone in the same spot.
    world->DestroyImmediate(go);
  }
}

TEST_F(BulletTest, HitZonesAreFoundOnTheHitObject) {
  // A zone on the body's object takes a hit on a child collider of that body.
  kx::GameObject* soldier = Create("Soldier");
  soldier->transform()->SetPosition({0, 0, 5});
  soldier->AddComponent<kx::Rigidbody>()->SetKinematic(true);
  auto* zone = soldier->AddComponent<FakeEnemyZone>();
  // The collider is on the child and the zone on the body's object, so looking on the collider's
  // object alone would miss it.
  Box("Chest", {0, 0, 5}, {1, 1, 1}, "", soldier->transform());
  Fire<PlayerBullet>({0, 0, 0}, Vec3::Forward());
  Simulate(0.1f);
  EXPECT_EQ(zone->damages.size(), 1u);
}

TEST_F(BulletTest, TargetsTaggedTargetTakeOneDamageOnBoxAndDrone) {
  kx::GameObject* target = Box("Drone", {0, 0, 5}, {1, 1, 1})->gameObject();
  target->SetTag("Target");
  auto* box = target->AddComponent<FakeBox>();
  auto* drone = target->AddComponent<FakeDrone>();
  PlayerBullet* b = Fire<PlayerBullet>({0, 0, 0}, Vec3::Forward());
  b->damage = 40.0f;
  Simulate(0.1f);
  // A target counts hits: the bullet's 40 damage is not passed on, and both components on the
  // object receive 1.
  EXPECT_EQ(box->damage, 1);
  EXPECT_EQ(drone->damage, 1);

  // Untagged, nothing is damaged.
  target->SetTag("Untagged");
  Fire<PlayerBullet>({0, 0, 0}, Vec3::Forward());
  Simulate(0.1f);
  EXPECT_EQ(box->damage, 1);
  EXPECT_EQ(drone->damage, 1);
}

TEST_F(BulletTest, EnemyBulletsHurtOnlyThePlayer) {
  kx::GameObject* player = Box("Player", {0, 0, 5}, {1, 2, 1})->gameObject();
  auto* fake = player->AddComponent<FakePlayer>();
  kx::GameObject* other = Box("Soldier", {5, 0, 5}, {1, 2, 1})->gameObject();
  auto* zone = other->AddComponent<FakeEnemyZone>();
  auto* zombie = other->AddComponent<FakeZombieZone>();

  EnemyBullet* atPlayer = Fire<EnemyBullet>({0, 0, 0}, Vec3::Forward());
  atPlayer->damage = 12.5f;
  // This bullet flies straight at the soldier, so the empty lists below mean that the hit was
  // ignored, not that it missed.
  Fire<EnemyBullet>({5, 0, 0}, Vec3::Forward());
  Simulate(0.2f);
  EXPECT_EQ(fake->hits, 1);
  // One hit of 12.5 taken from 100.
  EXPECT_FLOAT_EQ(fake->hp, 87.5f);
  EXPECT_TRUE(zone->damages.empty());
  EXPECT_TRUE(zombie->damages.empty());
}

TEST_F(BulletTest, WithoutReceiversAHitStillRemovesTheBullet) {
  // Clears the receivers that carry hits to game objects, so the bullets have nobody to report to.
  // They must still be removed, and without logging an error.
  BulletReceivers::Reset();
  kx::GameObject* go = Box("Zone", {0, 0, 5}, {2, 2, 0.5f})->gameObject();
  go->SetTag("Target");
  go->AddComponent<FakePlayer>();
  kx::Handle<PlayerBullet> p(Fire<PlayerBullet>({0, 0, 0}, Vec3::Forward()));
  // Set 0.5 to the side of the other bullet, still within the two-unit-wide box, so both kinds hit
  // it.
  kx::Handle<EnemyBullet> e(Fire<EnemyBullet>({0.5f, 0, 0}, Vec3::Forward()));
  Simulate(0.2f);
  EXPECT_FALSE(p);
  EXPECT_FALSE(e);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(BulletTest, EnemyBulletRemembersTheWeaponThatFiredIt) {
  kx::GameObject* gun = Create("EnemyGun");
  EnemyBullet* b = Fire<EnemyBullet>({0, 0, 0}, Vec3::Forward());
  EXPECT_EQ(b->MasterOfBullet(), nullptr);
  b->SetMasterOfBullet(gun->transform());
  EXPECT_EQ(b->MasterOfBullet(), gun->transform());
  world->DestroyImmediate(gun);
  // The bullet does not keep its weapon alive, and reads null once the weapon is destroyed instead
  // of a stale pointer.
  EXPECT_EQ(b->MasterOfBullet(), nullptr);
}

}  // namespace
}  // namespace Korvex::test
