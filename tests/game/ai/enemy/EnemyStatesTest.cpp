// The soldier's states over time, in the real town with its navigation mesh.
#include <vector>

#include "engine/animation/Animator.h"
#include "tests/game/ai/enemy/EnemyFixture.h"

namespace Korvex::test {
namespace {

// Keeps the three waypoints in route order, so that a test can compare the agent's destination
// with the one it expects.
class SoldierOnPatrol : public TownWithSoldiers {
 protected:
  EnemyBehaviour* SpawnPatrol() {
    for (float z : {-10.0f, 0.0f, 10.0f}) {
      kx::GameObject* p = rt->World().CreateGameObject("Waypoint");
      p->transform()->SetPosition({0, 0.05f, z});
      points.push_back(p->transform());
    }
    PlacePlayer(kHiddenInTower);
    // The soldier starts 6 m short of the first waypoint and waits half a second at each, so it
    // meets them in the order in which they were added.
    return Spawn({0, 0.05f, -16}, 0, [&](EnemyBehaviour* e) {
      for (kx::Transform* t : points) e->PatrollingSettings.Waypoints.push_back({t, 0.5f});
    });
  }
  std::vector<kx::Transform*> points;
};

TEST_F(SoldierOnPatrol, WalksTheWaypointsInOrderAndWaitsAtEach) {
  EnemyBehaviour* e = SpawnPatrol();
  std::vector<int> reached;
  int last = 0;
  int stoppedFrames = 0;
  // 16 seconds of frames, long enough for one full round and the return to the first waypoint.
  for (int i = 0; i < 60 * 16; ++i) {
    Step();
    int index = e->Patrol()->destinationIndex;
    // The index moves on when a waypoint is reached, so the value it had before the change is the
    // one just reached.
    if (index != last) reached.push_back(last);
    last = index;
    stoppedFrames += e->Agent()->isStopped;
  }
  ASSERT_GE(reached.size(), 4u);
  // After 2 comes 0 again: the route is a loop and does not run back the way it came.
  EXPECT_EQ(std::vector<int>(reached.begin(), reached.begin() + 4), (std::vector<int>{0, 1, 2, 0}));
  // Half a second at each waypoint reached.
  EXPECT_GE(stoppedFrames, static_cast<int>(reached.size()) * 28);
  EXPECT_EQ(e->CurrentStateName(), "PatrolState");
}

TEST_F(SoldierOnPatrol, LeavingDuringAWaitDropsItAndTheRouteGoesOnFromTheNextWaypoint) {
  EnemyBehaviour* e = SpawnPatrol();
  // The index changes on arrival, before the wait begins, so this loop stops right at the start of
  // the wait. The bound of 5 seconds keeps a stuck soldier from hanging the test.
  for (int i = 0; i < 60 * 5 && e->Patrol()->destinationIndex == 0; ++i) Step();
  ASSERT_EQ(e->Patrol()->destinationIndex, 1);
  ASSERT_TRUE(e->Agent()->isStopped);  // waiting at waypoint 0
  e->ChangeState(e->Idle());
  // A wait left running would end later and start the agent while another state is in charge.
  EXPECT_FALSE(e->ContainsSequence(PatrolState::WaitSequenceID));
  Step(10);
  e->ChangeState(e->Patrol());
  EXPECT_FALSE(e->Agent()->isStopped);
  // The interrupted wait is not made up for: the agent heads for the second waypoint at once.
  EXPECT_LT(Vec3::Distance(e->Agent()->destination(), points[1]->Position()), 0.5f);
}

TEST_F(TownWithSoldiers, ASearchTurnsIntoAnAttackOnlyAfterTheAttackHeldForMoreThanAThirdOfASecond) {
  EnemyBehaviour* e = Spawn({-4, 0.05f, 15}, 90);
  PlacePlayer(kHiddenAlley);
  FireNoise();
  Step();
  ASSERT_EQ(e->CurrentStateName(), "SearchState");
  // Into plain view in the street, 12 m away, firing.
  Vec3 inView = e->GetPosition() + Vec3(0, 0, -12);
  auto framesToAttack = [&] {
    int frames = 0;
    while (e->CurrentStateName() == "SearchState" && frames < 100) {
      // The player is put back and its noise renewed on every frame, so the reason to attack never
      // lapses while the frames are counted.
      PlacePlayer(inView);
      FireNoise();
      Step();
      ++frames;
    }
    return frames;
  };
  PlacePlayer(inView);
  FireNoise();
  // Ten frames are about 0.17 s, half of the time needed. If the hidden frame below did not
  // restart the count, these would be credited and the attack would come too early for the lower
  // limit.
  Step(10);
  ASSERT_EQ(e->CurrentStateName(), "SearchState");
  // One frame hidden restarts the count.
  PlacePlayer(kHiddenInTower);
  Step();
  ASSERT_EQ(e->CurrentStateName(), "SearchState");
  int frames = framesToAttack();
  EXPECT_EQ(e->CurrentStateName(), "AttackState");
  // Not before the full time has passed, and at most two frames after it.
  EXPECT_GE(frames * kDt, SearchState::timeToStop);
  EXPECT_LE(frames * kDt, SearchState::timeToStop + 2 * kDt);
}

TEST_F(TownWithSoldiers, AChaseRefreshesItsDestinationOnEveryFourthFrameOnly) {
  EnemyBehaviour* e = Spawn(kPost, 180);
  // 45 m is far enough for a chase and not for an attack, and the player keeps moving away.
  Vec3 far = kPost + Vec3(0, 0, -45);
  PlacePlayer(far);
  Step();
  ASSERT_EQ(e->CurrentStateName(), "ChaseState");
  Vec3 dest = e->Agent()->destination();
  int refreshes = 0;
  // 24 frames hold six multiples of four; asking for five refreshes allows one to be lost at the
  // edges.
  for (int i = 0; i < 24 && e->CurrentStateName() == "ChaseState"; ++i) {
    // Four frames move the player 1.2 m, so a refresh shifts the destination far beyond the 5 cm
    // threshold that tells it from standing still.
    far.z -= 0.3f;
    PlacePlayer(far);
    Step();
    Vec3 now = e->Agent()->destination();
    if (Vec3::Distance(now, dest) > 0.05f) {
      EXPECT_EQ(kx::Time::FrameCount() % 4, 0);
      ++refreshes;
    }
    dest = now;
  }
  EXPECT_GE(refreshes, 5);
}

TEST_F(TownWithSoldiers, TheAimFreezesBeforeEachShotSoTheShotGoesWhereThePlayerWas) {
  EnemyBehaviour* e = Spawn(kPost, 180, [](EnemyBehaviour* s) {
    // Set on the soldier before its first frame, with a freeze shorter than the time between
    // shots, so that some following is left in each cycle.
    s->WeaponSettings.Weapon->ShootFrequency = 0.14f;
    s->WeaponSettings.TimeBeforeShot = 0.1f;
  });
  Vec3 at = kPost + Vec3(0, 0, -15);
  PlacePlayer(at);
  Step(2);
  ASSERT_EQ(e->CurrentStateName(), "AttackState");
  EnemyWeapon* gun = e->WeaponSettings.Weapon.Get();
  AttackState* attack = e->Attack();
  int shots = gun->ShotsFired();
  int tracking = 0, frozen = 0, cycles = 0;
  bool wasFrozen = false;
  Vec3 held = attack->lastShootPoint;
  for (int i = 0; i < 60; ++i) {
    at.x += 0.02f;  // sidestepping all the while
    PlacePlayer(at);
    Step();
    if (gun->ShotsFired() != shots) {
      shots = gun->ShotsFired();
      ++cycles;
    }
    // A frozen aim holds its point through the frame, and the shot that ends the freeze goes there.
    if (wasFrozen) {
      EXPECT_EQ(attack->lastShootPoint, held);
    }
    wasFrozen = !attack->canLookAtPlayer;
    held = attack->lastShootPoint;
    (attack->canLookAtPlayer ? tracking : frozen) += 1;
  }
  // 0.04 s of following and 0.1 s of freeze in every 0.14 s cycle (rounded to whole frames).
  ASSERT_GE(cycles, 5);
  // 0.14 s is 8.4 frames and fills 9, or 0.15 s, so the frozen share is about 0.1 / 0.15 = 0.67.
  // The tolerance accepts roughly 0.55 to 0.79.
  EXPECT_NEAR(static_cast<float>(frozen) / (tracking + frozen), 0.1f / 0.15f, 0.12f);
}

TEST_F(TownWithSoldiers, AStrafingSoldierStepsToItsLeftFirstAndTurnsEveryEightTenthsOfASecond) {
  EnemyBehaviour* e = Spawn(kPost, 180, {}, "templates/SoldierStrafe.json");
  PlacePlayer(kPost + Vec3(0, 0, -20));
  Step(2);
  ASSERT_EQ(e->CurrentStateName(), "StrafeAttackState");
  // The cast relies on the state name checked just above: this template puts a strafing state in
  // the attack slot.
  auto* strafe = static_cast<StrafeAttackState*>(e->Attack());
  Vec3 start = e->GetPosition();
  Step(12);
  EXPECT_EQ(strafe->moveDirection, -1.0f);
  // Facing south, its left is east (+x).
  EXPECT_GT(e->GetPosition().x - start.x, 0.3f);
  // With the 12 frames before, about one second has passed: beyond the first turn at 0.8 s and
  // before the second at 1.6 s.
  Seconds(0.8f);
  EXPECT_EQ(strafe->moveDirection, 1.0f);
  PlacePlayer(kHiddenInTower);
  Step();
  EXPECT_NE(e->CurrentStateName(), "StrafeAttackState");
  // Leaving the attack must also end its running sequence, or it would go on acting in the next
  // state.
  EXPECT_FALSE(e->ContainsSequence("at"));
}

TEST_F(TownWithSoldiers, WhenThePlayerDiesEverySoldierStopsButCanStillBeKilled) {
  EnemyBehaviour* a = Spawn(kPost, 180);
  EnemyBehaviour* b = Spawn(kPost + Vec3(3, 0, 0), 180);
  PlacePlayer(kPost + Vec3(0, 0, -20));
  Step(3);
  // The fixture gives the player a huge number of hit points so that it survives stray bullets;
  // here they are lowered so that one call kills it.
  player->hp = 10;
  player->DecreaseHP(10);
  ASSERT_FALSE(player->IsAlive());
  // Counted after the player's death, so any later shot shows up as a difference.
  int shotsA = a->WeaponSettings.Weapon->ShotsFired();
  Seconds(1.0f);
  for (EnemyBehaviour* e : {a, b}) {
    EXPECT_EQ(e->CurrentStateName(), "PlayerDiedState");
    EXPECT_TRUE(e->Agent()->isStopped);
    EXPECT_FLOAT_EQ(e->GetAnimator()->GetFloat("Forward"), 0.0f);
    EXPECT_FLOAT_EQ(e->GetAnimator()->GetFloat("Strafe"), 0.0f);
  }
  EXPECT_EQ(a->WeaponSettings.Weapon->ShotsFired(), shotsA);
  // Stopping for the dead player is not a final state: a grenade still leads on to death.
  b->OnGrenadeHit(nullptr);
  EXPECT_FALSE(b->IsAlive());
}

TEST_F(TownWithSoldiers, ASoldierThatGaveUpTheSearchStandsIdleWhereItSearched) {
  kx::GameObject* wp = rt->World().CreateGameObject("Waypoint");
  wp->transform()->SetPosition({-4, 0.05f, 30});
  // The waypoint is there to make the result telling: this soldier has a route, yet it must end up
  // idle and not back on patrol.
  EnemyBehaviour* e = Spawn({-4, 0.05f, 15}, 90, [&](EnemyBehaviour* s) {
    s->PatrollingSettings.Waypoints.push_back({wp->transform(), 1.0f});
  });
  PlacePlayer(kHiddenAlley);  // heard from behind the apartments
  FireNoise();
  Step();
  ASSERT_EQ(e->CurrentStateName(), "SearchState");
  PlacePlayer(kHiddenInTower);  // and gone, silently
  Seconds(12.0f);
  EXPECT_EQ(e->CurrentStateName(), "IdleState");
  // playerPosition is where the search was heading, so the soldier has walked to that place and
  // stayed there.
  EXPECT_LT(Vec3::Distance(e->GetPosition(), e->Search()->playerPosition), 0.6f);
}

}  // namespace
}  // namespace Korvex::test
