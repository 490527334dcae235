// "ShooterZombies" as it is played: loaded once for every case here, in the order they stand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/Library.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/World.h"
#include "game/ai/zombie/ZombieBehaviour.h"
#include "game/player/PlayerBehaviour.h"
#include "game/projectiles/PlayerBullet.h"
#include "game/runtime/Runtime.h"
#include "game/ui/hud/Radar.h"

namespace Korvex::test {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// The cases share one running scene and what they change stays changed. The first needs untouched
// zombies at 100 hp, so it has to run before the shot and the killing; a case that depends on the
// player's place or health sets it again.
class ZombieNight : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    kx::Log::SetEcho(false);
    kx::Log::Clear();
    rt = std::make_unique<Runtime>();
    ASSERT_TRUE(rt->StartScene("ShooterZombies", loadError)) << loadError;
    // A few frames for the zombies to wake and enter their first states before a case looks at
    // them.
    for (int i = 0; i < 3; ++i) rt->Step(kDt);
  }
  static void TearDownTestSuite() { rt.reset(); }
  static std::vector<ZombieBehaviour*> Zombies() { return rt->World().FindObjectsOfType<ZombieBehaviour>(); }
  static void Step(int n) {
    for (int i = 0; i < n; ++i) rt->Step(kDt);
  }

  static inline std::unique_ptr<Runtime> rt;
  static inline std::string loadError;
};

TEST_F(ZombieNight, TheNightTownHoldsTwentyOrMoreZombiesOnPatrolAndStandingAboutEachInTheDump) {
  std::vector<ZombieBehaviour*> zombies = Zombies();
  ASSERT_GE(zombies.size(), 20u);
  int patrolling = 0, idle = 0;
  for (ZombieBehaviour* z : zombies) {
    // A true comparison adds 1, so these lines count zombies by state.
    patrolling += z->CurrentStateName() == "PatrolState";
    idle += z->CurrentStateName() == "IdleState";
    EXPECT_NE(z->Agent(), nullptr);
    EXPECT_TRUE(z->Agent()->isOnNavMesh()) << z->gameObject()->Name();
  }
  EXPECT_GE(patrolling, 8);
  EXPECT_GE(idle, 8);
  nlohmann::json dump = rt->DumpState();
  ASSERT_EQ(dump["zombies"].size(), zombies.size());
  const nlohmann::json& first = dump["zombies"][0];
  EXPECT_EQ(first["name"], zombies[0]->gameObject()->Name());
  EXPECT_EQ(first["state"], std::string(zombies[0]->CurrentStateName()));
  EXPECT_EQ(first["hp"], 100.0f);
  EXPECT_EQ(first["alive"], true);
  EXPECT_EQ(first["position"].size(), 3u);
}

TEST_F(ZombieNight, AShotFiredAmongTheZombiesSetsTheNearOnesSearchingForIt) {
  PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  ASSERT_NE(player, nullptr);
  // The zombies roused here go on hunting while later cases run, and this keeps the player from
  // dying under them.
  player->hp = 1e9f;
  std::vector<ZombieBehaviour*> near;
  for (ZombieBehaviour* z : Zombies())
    if (z->IsAlive() && z->GetDistanceToPlayer() < 30.0f && !z->IsPlayerNoticedByRaycast()) near.push_back(z);
  // Without this an empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(near.empty());
  player->OnFireRequested();
  Step(1);
  for (ZombieBehaviour* z : near) EXPECT_EQ(z->CurrentStateName(), "SearchState") << z->gameObject()->Name();
}

TEST_F(ZombieNight, AKilledZombieLeavesTheRadarAndTheOthersStayOnIt) {
  UI::Radar* radar = UI::Radar::GetInstance();
  ASSERT_NE(radar, nullptr);
  std::vector<ZombieBehaviour*> zombies = Zombies();
  size_t markers = radar->RadarableObjects().size();
  ASSERT_GE(markers, zombies.size());
  ZombieBehaviour* victim = zombies.back();
  victim->OnGrenadeHit(nullptr);
  Step(1);
  EXPECT_EQ(radar->RadarableObjects().size(), markers - 1);
  // The count alone would also fit if the wrong marker had gone, so the remaining ones are checked
  // against the victim.
  for (const auto& h : radar->RadarableObjects()) {
    if (auto* m = h.Get()) {
      EXPECT_NE(m->gameObject(), victim->gameObject());
    }
  }
}

