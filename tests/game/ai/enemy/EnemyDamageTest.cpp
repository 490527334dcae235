// Damage, death, waves and the health bar, with real bullets through the hit zones.
#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/ui/Graphics.h"
#include "game/ai/enemy/EnemyDamagable.h"
#include "game/ai/enemy/EnemyGenerator.h"
#include "game/ai/enemy/EnemyHealthBar.h"
#include "game/projectiles/PlayerBullet.h"
#include "tests/game/ai/enemy/EnemyFixture.h"

namespace Korvex::test {
namespace {

using Nimbra::Events;

// The first two counts come from callbacks on one soldier, the other two from the global events,
// so a test can tell a soldier's own notice from the public one.
struct Tally {
  int hpChanged = 0, died = 0, killed = 0, headshots = 0;
  void Killed(EnemyBehaviour*) { ++killed; }
  void Headshot() { ++headshots; }
};

// The global events hold the address of this fixture's tally, and each test gets a new fixture.
// Every Subscribe in SetUp therefore needs its Unsubscribe in TearDown, or a later test would call
// into a destroyed object.
class SoldierUnderFire : public TownWithSoldiers {
 protected:
  void SetUp() override {
    TownWithSoldiers::SetUp();
    Events::EnemyKilled.Subscribe(&tally, &Tally::Killed);
    Events::EnemyHeadshot.Subscribe(&tally, &Tally::Headshot);
  }
  void TearDown() override {
    Events::EnemyKilled.Unsubscribe(&tally, &Tally::Killed);
    Events::EnemyHeadshot.Unsubscribe(&tally, &Tally::Headshot);
    TownWithSoldiers::TearDown();
  }
  // The player waits inside the tower, out of sight, so the soldier does not react while it is
  // shot at. The callbacks are in place before its first frame runs.
  EnemyBehaviour* Target() {
    PlacePlayer(kHiddenInTower);
    EnemyBehaviour* e = Spawn(kPost, 0);
    e->AddHpChanged([this] { ++tally.hpChanged; });
    e->AddDied([this] { ++tally.died; });
    Step();
    return e;
  }
  // A real player bullet flying at a body part from 6 m in front.
  void Shoot(EnemyBehaviour* e, const char* part, float damage) {
    kx::Transform* t = e->transform()->Find(part);
    ASSERT_NE(t, nullptr) << part;
    // The aim is raised from the part's origin into the body. The name is compared as a
    // std::string because == on two char pointers would compare addresses.
    Vec3 aim = t->Position() + Vec3(0, part == std::string("Hips/Spine/Head") ? 0.16f : 0.25f, 0);
    // The bullet starts on the side the soldier faces, and its rotation looks from there back to
    // the aim point.
    Vec3 from = aim + e->transform()->Forward() * 6.0f;
    kx::GameObject* bt = rt->Scenes().Library().Template("templates/PlayerBullet.json");
    kx::GameObject* b = kx::Instantiate(bt, from, kx::Quat::LookRotation(aim - from));
    // Set on the copy before any frame runs, so the shared template keeps its own damage.
    b->GetComponent<PlayerBullet>()->damage = damage;
    // Ten frames are a sixth of a second, so the 6 m are covered in time by any bullet faster than
    // about 36 m/s.
    Step(10);
  }
  Tally tally;
};

TEST_F(SoldierUnderFire, TwoSixtyDamageBodyShotsKillOnTheSecond) {
  EnemyBehaviour* e = Target();
  Shoot(e, "Hips/Spine", 60);
  EXPECT_FLOAT_EQ(e->GetHP(), 40.0f);
  EXPECT_TRUE(e->IsAlive());
  Shoot(e, "Hips/Spine", 60);
  // 100 - 60 = 40, then 40 - 60 = -20.
  EXPECT_FLOAT_EQ(e->GetHP(), -20.0f);  // not clamped
  EXPECT_FALSE(e->IsAlive());
  EXPECT_EQ(tally.hpChanged, 2);
  EXPECT_EQ(tally.died, 1);
  EXPECT_EQ(tally.killed, 1);
}

TEST_F(SoldierUnderFire, BulletsOnTheDeadChangeNothingAndDeathComesOnce) {
  EnemyBehaviour* e = Target();
  // A grenade kills without a hit point notice, which is why hpChanged is still 0 at the end.
  e->OnGrenadeHit(nullptr);
  ASSERT_FALSE(e->IsAlive());
  float hp = e->GetHP();
  Shoot(e, "Hips/Spine", 60);
  e->OnGrenadeHit(nullptr);
  // Even asking for the death state again by hand may not announce a second kill.
  e->ChangeState(e->Death());
  EXPECT_EQ(e->GetHP(), hp);
  EXPECT_EQ(tally.hpChanged, 0);
  EXPECT_EQ(tally.killed, 1);
  EXPECT_EQ(e->CurrentStateName(), "DeathState");
}

TEST_F(SoldierUnderFire, AGrenadeKillsWhateverTheHitPoints) {
  EnemyBehaviour* e = Target();
  e->hp = 1000;
  e->OnGrenadeHit(nullptr);
  EXPECT_FALSE(e->IsAlive());
}

TEST_F(SoldierUnderFire, AVehicleKillsOnlyWhileThePlayerDrives) {
  EnemyBehaviour* e = Target();
  e->OnVehicleCollision();
  EXPECT_TRUE(e->IsAlive());
  player->SetIsDrivingVehicle(true);
  // The same call as before; the driving flag is the one thing that changed.
  e->OnVehicleCollision();
  EXPECT_FALSE(e->IsAlive());
  player->SetIsDrivingVehicle(false);
}

TEST_F(SoldierUnderFire, AHeadshotAtTwiceTheDamageKillsAtOnceAndIsAnnouncedOncePerBullet) {
  EnemyBehaviour* e = Target();
  e->transform()
      ->Find("Hips/Spine/Head")
      ->gameObject()
      ->GetComponent<EnemyDamagableHead>()
      ->_damageMultiplier = 2;
  // 50 doubled is 100, which takes the soldier to exactly 0: zero hit points already count as
  // dead.
  Shoot(e, "Hips/Spine/Head", 50);
  EXPECT_FLOAT_EQ(e->GetHP(), 0.0f);
  EXPECT_FALSE(e->IsAlive());
  EXPECT_EQ(tally.headshots, 1);
  // The dead still take the notice, not the damage.
  Shoot(e, "Hips/Spine/Head", 50);
  EXPECT_EQ(tally.headshots, 2);
  EXPECT_FLOAT_EQ(e->GetHP(), 0.0f);
}

TEST_F(SoldierUnderFire, TheHealthBarFillsByHitPointsStaysUprightAndGoesAtDeath) {
  EnemyBehaviour* e = Target();
  auto* bar = e->GetComponent<EnemyHealthBar>();
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->fillImage->fillAmount(), 1.0f);
  Shoot(e, "Hips/Spine", 60);
  // 40 of 100 hit points are left, so the bar shows 0.4.
  EXPECT_NEAR(bar->fillImage->fillAmount(), 0.4f, 1e-5f);
  // The player high above it, off to one side: the bar turns to face the player but only about y.
  PlacePlayer(e->GetPosition() + Vec3(6, 8, 3));
  Step();
  Vec3 euler = bar->holder->transform()->EulerAngles();
  EXPECT_NEAR(euler.x, 0.0f, 1e-3f);
  EXPECT_NEAR(euler.z, 0.0f, 1e-3f);
  // The wanted heading is atan2(x, z), because yaw 0 looks along +z. DeltaAngle compares across
  // the wrap, so 359.9 and -0.1 count as the same direction.
  Vec3 toPlayer = player->transform()->Position() - bar->holder->transform()->Position();
  EXPECT_NEAR(kx::Mathf::DeltaAngle(euler.y, std::atan2(toPlayer.x, toPlayer.z) * kx::Mathf::Rad2Deg), 0.0f,
              0.5f);
  // The bar must be gone within this call, with no frame in between.
  e->OnGrenadeHit(nullptr);
  EXPECT_FALSE(bar->holder->activeSelf());
}

TEST_F(SoldierUnderFire, ARagdollGoesLimpAndDropsItsItemsWhileAPlainSoldierPlaysDie) {
  PlacePlayer(kHiddenInTower);
  EnemyBehaviour* limp = Spawn(kPost, 0, {}, "templates/SoldierRagdoll.json");
  EnemyBehaviour* plain = Spawn(kPost + Vec3(4, 0, 0), 0);
  Step();
  auto* spineBody = limp->transform()->Find("Hips/Spine")->gameObject()->GetComponent<kx::Rigidbody>();
  ASSERT_NE(spineBody, nullptr);
  // While the soldier lives its body parts are kinematic, so physics does not pull them away from
  // the animation.
  EXPECT_TRUE(spineBody->IsKinematic());
  kx::GameObject* helmet = plain->DeathSettings.Items[0].Get();
  // The helmet is destroyed before the test ends. The handle can still be asked about it then,
  // while the raw pointer may no longer be used.
  kx::Handle<kx::GameObject> helmetHandle(helmet);
  float headY = limp->transform()->Find("Hips/Spine/Head")->Position().y;
  Shoot(limp, "Hips/Spine", 150);  // the killing bullet's push knocks the body over
  plain->OnGrenadeHit(nullptr);
  EXPECT_FALSE(spineBody->IsKinematic());
  EXPECT_FALSE(limp->GetAnimator()->enabled());
  EXPECT_TRUE(plain->GetAnimator()->enabled());
  // The item has left the soldier's hierarchy, so it falls by itself and does not follow the body.
  EXPECT_EQ(helmet->transform()->Parent(), nullptr);
  EXPECT_FALSE(helmet->GetComponent<kx::Rigidbody>()->IsKinematic());
  Seconds(2.0f);
  EXPECT_LT(limp->transform()->Find("Hips/Spine/Head")->Position().y, headY - 0.8f);  // fallen
  EXPECT_LT(helmet->transform()->Position().y, 0.5f);                                 // on the street
  // 21 seconds after the deaths both bodies and the dropped helmet must have been removed from the
  // world.
  Seconds(19.0f);
  EXPECT_EQ(rt->World().FindObjectsOfType<EnemyBehaviour>().size(), 0u);
  EXPECT_FALSE(helmetHandle);
}

TEST_F(TownWithSoldiers, WavesComeWhenTheLastOfTheWaveDiesAndStopAfterTheLastWave) {
  PlacePlayer(kHiddenInTower);
  kx::GameObject* tmpl = rt->Scenes().Library().Template("templates/Soldier.json");
  kx::GameObject* go = rt->World().CreateGameObject("Generator");
  auto* gen = go->AddComponent<EnemyGenerator>();
  // Two waves of three, at x = -3, 0 and 3, the second wave 4 m further along z. The lists are
  // filled before the first Step, when the generator starts.
  for (int w = 0; w < 2; ++w) {
    GenerationWave wave;
    wave.enemyPrefab = tmpl;
    for (int i = 0; i < 3; ++i) {
      kx::GameObject* p = rt->World().CreateGameObject("Spawn");
      p->transform()->SetPosition({-3.0f + 3.0f * i, 0.05f, 20.0f + 4.0f * w});
      wave.spawnPoints.push_back(p->transform());
    }
    gen->generationWaves.push_back(wave);
  }
  // The dead stay in the world for a while, so the number of objects says nothing; each one is
  // asked whether it lives.
  auto alive = [&] {
    int n = 0;
    for (EnemyBehaviour* e : rt->World().FindObjectsOfType<EnemyBehaviour>()) n += e->IsAlive();
    return n;
  };
  // Returns a list made beforehand. Killing the last soldier of a wave spawns new ones, and these
  // must not join the loop that is doing the killing.
  auto living = [&] {
    std::vector<EnemyBehaviour*> out;
    for (EnemyBehaviour* e : rt->World().FindObjectsOfType<EnemyBehaviour>())
      if (e->IsAlive()) out.push_back(e);
    return out;
  };
  Step();
  ASSERT_EQ(alive(), 3);
  auto first = living();
  first[0]->OnGrenadeHit(nullptr);
  first[1]->OnGrenadeHit(nullptr);
  // Two deaths out of three may not bring the next wave yet.
  EXPECT_EQ(alive(), 1);
  first[2]->OnGrenadeHit(nullptr);
  EXPECT_EQ(alive(), 3);  // in the same call: no pause between waves
  Step();
  for (EnemyBehaviour* e : living()) e->OnGrenadeHit(nullptr);
  Step();
  EXPECT_EQ(alive(), 0);
  // Two waves of three make 6; the end of the second wave has started nothing more.
  EXPECT_EQ(gen->Spawned(), 6);
  // A soldier placed in the level counts too: once the count is below zero no wave would start.
  Spawn(kPost, 0)->OnGrenadeHit(nullptr);
  // The generator had counted down to 0, and the death of a soldier it never spawned takes it one
  // lower.
  EXPECT_EQ(gen->_aliveEnemies, -1);
}

TEST_F(TownWithSoldiers, ASoldierSteppingOffTheDeckFallsAsThingsFall) {
  PlacePlayer(kHiddenInTower);
  // On the east edge of the overlook deck (top at 3 m), its agent off so nothing holds it up there.
  EnemyBehaviour* e = Spawn({-10.5f, 3.05f, -30.5f}, 90);
  e->GetComponent<kx::NavMeshAgent>()->SetEnabled(false);
  Step(5);
  ASSERT_GT(e->GetPosition().y, 2.9f);
  // One metre east carries it over the edge, and from here on nothing but its own falling moves
  // it.
  e->Controller()->Move({1.0f, 0.0f, 0.0f});
  // Free fall from 3 m takes about 0.78 s; the sinking of the formula as first written would leave
  // it near the deck's height.
  Seconds(1.0f);
  EXPECT_LT(e->GetPosition().y, 0.3f);
  EXPECT_GT(e->GetPosition().y, -0.2f);
}

}  // namespace
}  // namespace Korvex::test
