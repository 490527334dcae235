// The runner's rules: game-time spawns, real-time points and speed-ups, the stop and the best score.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "tests/game/modes/runner/RunnerFixture.h"

namespace Korvex::test {
namespace {

using RunnerRulesTest = RunnerFixture;

TEST_F(RunnerRulesTest, TheFirstObstacleComesAfterTwoSecondsOfGameTimeAndEveryTwoAfterThat) {
  MakeControl();
  Step();
  const float start = kx::Time::GameTime();
  while (kx::Time::GameTime() < start + 1.95f) Step();
  EXPECT_EQ(Spawned(), 0);
  while (kx::Time::GameTime() < start + 2.05f) Step();
  EXPECT_EQ(Spawned(), 1);
  while (kx::Time::GameTime() < start + 4.05f) Step();
  EXPECT_EQ(Spawned(), 2);  // the first has not yet lived its three seconds
}

// The gain is added, not multiplied: 4.9 s still gives 1.0, 5.1 s gives 1.2 and 10.1 s gives 1.4,
// where compounding would give 1.44.
TEST_F(RunnerRulesTest, EachFiveRealSecondsSpeedTheGameUpByAFifth) {
  MakeControl();
  Step();
  RunReal(4.9f);
  EXPECT_FLOAT_EQ(kx::Time::TimeScale(), 1.0f);
  RunReal(0.2f);
  EXPECT_NEAR(kx::Time::TimeScale(), 1.2f, 1e-4f);
  RunReal(5.0f);
  EXPECT_NEAR(kx::Time::TimeScale(), 1.4f, 1e-4f);
}

TEST_F(RunnerRulesTest, PointsFollowRealTimeWhateverTheSpeed) {
  GameControl* gc = MakeControl();
  // Pushes the next speed-up far beyond this run, so the scale of 1.6 set below stays in force.
  gc->timeToBoost = 1000.0f;
  Step();
  kx::Time::SetTimeScale(1.6f);
  std::vector<float> at;  // real time of each point
  int last = gc->yourScore;
  // Six real seconds at 1.6 are 9.6 game seconds. Points tied to game time would come 0.625 s
  // apart and fail the check on the gaps.
  for (int i = 0; i < 60 * 6; ++i) {
    Step();
    if (gc->yourScore != last) at.push_back(kx::Time::UnscaledTime());
    last = gc->yourScore;
  }
  ASSERT_GE(at.size(), 5u);
  // A point can be seen only at a frame's end, so a gap may be off by one frame.
  for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], 1.0f, kFrame + 1e-4f);
  EXPECT_EQ(gc->yourScoreText->text, "Your Score: " + std::to_string(gc->yourScore));
}

TEST_F(RunnerRulesTest, SpawnsComeMoreOftenPerRealSecondAfterASpeedUp) {
  GameControl* gc = MakeControl();
  gc->spawnRate = 0.5f;
  gc->timeToBoost = 1000.0f;
  Step();
  kx::Time::SetTimeScale(2.0f);
  std::vector<float> game, real;  // when each obstacle came
  int last = Spawned();
  // Two real seconds at double speed are four game seconds, room for about eight spawns half a
  // game second apart.
  for (int i = 0; i < 60 * 2; ++i) {
    Step();
    if (Spawned() > last) {
      game.push_back(kx::Time::GameTime());
      real.push_back(kx::Time::UnscaledTime());
    }
    // Read again each frame, so if the count falls when an obstacle expires, the next rise is
    // still noticed.
    last = Spawned();
  }
  ASSERT_GE(game.size(), 7u);  // four a real second at double speed, not two
  for (size_t i = 1; i < game.size(); ++i) {
    // One real frame at scale 2 advances the game clock by two frames' worth, hence the doubled
    // tolerance here and the single one for real time.
    EXPECT_NEAR(game[i] - game[i - 1], 0.5f, 2 * kFrame + 1e-4f);
    EXPECT_NEAR(real[i] - real[i - 1], 0.25f, kFrame + 1e-4f);
  }
}

TEST_F(RunnerRulesTest, AHitStopsTimeScoreAndSpeedUpsAndShowsTheButtons) {
  GameControl* gc = MakeControl();
  Step();
  EXPECT_FALSE(restart->activeSelf());
  EXPECT_FALSE(quit->activeSelf());
  RunReal(2.5f);
  ASSERT_EQ(Spawned(), 1);
  kx::Transform* moving = nullptr;
  for (Forward* f : rt->World().FindObjectsOfType<Forward>()) moving = f->transform();
  gc->DinoHit();
  // Taken after the hit, so a point added later would show as a difference.
  const int score = gc->yourScore;
  const kx::Vec3 at = moving->Position();
  // Eleven real seconds would otherwise bring two speed-ups, several points and more obstacles.
  RunReal(11.0f);
  EXPECT_TRUE(GameControl::gameStopped);
  EXPECT_EQ(kx::Time::TimeScale(), 0.0f);
  EXPECT_EQ(gc->yourScore, score);
  EXPECT_EQ(Spawned(), 1);
  EXPECT_EQ(moving->Position().z, at.z);
  EXPECT_TRUE(restart->activeSelf());
  EXPECT_TRUE(quit->activeSelf());
}

TEST_F(RunnerRulesTest, TheBestScoreIsStoredOnlyWhenBeaten) {
  struct Case {
    int stored, scored, expected;
  };
  for (Case c : {Case{5, 3, 5}, Case{2, 3, 3}, Case{3, 3, 3}}) {
    // Must be stored before the control starts, because the label shows the best score found then.
    kx::Prefs::SetInt("highScore", c.stored);
    GameControl* gc = MakeControl();
    Step();
    gc->yourScore = c.scored;
    gc->DinoHit();
    EXPECT_EQ(kx::Prefs::GetInt("highScore"), c.expected) << c.stored << " vs " << c.scored;
    Step();
    // The label keeps what the level started with until it is played again.
    EXPECT_EQ(gc->highScoreText->text, "High Score: " + std::to_string(c.stored));
    // The old rule set has to go before the next round, since a second one in the level removes
    // itself. DinoHit also left the time scale at zero, which would freeze that round.
    rt->World().DestroyImmediate(gc->gameObject());
    GameControl::ResetForTests();
    kx::Time::SetTimeScale(1.0f);
  }
}

TEST_F(RunnerRulesTest, WithoutObstaclesTheRulesRunButNothingSpawnsAndTheLogSaysWhy) {
  GameControl* gc = MakeControl();
  gc->obstacles.clear();
  Step();
  RunReal(5.0f);
  EXPECT_EQ(Spawned(), 0);
  EXPECT_GT(gc->yourScore, 3);
  EXPECT_TRUE(Logged("GameControl: no obstacles to spawn"));
}

TEST_F(RunnerRulesTest, ASecondRuleSetInTheLevelRemovesItself) {
  GameControl* first = MakeControl();
  Step();
  GameControl* second = MakeControl();
  // The handle turns empty once the object is destroyed, whereas the raw pointer could not be
  // tested then.
  kx::Handle<kx::GameObject> secondObject(second->gameObject());
  Step(2);
  EXPECT_EQ(GameControl::instance.Get(), first);
  EXPECT_FALSE(secondObject);
}

TEST_F(RunnerRulesTest, QuitGameStopsTheApplicationAndSaysSo) {
  GameControl* gc = MakeControl();
  Step();
  gc->QuitGame();
  EXPECT_TRUE(rt->World().QuitRequested());
  EXPECT_TRUE(Logged("Game is exiting"));
}

}  // namespace
}  // namespace Korvex::test