TEST_F(ZombieNight, ThePlayersBulletsHurtTheZombieTemplateInTheBodyAndThriceInTheHead) {
  kx::content::ContentLibrary& lib = rt->Scenes().Library();
  kx::GameObject* zombieTemplate = lib.Template("templates/Zombie.json");
  kx::GameObject* bulletTemplate = lib.Template("templates/PlayerBullet.json");
  ASSERT_NE(zombieTemplate, nullptr);
  ASSERT_NE(bulletTemplate, nullptr);
  struct Shot {
    float height;
    // Here damage is the loss expected of the zombie, not the bullet's own figure, which is 20 for
    // both shots: 20 in the body leaves 80 hp, and 20 times 3 in the head leaves 40.
    float damage;
  };
  for (Shot shot : {Shot{1.3f, 20.0f}, Shot{1.74f, 60.0f}}) {
    // Turned by 180 degrees, so it faces the bullet that comes from 5 m away on the -z side.
    kx::GameObject* go = kx::Instantiate(zombieTemplate, {30, 0.05f, -40}, kx::Quat::Euler(0, 180, 0));
    auto* z = go->GetComponent<ZombieBehaviour>();
    Step(2);
    kx::Vec3 from{30, shot.height, -45};
    kx::GameObject* b = kx::Instantiate(bulletTemplate, from, kx::Quat::LookRotation({0, 0, 1}));
    b->GetComponent<PlayerBullet>()->damage = 20.0f;
    Step(5);
    EXPECT_FLOAT_EQ(z->GetHP(), 100.0f - shot.damage) << "shot at " << shot.height << " m";
    // Cleared away before the next pass puts a fresh zombie on the same spot; the extra step lets
    // the removal take effect.
    rt->World().Destroy(go);
    Step(1);
  }
}

TEST_F(ZombieNight, AZombieThatHearsTheShotComesUpToThePlayerFacingItAndGoesOnStriking) {
  // Far out in the south-east, away from the level's own zombies.
  PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  ASSERT_NE(player, nullptr);
  player->transform()->SetPosition({60, 0.05f, -60});
  // Also undoes the huge value set in an earlier case. At 1e9 neighbouring floats are 64 apart, so
  // a blow of 5 points would be lost in rounding and the loop below would never see a hit.
  player->hp = PlayerBehaviour::MaxHP;
  kx::GameObject* tmpl = rt->Scenes().Library().Template("templates/Zombie.json");
  auto* z =
      kx::Instantiate(tmpl, {60, 0.05f, -57}, kx::Quat::Euler(0, 0, 0))->GetComponent<ZombieBehaviour>();
  Step(2);
  player->OnFireRequested();
  // Stops at the first blow, or gives up after 180 frames, which is 3 s.
  for (int i = 0; i < 60 * 3 && player->hp == PlayerBehaviour::MaxHP; ++i) Step(1);
  EXPECT_LT(player->hp, PlayerBehaviour::MaxHP);
  EXPECT_EQ(z->CurrentStateName(), "AttackState");
  kx::Vec3 toPlayer = player->transform()->Position() - z->GetPosition();
  // A positive dot product puts the player in the half-space ahead of the zombie.
  EXPECT_GT(kx::Vec3::Dot(z->transform()->Forward(), toPlayer), 0.0f)
      << "struck from in front, not walked through";
  EXPECT_GT(toPlayer.Magnitude(), 0.3f) << "the zombie stops short of the player's feet";
  // Close up it keeps the player in sight and goes on striking, once a swing.
  float struck = player->hp;
  // Evaluated from the left this is 1560 / 10 = 156 frames, or 2.6 s: two swings take 2.4 s, with
  // 0.2 s to spare. Writing 26 / 10 first would cut it to 2.
  Step(60 * 26 / 10);  // two more swings of 1.2 s
  EXPECT_EQ(z->CurrentStateName(), "AttackState");
  EXPECT_LE(player->hp, struck - 10.0f);
}

}  // namespace
}  // namespace Korvex::test
