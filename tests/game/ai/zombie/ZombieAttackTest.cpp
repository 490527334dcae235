// The blow: a sphere 1 m up and 1 m ahead of the zombie, on the "Player" layer only, one hit per
// call of OnAttack, dealt by the attack animation.
#include <string>

#include "tests/game/ai/zombie/ZombieFixture.h"

namespace Korvex::test {
namespace {

using Z = ZombieBehaviour;

struct BlowCase {
  const char* what;
  float yaw;    // the zombie's heading
  Vec3 offset;  // the player's feet from the zombie's
  Vec3 sphere;  // AttackSphereOffset
  bool hit;
};

class ZombieBlow : public ZombieYard, public ::testing::WithParamInterface<BlowCase> {};

TEST_P(ZombieBlow, LandsOnlyWhenThePlayersBodyIsInsideTheSphere) {
  const BlowCase& c = GetParam();
  ZombieNotices notices;
  notices.Attach();
  ZombieBehaviour* z = MakeZombie({0, 0, 0}, c.yaw, [&](Z* s) { s->AttackSphereOffset = c.sphere; });
  PlacePlayer(c.offset);
  Frames();
  float before = player->hp;
  z->OnAttack();
  EXPECT_EQ(notices.hits.size(), c.hit ? 1u : 0u) << c.what;
  EXPECT_EQ(player->hp, before - (c.hit ? 5.0f : 0.0f)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZombieBlow,
    ::testing::Values(BlowCase{"1 m ahead", 0, {0, 0, 1}, {0, 1, 1}, true},
                      BlowCase{
                          "1.5 m ahead: the body reaches into the sphere", 0, {0, 0, 1.5f}, {0, 1, 1}, true},
                      BlowCase{"1.8 m ahead: backed away", 0, {0, 0, 1.8f}, {0, 1, 1}, false},
                      BlowCase{"1 m behind", 0, {0, 0, -1}, {0, 1, 1}, false},
                      BlowCase{"1 m to the side", 0, {1, 0, 0}, {0, 1, 1}, false},
                      BlowCase{"turned to the side, 1 m ahead of it", 90, {1, 0, 0}, {0, 1, 1}, true},
                      BlowCase{"a longer reach misses a player close by", 0, {0, 0, 1}, {0, 1, 2.2f}, false},
                      BlowCase{"a longer reach finds one further out", 0, {0, 0, 2.2f}, {0, 1, 2.2f}, true}),
    [](const ::testing::TestParamInfo<BlowCase>& p) { return "Case" + std::to_string(p.index); });

TEST_F(ZombieYard, EachBlowTakesTheZombiesDamageOnceAndAnnouncesIt) {
  ZombieNotices notices;
  notices.Attach();
  ZombieBehaviour* z = MakeZombie({0, 0, 0}, 0, [](Z* s) { s->damage = 7.5f; });
  PlacePlayer({0, 0, 1});
  Frames();
  z->OnAttack();
  z->OnAttack();
  EXPECT_EQ(player->hp, PlayerBehaviour::MaxHP - 15.0f);
  EXPECT_EQ(notices.hits, (std::vector<ZombieBehaviour*>{z, z}));
}

TEST_F(ZombieYard, ABlowFindsThePlayerAboveAChildColliderAndSparesAPlayerLayerBodyWithoutOne) {
  ZombieNotices notices;
  notices.Attach();
  ZombieBehaviour* z = MakeZombie({0, 0, 0});
  // Something on the "Player" layer that is not the player, right in the sphere.
  GameObject* decoy = Create("Decoy");
  decoy->SetLayer(kx::Layers::Player);
  decoy->transform()->SetPosition({0, 1, 1});
  decoy->AddComponent<kx::BoxCollider>()->size = {0.4f, 0.4f, 0.4f};
  PlacePlayer({0, 0, -6});
  Frames();
  z->OnAttack();
  EXPECT_TRUE(notices.hits.empty());
  EXPECT_EQ(ZombieErrors(), 0);
  // A collider on a child of the player counts as the player.
  decoy->SetActive(false);
  GameObject* arm = Create("Arm");
  arm->SetLayer(kx::Layers::Player);
  arm->transform()->SetParent(player->transform(), false);
  arm->transform()->SetLocalPosition({0, 1, 0});
  arm->AddComponent<kx::BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
  PlacePlayer({0, 0, 7.0f});  // the body itself is far from the sphere
  arm->transform()->SetPosition({0, 1, 1.1f});
  Frames();
  z->OnAttack();
  EXPECT_EQ(notices.hits.size(), 1u);
  EXPECT_EQ(player->hp, PlayerBehaviour::MaxHP - 5.0f);
}

TEST_F(ZombieYard, TheAttackAnimationStrikesOnItsOwnAndStopsWhenThePlayerBacksAway) {
  ZombieNotices notices;
  notices.Attach();
  ZombieBehaviour* z = MakeZombie({0, 0, 0}, 0, {}, true);
  PlacePlayer({0, 0, 0.9f});
  Frames();
  ASSERT_EQ(z->CurrentStateName(), "AttackState");
  Seconds(3.0f);
  // The attack clip lasts 1.2 s and strikes once in each loop.
  EXPECT_GE(notices.hits.size(), 2u);
  EXPECT_LE(notices.hits.size(), 3u);
  EXPECT_EQ(player->hp, PlayerBehaviour::MaxHP - 5.0f * static_cast<float>(notices.hits.size()));
  // Out of the sphere but short of the chase distance: the zombie swings at the air.
  size_t landed = notices.hits.size();
  PlacePlayer({0, 0, 1.8f});
  Seconds(2.5f);
  EXPECT_EQ(z->CurrentStateName(), "AttackState");
  EXPECT_EQ(notices.hits.size(), landed);
}

TEST_F(ZombieYard, BlowsKillThePlayerAndTheZombieThenStops) {
  ZombieNotices notices;
  notices.Attach();
  ZombieBehaviour* z = MakeZombie({0, 0, 0});
  PlacePlayer({0, 0, 1});
  Frames();
  for (int i = 0; i < 20; ++i) z->OnAttack();
  EXPECT_FALSE(player->IsAlive());
  EXPECT_EQ(notices.playerDied, 1);
  EXPECT_EQ(z->CurrentStateName(), "PlayerDiedState");
}

}  // namespace
}  // namespace Korvex::test
