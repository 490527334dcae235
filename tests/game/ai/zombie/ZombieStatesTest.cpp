// The zombie's choices: where it starts, when it chases and strikes, what it does with a noise,
// when it gives up, and how it stops when the player dies.
#include <string>

#include "engine/animation/Animator.h"
#include "tests/game/ai/zombie/ZombieFixture.h"

namespace Korvex::test {
namespace {

using Z = ZombieBehaviour;

TEST_F(ZombieYard, AZombieWithoutWaypointsStandsIdleAndOneWithThemWalksItsRoute) {
  ZombieNotices notices;
  notices.Attach();
  PlacePlayer(kBehindWall);  // unseen and silent
  ZombieBehaviour* idle = MakeZombie({-3, 0, 0}, 180);
  kx::Transform* p = Point({3, 0, 6});
  ZombieBehaviour* walker = MakeZombie({3, 0, 0}, 180, [&](Z* z) { z->waypoints.push_back({p, 1.0f}); });
  Frames();
  EXPECT_EQ(idle->CurrentStateName(), "IdleState");
  EXPECT_EQ(walker->CurrentStateName(), "PatrolState");
  EXPECT_TRUE(walker->GetAnimator()->GetBool(Z::WalkHash));
  EXPECT_EQ(walker->Agent()->speed, Z::MaxWalkSpeed);
  EXPECT_EQ(notices.created, (std::vector<ZombieBehaviour*>{idle, walker}));
}

TEST_F(ZombieYard, APatrollingZombieVisitsItsWaypointsInOrderAndWaitsAtEach) {
  PlacePlayer(kBehindWall);
  kx::Transform* a = Point({-4, 0, -2});
  kx::Transform* b = Point({4, 0, -2});
  kx::Transform* c = Point({4, 0, 4});
  ZombieBehaviour* z = MakeZombie({-4, 0, 3}, 180, [&](Z* s) {
    for (kx::Transform* t : {a, b, c}) s->waypoints.push_back({t, 0.5f});
  });
  std::vector<int> reached;
  int last = 0, stopped = 0;
  for (int i = 0; i < 60 * 16 && reached.size() < 4; ++i) {
    Frames();
    int index = z->Patrol()->destinationIndex;
    if (index != last) reached.push_back(last);
    last = index;
    stopped += z->Agent()->isStopped;
  }
  EXPECT_EQ(reached, (std::vector<int>{0, 1, 2, 0}))
      << z->CurrentStateName() << " at " << z->GetPosition().x << "," << z->GetPosition().z;
  EXPECT_GE(stopped, 3 * 28);  // half a second at each of the first three
  EXPECT_EQ(z->CurrentStateName(), "PatrolState");
}

// A zombie at the origin looking along +z sees a player standing silently in front of it.
TEST_F(ZombieYard, ChaseNeedsTwoMetresAndAttackOneSoAPlayerBetweenKeepsEitherGoing) {
  ZombieBehaviour* z = MakeZombie({0, 0, 0});
  PlacePlayer({0, 0, 5});
  Frames();
  ASSERT_EQ(z->CurrentStateName(), "ChaseState");
  EXPECT_TRUE(z->GetAnimator()->GetBool(Z::RunHash));
  EXPECT_EQ(z->Agent()->speed, Z::MaxRunSpeed);
  auto ahead = [&](float d) { PlacePlayer(z->GetPosition() + z->transform()->Forward() * d); };
  ahead(1.5f);
  Frames();
  EXPECT_EQ(z->CurrentStateName(), "ChaseState") << "1.5 m is too far to strike";
  ahead(0.95f);
  Frames();
  ASSERT_EQ(z->CurrentStateName(), "AttackState");
  EXPECT_TRUE(z->Agent()->isStopped);
  EXPECT_TRUE(z->GetAnimator()->GetBool(Z::AttackHash));
  EXPECT_FALSE(z->GetAnimator()->GetBool(Z::RunHash));
  ahead(1.5f);
  Frames(20);
  EXPECT_EQ(z->CurrentStateName(), "AttackState") << "1.5 m is too near to chase";
  ahead(2.2f);
  Frames();
  EXPECT_EQ(z->CurrentStateName(), "ChaseState");
  EXPECT_FALSE(z->GetAnimator()->GetBool(Z::AttackHash));
}

TEST_F(ZombieYard, AnAttackingZombieDoesNotTurnToFollowAPlayerCirclingIt) {
  ZombieBehaviour* z = MakeZombie({0, 0, 0});
  PlacePlayer({0, 0, 0.9f});
  Frames();
  ASSERT_EQ(z->CurrentStateName(), "AttackState");
  kx::Quat facing = z->transform()->Rotation();
  Vec3 where = z->GetPosition();
  // A quarter circle at 1.5 m: the zombie keeps its line of sight but no longer has the player
  // in front of it, and still it neither turns nor moves.
  for (int i = 0; i <= 30; ++i) {
    float a = kx::Mathf::Deg2Rad * 3.0f * static_cast<float>(i);
    PlacePlayer(where + Vec3(std::sin(a), 0, std::cos(a)) * 1.5f);
    FireNoise();  // heard, so still perceived outside the cone
    Frames();
    ASSERT_EQ(z->CurrentStateName(), "AttackState") << i;
  }
  EXPECT_LT(kx::Quat::Angle(facing, z->transform()->Rotation()), 0.01f);
  EXPECT_LT(Vec3::Distance(where, z->GetPosition()), 0.01f);
}

TEST_F(ZombieYard, LosingSightWhileAttackingAlwaysLeadsToSearch) {
  kx::Transform* p = Point({3, 0, 0});
  ZombieBehaviour* z = MakeZombie({0, 0, 6}, 0, [&](Z* s) { s->waypoints.push_back({p, 1.0f}); });
  PlacePlayer({0, 0, 6.9f});
  Frames();
  ASSERT_EQ(z->CurrentStateName(), "AttackState");
  // The player steps behind the wall, still close enough to be heard.
  PlacePlayer(kBehindWall);
  FireNoise();
  Frames();
  EXPECT_EQ(z->CurrentStateName(), "SearchState");
}

TEST_F(ZombieYard, AShotHeardBehindTheWallIsWalkedToAndTheZombieStandsThereWhenNobodyIsLeft) {
  // Heard with no line of sight: the zombie searches whatever its detection radius is.
  ZombieBehaviour* z = MakeZombie({0, 0, -2}, 180, [](Z* s) { s->playerDetectionRadius = 1.0f; });
  PlacePlayer(kBehindWall);
  Frames();
  ASSERT_EQ(z->CurrentStateName(), "IdleState");
  FireNoise();
  Frames();
  ASSERT_EQ(z->CurrentStateName(), "SearchState");
  EXPECT_LT(Vec3::Distance(z->Search()->playerPosition, kBehindWall), 0.01f);
  // The shooter slips away out of sight and out of earshot.
  PlacePlayer({-15, 0, -15});
  int frames = 0;
  while (z->CurrentStateName() == "SearchState" && frames < 60 * 15) {
    Frames();
    ++frames;
  }
  EXPECT_EQ(z->CurrentStateName(), "IdleState");
  EXPECT_LE(Vec3::Distance(z->GetPosition(), kBehindWall), Z::SearchState::stopDistance + 0.01f);
  EXPECT_FALSE(z->GetAnimator()->GetBool(Z::RunHash));
}

class ZombieGivesUp : public ZombieYard {
 protected:
  void SetUp() override {
    ZombieYard::SetUp();
    // A far platform outside the yard, in plain view of its west side.
    GameObject* go = Create("Far Platform");
    go->transform()->SetPosition({-7, -0.5f, 90});
    go->AddComponent<kx::BoxCollider>()->size = {6, 1, 40};
  }
};

TEST_F(ZombieGivesUp, APlayerInSightIsChasedUpToSeventyFiveMetresAndGivenUpBeyond) {
  ZombieBehaviour* near = MakeZombie({-7, 0, 0});
  PlacePlayer({-7, 0, 74});
  Frames();
  EXPECT_EQ(near->CurrentStateName(), "ChaseState");
  ZombieBehaviour* far = MakeZombie({-7, 0, -10});  // 84 m from the player
  Frames();
  EXPECT_EQ(far->CurrentStateName(), "IdleState");
  // The chased player runs off beyond the radius: the chase turns into a search.
  PlacePlayer(near->GetPosition() + Vec3(0, 0, 76.5f));
  Frames();
  EXPECT_EQ(near->CurrentStateName(), "SearchState");
}

TEST_F(ZombieYard, WhenThePlayerDiesEveryLivingZombieStopsAndClearsItsAnimation) {
  kx::Transform* p = Point({-14, 0, -2});
  ZombieBehaviour* walker = MakeZombie({-6, 0, -6}, 270, [&](Z* z) { z->waypoints.push_back({p, 0.0f}); });
  ZombieBehaviour* chaser = MakeZombie({0, 0, 0}, 180);
  ZombieBehaviour* striker = MakeZombie({3, 0, -14}, 0);
  ZombieBehaviour* dead = MakeZombie({-3, 0, -10});
  PlacePlayer({3, 0, -13.1f});
  Frames();
  dead->OnGrenadeHit(nullptr);
  Frames();
  ASSERT_EQ(chaser->CurrentStateName(), "ChaseState");
  ASSERT_EQ(striker->CurrentStateName(), "AttackState");
  ASSERT_EQ(walker->CurrentStateName(), "PatrolState");
  player->Die();
  for (ZombieBehaviour* z : {walker, chaser, striker}) {
    EXPECT_EQ(z->CurrentStateName(), "PlayerDiedState");
    EXPECT_TRUE(z->Agent()->isStopped);
    for (int id : {Z::WalkHash, Z::RunHash, Z::AttackHash}) EXPECT_FALSE(z->GetAnimator()->GetBool(id));
  }
  EXPECT_EQ(dead->CurrentStateName(), "DeathState");
  Vec3 at = chaser->GetPosition();
  Seconds(1.0f);
  EXPECT_LT(Vec3::Distance(at, chaser->GetPosition()), 0.05f);
  EXPECT_EQ(chaser->CurrentStateName(), "PlayerDiedState");
}

TEST_F(ZombieYard, AZombieOffTheGroundFallsFasterAndFasterUntilItLands) {
  ZombieBehaviour* z =
      MakeZombie({10, 4, 10}, 0, [](Z* s) { s->GetComponent<kx::NavMeshAgent>()->SetEnabled(false); });
  std::vector<float> heights;
  for (int i = 0; i < 4; ++i) {
    heights.push_back(z->GetPosition().y);
    Frames(10);
  }
  float first = heights[0] - heights[1], second = heights[1] - heights[2], third = heights[2] - heights[3];
  EXPECT_GT(first, 0.0f);
  EXPECT_GT(second, first * 1.5f);
  EXPECT_GT(third, second);
  Seconds(2.0f);
  EXPECT_NEAR(z->GetPosition().y, 0.0f, 0.1f);
}

}  // namespace
}  // namespace Korvex::test
