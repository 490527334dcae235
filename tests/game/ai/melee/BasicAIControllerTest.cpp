/*
 * Checks the melee character's noticing, striking, staggering, dying, patrolling and head turning.
 * Characters come from the MeleeWorld helpers, and a test either lets frames run or calls the
 * entry points that animations and collisions would call, then reads state, target and hit points.
 * Tests on the quiet graph call Attack or ResumeFromDamage by hand; those on the content graph let
 * the clips do it. Default statistics give 27 hit points and 15.75 damage a blow, so two blows
 * kill.
 */
#include <cmath>

#include "engine/math/Random.h"
#include "game/ai/melee/PlayerController.h"
#include "tests/game/ai/melee/MeleeFixture.h"

namespace Korvex::test {
namespace {

using S = CharacterStates;

class MeleeAI : public MeleeWorld {
 protected:
  // A "Player"-tagged melee character that only stands and takes blows.
  BasicAIController* MakeQuarry(Vec3 at, bool contentGraph = false) {
    // Yaw 180 makes it face -z, towards a striker at the origin when it stands ahead on +z. No
    // enemy tags are given here.
    return MakeCharacter("Quarry", at, "Player", {}, 180.0f, contentGraph);
  }
  // A hunter that notices no one, so it does not turn before a test makes it strike.
  BasicAIController* MakeStriker(Vec3 at) { return MakeCharacter("Striker", at, "Hunter"); }
  // Makes the hunter strike now, as its attack animation would, with `target` as its target.
  void Strike(BasicAIController* hunter, GameObject* target) {
    // Target and state must both be set before Attack, because in a state such as STATE_FOLLOW the
    // call strikes nobody.
    hunter->Target = target;
    hunter->CURRENT_STATE = S::STATE_ATTACK;
    hunter->Attack();
  }
  // The angle runs from +z towards +x: At(5, 20) is about (1.71, 0, 4.70), and a negative angle
  // lies on the -x side.
  static Vec3 At(float distance, float degreesFromForward) {
    float r = degreesFromForward * kx::Mathf::Deg2Rad;
    return {distance * std::sin(r), 0, distance * std::cos(r)};
  }
  static float Flat(Vec3 a, Vec3 b) { return Vec3::Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }
};

// The untagged dummy at 5 m fails on its tag and the one at 25 m on distance. The one at 15 m
// passes both, so the radius lies between 15 and 25 m.
TEST_F(MeleeAI, NoticesOnlyOpponentsOfItsTagsWithinItsRadius) {
  BasicAIController* hunter = MakeHunter({});
  MakeDummy({0, 0, 5}, "Untagged");
  MakeDummy({0, 0, 25});
  Step(2);
  EXPECT_EQ(hunter->Target.Get(), nullptr);
  EXPECT_FALSE(hunter->enemyFound);
  EXPECT_EQ(hunter->CURRENT_STATE, S::STATE_IDLE);
  GameObject* near = MakeDummy({0, 0, 15});
  Step();
  EXPECT_EQ(hunter->Target.Get(), near);
  EXPECT_TRUE(hunter->enemyFound);
  EXPECT_EQ(hunter->CURRENT_STATE, S::STATE_FOLLOW);
}

// Both stand about 10.44 m away, so distance cannot decide between them.
TEST_F(MeleeAI, OfTwoOpponentsTheOneListedLastBecomesTheTarget) {
  BasicAIController* hunter = MakeHunter({});
  MakeDummy({-3, 0, 10});
  GameObject* second = MakeDummy({3, 0, 10});
  Step();
  EXPECT_EQ(hunter->Target.Get(), second);
}

TEST_F(MeleeAI, LosingTheOpponentReturnsToIdleInTheSameFrame) {
  Floor();
  BasicAIController* hunter = MakeHunter({});
  GameObject* opponent = MakeDummy({0, 0, 15});
  Step(5);
  ASSERT_EQ(hunter->CURRENT_STATE, S::STATE_FOLLOW);
  ASSERT_TRUE(hunter->animator()->GetBool("isRunning"));
  // The opponent is gone before the frame begins, so a single Step has to see the loss, clear the
  // target and lower the running flag.
  world->DestroyImmediate(opponent);
  Step();
  EXPECT_EQ(hunter->CURRENT_STATE, S::STATE_IDLE);
  EXPECT_EQ(hunter->Target.Get(), nullptr);
  EXPECT_FALSE(hunter->animator()->GetBool("isRunning"));
}

// The cases bracket both limits: 44 degrees hits and 46 misses, 7 m hits and 7.5 m misses. The
// quarry at 3 m and 120 degrees is near enough and is spared by the angle alone.
TEST_F(MeleeAI, ABlowLandsOnlyWithinHalfTheDamageAngleOfForward) {
  struct Case {
    float distance, degrees;
    bool struck;
  } cases[] = {{7, 0, true},    {7, 30, true},   {7, -44, true},  {7, 46, false},
               {7, -60, false}, {3, 120, false}, {7.5f, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " m at " << c.degrees << " degrees");
    BasicAIController* hunter = MakeStriker({});
    BasicAIController* quarry = MakeQuarry(At(c.distance, c.degrees));
    Step();
    Strike(hunter, quarry->gameObject());
    // A struck quarry keeps 27 - 15.75 = 11.25.
    EXPECT_FLOAT_EQ(quarry->HitPoints(), c.struck ? 27 - 15.75f : 27);
    EXPECT_EQ(quarry->CURRENT_STATE, c.struck ? S::STATE_DAME : S::STATE_IDLE);
    // Both go before the next case, or the old quarry would still stand in the new hunter's reach.
    world->DestroyImmediate(hunter->gameObject());
    world->DestroyImmediate(quarry->gameObject());
  }
}

// One Attack call hurts the target and also the bystander at 5 m and 20 degrees. The quarry 2 m
// behind is as near as the target but outside the cone.
TEST_F(MeleeAI, ABlowReachesEveryPlayerInTheConeWhileTheTargetIsInReach) {
  BasicAIController* hunter = MakeStriker({});
  BasicAIController* target = MakeQuarry({0, 0, 2});
  BasicAIController* beside = MakeQuarry(At(5, 20));
  BasicAIController* behind = MakeQuarry({0, 0, -2});
  Step();
  Strike(hunter, target->gameObject());
  EXPECT_LT(target->HitPoints(), 27);
  EXPECT_LT(beside->HitPoints(), 27);
  EXPECT_FLOAT_EQ(behind->HitPoints(), 27);
  EXPECT_EQ(hunter->CURRENT_STATE, S::STATE_IDLE);  // the next frame finds the target again
}

TEST_F(MeleeAI, TheBlowIsAMessageAndAMissingReceiverIsLogged) {
  BasicAIController* hunter = MakeStriker({});
  GameObject* player = MakeDummy({0, 0, 2});
  player->AddComponent<PlayerController>();
  // It stands about 2.24 m away at 26.6 degrees, inside the cone, but has no component that takes
  // ReceiveDamage. The blow at it gives the one error, while the player's own blow gives none.
  GameObject* statue = MakeDummy({1, 0, 2});
  Step();
  Strike(hunter, player);
  EXPECT_TRUE(Logged("PLAYER_CONTROLLER: Player hit with 15.75 damage!"));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "SendMessage ReceiveDamage has no receiver!");
  (void)statue;
}

// The quarry stands 2 m straight ahead, where a blow in STATE_ATTACK would land, so only the state
// spares it. The event also puts the hunter back to idle.
TEST_F(MeleeAI, OutsideAttackAndPatrolAnAttackEventOnlyLowersTheAttackFlag) {
  BasicAIController* hunter = MakeStriker({});
  BasicAIController* quarry = MakeQuarry({0, 0, 2});
  Step();
  hunter->Target = quarry->gameObject();
  hunter->CURRENT_STATE = S::STATE_FOLLOW;
  hunter->animator()->SetBool("isAttacking", true);
  hunter->Attack();
  EXPECT_FALSE(hunter->animator()->GetBool("isAttacking"));
  EXPECT_FLOAT_EQ(quarry->HitPoints(), 27);
  EXPECT_EQ(hunter->CURRENT_STATE, S::STATE_IDLE);
}

TEST_F(MeleeAI, ABlowStaggersAndTheEndOfTheStaggerResumes) {
  Floor();
  BasicAIController* quarry = MakeQuarry({}, true);
  // Without this tag the quarry could never notice the hunter dummy, and the empty target checked
  // during the stagger would prove nothing.
  quarry->enemyTags = {"Hunter"};
  Step();
  // Sent by name, the way a blow arrives.
  quarry->gameObject()->SendMessage("ReceiveDamage", 15.75f);
  EXPECT_FLOAT_EQ(quarry->HitPoints(), 11.25f);
  EXPECT_TRUE(quarry->IsStunned());
  EXPECT_EQ(quarry->CURRENT_STATE, S::STATE_DAME);
  // While staggering it neither scans nor moves.
  MakeDummy({0, 0, -5}, "Hunter");
  Vec3 before = quarry->transform()->Position();
  Step(3);
  // The graph may still be blending into the clip, so the next state counts as well as the current
  // one.
  EXPECT_TRUE(quarry->animator()->GetCurrentAnimatorStateInfo(0).IsName("Damaged") ||
              quarry->animator()->GetNextAnimatorStateInfo(0).IsName("Damaged"));
  EXPECT_EQ(quarry->Target.Get(), nullptr);
  EXPECT_EQ(quarry->CURRENT_STATE, S::STATE_DAME);
  EXPECT_EQ(quarry->transform()->Position(), before);
  // The stagger clip ends in ResumeFromDamage.
  Simulate(0.8f);
  EXPECT_FALSE(quarry->IsStunned());
  EXPECT_NE(quarry->CURRENT_STATE, S::STATE_DAME);
  // The dummy that was ignored during the stagger is noticed once it ends.
  EXPECT_NE(quarry->Target.Get(), nullptr);
}

TEST_F(MeleeAI, DamageAddsUpOverFramesUntilTheStatisticsChange) {
  BasicAIController* quarry = MakeQuarry({});
  Step();
  quarry->ReceiveDamage(10);
  // Thirty frames pass to show that the controller does not refill hit points from unchanged
  // statistics.
  Step(30);
  EXPECT_FLOAT_EQ(quarry->HitPoints(), 17);
  // The test ends the stagger itself before the second blow; on the content graph the clip would
  // do it.
  quarry->ResumeFromDamage();
  quarry->ReceiveDamage(10);
  Step(30);
  EXPECT_FLOAT_EQ(quarry->HitPoints(), 7);
  // New statistics bring new full hit points.
  quarry->stats->LevelUp();
  quarry->stats->CalculateExtensionStats();
  Step();
  EXPECT_FLOAT_EQ(quarry->HitPoints(), 8 * 6 * 4);
  EXPECT_EQ(quarry->level, 2);
  EXPECT_FLOAT_EQ(quarry->Damage(), 1.75f * 18);
}

TEST_F(MeleeAI, TheSecondBlowKillsOnceAndTheDeathAnimationRemovesTheCharacter) {
  Floor();
  BasicAIController* quarry = MakeQuarry({}, true);
  // The handle reads null once the object is destroyed, so the removal can be checked without
  // touching the quarry pointer, which dangles by then.
  kx::Handle<GameObject> handle(quarry->gameObject());
  Step();
  quarry->ReceiveDamage(15.75f);
  Step(10);
  quarry->ReceiveDamage(15.75f);
  // 11.25 - 15.75 would be -4.5; hit points stop at 0.
  EXPECT_FLOAT_EQ(quarry->HitPoints(), 0);
  EXPECT_EQ(quarry->CURRENT_STATE, S::STATE_DEAD);
  EXPECT_TRUE(quarry->animator()->GetBool("isDead"));
  Step(10);
  ASSERT_TRUE(quarry->animator()->GetCurrentAnimatorStateInfo(0).IsName("Dead"));
  // Blows on the dead change nothing: no stagger, no second death.
  quarry->ReceiveDamage(15.75f);
  EXPECT_EQ(quarry->CURRENT_STATE, S::STATE_DEAD);
  Step(2);
  EXPECT_TRUE(quarry->animator()->GetCurrentAnimatorStateInfo(0).IsName("Dead"));
  EXPECT_FLOAT_EQ(quarry->HitPoints(), 0);
  // The death clip runs out in this time and removes the object, so quarry must not be used below.
  Simulate(1.5f);
  EXPECT_EQ(handle.Get(), nullptr);
  EXPECT_TRUE(Errors().empty());
}

// Nothing is called by hand here: the hunter starts about 8.5 m away and must notice, walk, strike
// through its clip's events and kill within 600 frames.
TEST_F(MeleeAI, AHunterWalksUpAndStrikesItsQuarryDownThroughItsAnimations) {
  Floor();
  BasicAIController* hunter = MakeHunter(
      {}, [](BasicAIController* h) { h->m_AttackRange = 1.5f; }, 0.0f, true);
  BasicAIController* quarry = MakeQuarry({3, 0, 8}, true);
  kx::Handle<GameObject> handle(quarry->gameObject());
  bool staggered = false;
  for (int f = 0; f < 600 && handle.Get(); ++f) {
    Step();
    // The Step above may have destroyed the quarry, so the handle is tested again before the
    // pointer is read.
    if (handle.Get() && quarry->CURRENT_STATE == S::STATE_DAME) staggered = true;
  }
  EXPECT_TRUE(staggered);
  EXPECT_EQ(handle.Get(), nullptr);
  EXPECT_LE(Flat(hunter->transform()->Position(), {3, 0, 8}), 1.5f);
  // The message is evaluated only when the check fails, so Errors()[0] is never read from an empty
  // list.
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

// The hunter starts facing +x with the player on +z, so it must turn as well as walk. It should
// stop between 1.5 and 2 m away, just inside its attack range. The player's controller logs each
// hit, so a silent log shows that no blow came.
TEST_F(MeleeAI, WithoutCanAttackItWalksUpAndStandsFacingWithoutStriking) {
  Floor();
  BasicAIController* hunter = MakeHunter(
      {},
      [](BasicAIController* h) {
        h->canAttack = false;
        h->m_AttackRange = 2;
      },
      90.0f, true);
  GameObject* player = MakeDummy({0, 0, 8});
  player->AddComponent<PlayerController>();
  Simulate(4);
  Vec3 to = player->transform()->Position() - hunter->transform()->Position();
  EXPECT_LE(to.Magnitude(), 2.0f);
  EXPECT_GT(to.Magnitude(), 1.5f);
  EXPECT_LT(Vec3::Angle(to, hunter->transform()->Forward()), 2.0f);
  EXPECT_FALSE(hunter->animator()->GetBool("isAttacking"));
  EXPECT_FALSE(Logged("PLAYER_CONTROLLER"));
}

// The points lie at least 30 m away, so no real contact happens in these few frames and each touch
// is fed in by hand.
TEST_F(MeleeAI, APatrolPointIsReachedByItsNameAndTag) {
  GameObject* a = MakePatrolPoint("A", {0, 0, 30});
  GameObject* b = MakePatrolPoint("B", {30, 0, 30});
  BasicAIController* walker = MakeCharacter("Walker", {}, "Untagged", [&](BasicAIController* w) {
    w->isPatrolling = true;
    w->patrolPoints = {a, b};
  });
  Step();
  ASSERT_EQ(walker->patrolTarget.Get(), a);
  EXPECT_TRUE(walker->animator()->GetBool("isWalking"));
  // Reports a collision with the object and returns whether the walker now counts its point as
  // reached.
  auto touch = [&](GameObject* other) {
    kx::Collision c;
    c.gameObject = other;
    walker->OnCollisionEnter(c);
    return walker->pointReached;
  };
  GameObject* namesake = Create("A");  // another object of the same name
  namesake->SetTag("PatrolPoint");
  GameObject* untagged = Create("A");
  // B has the right tag but the wrong name, and the next object the right name but no tag. Only
  // both together count, even on an object that is not the point itself.
  EXPECT_FALSE(touch(b));
  EXPECT_FALSE(touch(untagged));
  EXPECT_TRUE(touch(namesake));
  Step();  // this frame only chooses the next point
  EXPECT_EQ(walker->patrolCount, 1);
  // The index moved in the frame before; the target follows it in this one. Going back from B to A
  // therefore takes two frames as well.
  Step();
  EXPECT_EQ(walker->patrolTarget.Get(), b);
  EXPECT_TRUE(touch(b));
  Step(2);
  EXPECT_EQ(walker->patrolCount, 0);  // wraps to the first point
  EXPECT_EQ(walker->patrolTarget.Get(), a);
}

TEST_F(MeleeAI, APatrollerWalksItsRouteByTouchingThePoints) {
  Floor();
  GameObject* a = MakePatrolPoint("A", {0, 0, 5});
  GameObject* b = MakePatrolPoint("B", {5, 0, 5});
  BasicAIController* walker = MakeCharacter("Walker", {}, "Untagged", [&](BasicAIController* w) {
    w->isPatrolling = true;
    w->patrolPoints = {a, b};
  });
  std::vector<int> route;
  for (int f = 0; f < 900; ++f) {
    Step();
    // An index is recorded only when it changes, so 0, 1, 0, 1 means that A, B and A again were
    // reached.
    if (route.empty() || route.back() != walker->patrolCount) route.push_back(walker->patrolCount);
  }
  ASSERT_GE(route.size(), 4u);
  EXPECT_EQ(std::vector<int>(route.begin(), route.begin() + 4), (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(MeleeAI, RandomPatrolStaysOnTheRouteAndMayPickTheSamePointAgain) {
  std::vector<kx::Handle<GameObject>> points = {
      MakePatrolPoint("A", {0, 0, 30}), MakePatrolPoint("B", {30, 0, 30}), MakePatrolPoint("C", {30, 0, 0})};
  BasicAIController* walker = MakeCharacter("Walker", {}, "Untagged", [&](BasicAIController* w) {
    w->isPatrolling = true;
    w->patrolInOrder = false;
    w->patrolPoints = points;
  });
  Step();
  bool repeated = false;
  std::vector<int> seen(3, 0);
  // Each pass marks the point as reached instead of walking there, and one Step makes the next
  // choice. If the choices are even and independent, 40 of them miss some point with a chance of
  // about 3 * (2/3)^40, under one in a million.
  for (int i = 0; i < 40; ++i) {
    int before = walker->patrolCount;
    walker->pointReached = true;
    Step();
    // These two must stop the test on failure, because the value is used as an index into seen.
    ASSERT_GE(walker->patrolCount, 0);
    ASSERT_LT(walker->patrolCount, 3);
    ++seen[static_cast<size_t>(walker->patrolCount)];
    repeated = repeated || walker->patrolCount == before;
  }
  EXPECT_TRUE(repeated);
  for (int n : seen) EXPECT_GT(n, 0);
}

TEST_F(MeleeAI, PatrollingAnEmptyRouteStandsStillAndSaysWhoOnce) {
  BasicAIController* walker =
      MakeCharacter("Sentry 3", {1, 0, 1}, "Untagged", [](BasicAIController* w) { w->isPatrolling = true; });
  // Twenty frames with nowhere to go must give one error, not twenty, and it must hold both the
  // type and the object's name.
  Step(20);
  EXPECT_EQ(walker->transform()->Position(), (Vec3{1, 0, 1}));
  EXPECT_EQ(walker->CURRENT_STATE, S::STATE_PATROL);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("Orvane.AI.BasicAIController"), std::string::npos);
  EXPECT_NE(Errors()[0].find("Sentry 3"), std::string::npos);
}

TEST_F(MeleeAI, PatrolModeOverridesEveryStateEachFrame) {
  GameObject* a = MakePatrolPoint("A", {0, 0, 30});
  BasicAIController* walker = MakeCharacter("Walker", {}, "Untagged", [&](BasicAIController* w) {
    w->isPatrolling = true;
    w->patrolPoints = {a};
  });
  Step();
  // The blow sets the stagger state at once, but it lasts only until the next frame puts the
  // patroller back on patrol. With patrolling switched off, the following frame falls back to
  // idle.
  walker->ReceiveDamage(5);
  EXPECT_EQ(walker->CURRENT_STATE, S::STATE_DAME);
  Step();
  EXPECT_EQ(walker->CURRENT_STATE, S::STATE_PATROL);
  walker->isPatrolling = false;
  Step();
  EXPECT_EQ(walker->CURRENT_STATE, S::STATE_IDLE);
}

TEST_F(MeleeAI, APatrollerStrikesWhatItMeetsAndKeepsPatrolling) {
  Floor();
  GameObject* a = MakePatrolPoint("A", {0, 0, 30});
  BasicAIController* hunter = MakeHunter(
      {},
      [&](BasicAIController* h) {
        h->isPatrolling = true;
        h->patrolPoints = {a};
        h->m_AttackRange = 1.5f;
      },
      0.0f, true);
  // The quarry stands 2 m to the side of the straight line to A, farther than the 1.5 m attack
  // range.
  BasicAIController* quarry = MakeQuarry({2, 0, 6}, true);
  kx::Handle<GameObject> handle(quarry->gameObject());
  Simulate(8);
  EXPECT_EQ(handle.Get(), nullptr);
  EXPECT_EQ(hunter->CURRENT_STATE, S::STATE_PATROL);
}

// The look target is level with the head and straight to its right, so the full turn is 90 degrees
// and half intensity gives 45.
TEST_F(MeleeAI, TheHeadTurnsToItsLookTargetByItsIntensityWhenEnabled) {
  GameObject* look = Create("Look");
  look->transform()->SetPosition({5, 1.7f, 0});
  struct Case {
    bool enabled;
    float intensity, expectedDegrees;
  } cases[] = {{true, 1.0f, 90}, {true, 0.5f, 45}, {false, 1.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.enabled << " " << c.intensity);
    kx::Transform* head = nullptr;
    // The head is made inside the configure callback, so it exists before the controller wakes.
    // MakeCharacter runs the callback before it returns, so head is set by the time it is read.
    BasicAIController* ai = MakeCharacter("Looker", {}, "Untagged", [&](BasicAIController* a) {
      a->enableHeadLook = c.enabled;
      a->headLookIntensity = c.intensity;
      a->headLookTarget = look;
      GameObject* h = Create("Head");
      h->transform()->SetParent(a->transform(), false);
      h->transform()->SetLocalPosition({0, 1.7f, 0});
      head = h->transform();
    });
    Step();
    Vec3 f = head->Forward();
    EXPECT_NEAR(Vec3::Angle({f.x, 0, f.z}, Vec3::Forward()), c.expectedDegrees, 1.0f);
    world->DestroyImmediate(ai->gameObject());
  }
}

}  // namespace
}  // namespace Korvex::test
