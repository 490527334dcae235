// What a soldier perceives, and the first choice it makes from what it perceives.
#include <string>

#include "tests/game/ai/enemy/EnemyFixture.h"

namespace Korvex::test {
namespace {

// The player is placed relative to the soldier at kPost.
constexpr float kSouth = 180.0f;
// The hidden alley is 16.5 m west of here, well inside the 30 m at which firing is heard, with the
// apartments between the two places.
constexpr Vec3 kAlleyPost{-4.0f, 0.05f, 15.0f};

TEST_F(TownWithSoldiers, ASoldierWithoutWaypointsStandsIdleAndOneWithThemPatrols) {
  EnemyBehaviour* idle = Spawn(kPost, kSouth);
  kx::GameObject* wp = rt->World().CreateGameObject("Waypoint");
  wp->transform()->SetPosition({0, 0.05f, 20});
  // The route is added before the first frame, since the choice between idling and patrolling is
  // made when the soldier starts.
  EnemyBehaviour* patrol = Spawn({2, 0.05f, 12}, 0, [&](EnemyBehaviour* e) {
    e->PatrollingSettings.Waypoints.push_back({wp->transform(), 1.0f});
  });
  PlacePlayer({-27, 0.05f, -17});  // inside the Grey Tower: seen by nobody
  Step();
  EXPECT_EQ(idle->CurrentStateName(), "IdleState");
  EXPECT_EQ(patrol->CurrentStateName(), "PatrolState");
}

struct SightCase {
  const char* what;
  // The soldier faces south, so a negative z lies in front of it and a positive z behind.
  Vec3 offset;  // from the soldier's feet
  bool firing;
  const char* expected;  // the state after the first decision
};

class SoldierSight : public TownWithSoldiers, public ::testing::WithParamInterface<SightCase> {};

TEST_P(SoldierSight, TheFirstDecisionFollowsWhatTheSoldierSeesAndHears) {
  const SightCase& c = GetParam();
  EnemyBehaviour* e = Spawn(kPost, kSouth);
  // 50 m behind the soldier and silent, so it settles into idle first and the step after the move
  // is its first real decision.
  PlacePlayer({0, 0.05f, 60});
  Step();
  ASSERT_EQ(e->CurrentStateName(), "IdleState");
  PlacePlayer(e->GetPosition() + c.offset);
  // The noise has to be raised before the step, because the decision is taken inside it.
  if (c.firing) FireNoise();
  Step();
  EXPECT_EQ(e->CurrentStateName(), c.expected) << c.what;
}

// Each pair of neighbouring cases brackets one limit: 29 and 31 m lie on either side of the 30 m
// noise radius, and 37 and 45 m on either side of the distance where chasing begins. Silent and
// firing at the same 20 m behind show that hearing alone can start an attack.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoldierSight,
    ::testing::Values(SightCase{"in front, 20 m, silent", {0, 0, -20}, false, "AttackState"},
                      SightCase{"behind, 20 m, silent", {0, 0, 20}, false, "IdleState"},
                      SightCase{"behind, 20 m, firing", {0, 0, 20}, true, "AttackState"},
                      SightCase{"behind, 29 m, firing", {0, 0, 29}, true, "AttackState"},
                      SightCase{"behind, 31 m, firing", {0, 0, 31}, true, "IdleState"},
                      SightCase{"in front, 37 m: between the radii", {0, 0, -37}, false, "IdleState"},
                      SightCase{"in front, 45 m", {0, 0, -45}, false, "ChaseState"},
                      SightCase{"in front, 160 m: past detection", {0, 0, -160}, false, "IdleState"}),
    [](const ::testing::TestParamInfo<SightCase>& p) { return "Case" + std::to_string(p.index); });

TEST_F(TownWithSoldiers, APlayerExactlyAtTheNoiseRadiusIsNotHeard) {
  EnemyBehaviour* e = Spawn(kPost, kSouth);
  Step();
  FireNoise();
  // The exact comparisons here and below are intended: the distance must equal the radius to the
  // last bit, or the test would not show that the limit itself is excluded.
  ASSERT_EQ(player->GetNoise(), 30.0f);
  Vec3 at = e->GetPosition();
  PlacePlayer(at + Vec3(0, 0, 30.0f));
  ASSERT_EQ(e->GetDistanceToPlayer(), 30.0f);
  EXPECT_FALSE(e->IsPlayerNoiseDetected());
  PlacePlayer(at + Vec3(0, 0, 29.99f));
  EXPECT_TRUE(e->IsPlayerNoiseDetected());
}

TEST_F(TownWithSoldiers, HeardButUnseenASoldierSearchesUnlessItsSearchIsOff) {
  EnemyBehaviour* searching = Spawn(kAlleyPost, 90);
  // The guard stands 1.5 m beside the other, about 16.6 m from the alley, so it hears the same
  // noise and differs only in its search setting.
  EnemyBehaviour* guard = Spawn(kAlleyPost + Vec3(0, 0, 1.5f), 90, [](EnemyBehaviour* e) {
    e->AI_Behaviour.SearchSettings = SearchSettings::None;
  });
  PlacePlayer({0, 0.05f, 60});
  Step();
  PlacePlayer(kHiddenAlley);
  FireNoise();
  Step();
  // Makes sure the sight line is really blocked; otherwise the search could not be put down to
  // hearing.
  ASSERT_FALSE(searching->IsPlayerNoticedByRaycast());
  EXPECT_EQ(searching->CurrentStateName(), "SearchState");
  EXPECT_EQ(guard->CurrentStateName(), "IdleState");
}

TEST_F(TownWithSoldiers, WithSearchOffASoldierNeverChasesAndAttacksOnlyWithinTheInnerRadius) {
  EnemyBehaviour* e =
      Spawn(kPost, kSouth, [](EnemyBehaviour* s) { s->AI_Behaviour.SearchSettings = SearchSettings::None; });
  // At 45 m an ordinary soldier would chase, as the sight cases show; this one stays idle for five
  // frames in a row.
  PlacePlayer(kPost + Vec3(0, 0, -45));
  Step(5);
  EXPECT_EQ(e->CurrentStateName(), "IdleState");
  PlacePlayer(kPost + Vec3(0, 0, -20));
  Step();
  EXPECT_EQ(e->CurrentStateName(), "AttackState");
}

TEST_F(TownWithSoldiers, AnAttackingSoldierDoesNotChaseAPlayerBetweenTheRadii) {
  EnemyBehaviour* e = Spawn(kPost, kSouth);
  PlacePlayer(kPost + Vec3(0, 0, -20));
  Step(2);
  ASSERT_EQ(e->CurrentStateName(), "AttackState");
  EXPECT_TRUE(EnemyBehaviourDebugFriend(e).IsAttacking());
  // At 37 m an idle soldier does nothing, and an attacking one keeps attacking. The chase takes
  // over further out, here at 42 m.
  PlacePlayer(kPost + Vec3(0, 0, -37));
  Step(10);
  EXPECT_EQ(e->CurrentStateName(), "AttackState");
  PlacePlayer(kPost + Vec3(0, 0, -42));
  Step();
  EXPECT_EQ(e->CurrentStateName(), "ChaseState");
  EXPECT_FALSE(EnemyBehaviourDebugFriend(e).IsAttacking());
}

TEST_F(TownWithSoldiers, TheSightLineAndTheConeAreWorkedOutOncePerFrame) {
  EnemyBehaviour* e = Spawn(kPost, kSouth);
  PlacePlayer(kPost + Vec3(0, 0, -20));
  Step();
  // The cached answers are stored with a frame number, so the view is asked about the current
  // frame.
  EnemyBehaviourDebugFriend view(e);
  int frame = kx::Time::FrameCount();
  EXPECT_TRUE(view.IsPlayerRaycastCached(frame));
  EXPECT_TRUE(view.IsFovCached(frame));
  // Hidden now, but within this frame the cached answers stand.
  PlacePlayer({-27, 0.05f, -17});
  EXPECT_TRUE(e->IsPlayerNoticedByRaycast());
  EXPECT_TRUE(e->IsPlayerInFieldOfView());
  // The next frame works the sight line out again, and now the tower's walls are in the way.
  Step();
  EXPECT_FALSE(e->IsPlayerNoticedByRaycast());
}

}  // namespace
}  // namespace Korvex::test
