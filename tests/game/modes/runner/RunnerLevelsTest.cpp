// The six runner levels as a player meets them: through their real content, keys and buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "game/modes/runner/RunnerControl.h"
#include "game/player/PlayerBehaviour.h"
#include "tests/game/modes/runner/RunnerFixture.h"

namespace Korvex::test {
namespace {

const std::string M = "Korvex.UI.Menu.";

class RunnerLevelsTest : public RunnerFixture {
 protected:
  // Looked up by path on every call, because Start loads a new scene and pointers into the
  // previous one must not be kept.
  GameControl* Control() { return Get<GameControl>("Runner Course/Game Control"); }
  RunnerControl* Runner() { return Get<RunnerControl>("Runner Course/Runner"); }
  void Key(kx::KeyCode k, bool down) {
    // Stamped for the coming frame, so it takes effect at the next Step. The key then stays down
    // until a matching release is fed.
    rt->Input().Feed(kx::InputEvent::Key(rt->Input().Frame() + 1, k, down));
  }
  // The obstacle nearest to the runner that has not yet passed it, or none.
  kx::Transform* Incoming() {
    kx::Transform* best = nullptr;
    for (Forward* f : rt->World().FindObjectsOfType<Forward>()) {
      float z = f->transform()->Position().z;
      // Obstacles travel towards larger z, so the nearest is the one with the largest z still
      // below 1. With obstacles at -20 and -8, the one at -8 is returned.
      if (z < 1.0f && (!best || z > best->Position().z)) best = f->transform();
    }
    return best;
  }
  // Keeps only the obstacle kind of that name.
  void OnlyObstacle(const std::string& name) {
    auto& list = Control()->obstacles;
    // Empty handles are dropped along with the other kinds. The ASSERT below leaves just this
    // helper, not the calling test, and it fails if the level lacks that kind.
    std::erase_if(list, [&](const kx::Handle<kx::GameObject>& h) { return !h || h->Name() != name; });
    ASSERT_EQ(list.size(), 1u) << name;
  }
  // Runs until the runner is hit, at most `seconds` of real time.
  bool RunUntilHit(float seconds) {
    // The flag is tested before each step, so no frame runs after the hit. The final return covers
    // a hit on the very last step.
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      if (GameControl::gameStopped) return true;
      Step();
    }
    return GameControl::gameStopped;
  }
};

TEST_F(RunnerLevelsTest, EachLevelLoadsCleanlyWithItsOwnPaceShowsWhatIsComingAndRestartsItself) {
  struct Case {
    const char* scene;
    bool duck;
    size_t kinds;
  };
  const Case cases[] = {{"Scene", false, 1},  {"Scene2", false, 2},      {"DayMedium", false, 2},
                        {"DayHard", true, 3}, {"NightMedium", false, 2}, {"NightHard", true, 3}};
  float rate[6] = {};
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Errors are collected per level, so the log is emptied before each load.
    kx::Log::Clear();
    Start(cases[i].scene);
    ASSERT_NE(Control(), nullptr) << cases[i].scene;
    ASSERT_NE(Runner(), nullptr) << cases[i].scene;
    // gtest builds the message only when the check fails, so Errors()[0] is not read from an empty
    // list.
    EXPECT_TRUE(Errors().empty()) << cases[i].scene << ": " << Errors()[0];
    EXPECT_EQ(Runner()->canDuck, cases[i].duck) << cases[i].scene;
    EXPECT_EQ(Control()->obstacles.size(), cases[i].kinds) << cases[i].scene;
    EXPECT_FALSE(Active("Runner Course/Canvas/Restart"));
    // The player sees the runner and what comes at it more than a second before it arrives.
    kx::Camera* cam = kx::Camera::Main();
    ASSERT_NE(cam, nullptr) << cases[i].scene;
    const kx::Vec3 runner = Runner()->transform()->Position();
    const kx::Vec3 toSpawn = (Control()->spawnPoint->transform()->Position() - runner).Normalized();
    // Two points are tested: the runner itself, and the spot an obstacle passes 1.2 seconds before
    // arrival. A point is on screen when its viewport x and y lie between 0 and 1 and z is
    // positive, meaning in front of the camera.
    for (float ahead : {0.0f, 1.2f * Forward::kSpeed}) {
      const kx::Vec3 v = cam->WorldToViewportPoint(runner + toSpawn * ahead);
      EXPECT_TRUE(v.z > 0 && v.x > 0 && v.x < 1 && v.y > 0 && v.y < 1)
          << cases[i].scene << ": " << ahead << " ahead is off screen at " << v.x << ", " << v.y;
    }
    rate[i] = Control()->spawnRate;
    // Ends the run directly, without waiting for a collision, so that the Restart button can be
    // clicked.
    Control()->DinoHit();
    ClickAt(640, 480);  // Restart plays the same level again
    Step();
    EXPECT_EQ(kx::SceneManager::GetActiveScene().name, cases[i].scene);
    EXPECT_EQ(kx::Time::TimeScale(), 1.0f) << cases[i].scene;
  }
  // spawnRate works as a waiting time, so smaller means faster. The indices follow the table
  // above: 2 and 3 are the day levels, 4 and 5 the night ones.
  EXPECT_LT(rate[3], rate[2]);  // day: hard spawns faster than medium
  EXPECT_LT(rate[5], rate[4]);  // night likewise
}

TEST_F(RunnerLevelsTest, StandingStillTheRunnerIsHitTheGameStopsAndTheBestIsStored) {
  Start("DayMedium");
  ASSERT_TRUE(RunUntilHit(8.0f));
  const int score = Control()->yourScore;
  EXPECT_GT(score, 0);
  EXPECT_EQ(kx::Time::TimeScale(), 0.0f);
  EXPECT_TRUE(Active("Runner Course/Canvas/Restart"));
  EXPECT_TRUE(Active("Runner Course/Canvas/Leave/Menu"));
  // The fixture starts with fresh settings, so the first score above zero is also the best one.
  EXPECT_EQ(kx::Prefs::GetInt("highScore"), score);

  ClickAt(640, 480);  // Restart
  Step();
  EXPECT_EQ(kx::SceneManager::GetActiveScene().name, "DayMedium");
  EXPECT_FALSE(GameControl::gameStopped);
  EXPECT_EQ(kx::Time::TimeScale(), 1.0f);
  EXPECT_FALSE(Active("Runner Course/Canvas/Restart"));
  // The label is read one frame after the reload checks, which gives the new scene time to write
  // the stored score into it.
  Step();
  auto* best = Get<kx::Text>("Runner Course/Canvas/High Score");
  EXPECT_EQ(best->text, "High Score: " + std::to_string(score));
}

TEST_F(RunnerLevelsTest, AJumpInTimeClearsALowObstacle) {
  Start("Scene");
  OnlyObstacle("Crate");
  int cleared = 0;
  kx::Transform* last = nullptr;
  for (int i = 0; i < 60 * 8 && !GameControl::gameStopped; ++i) {
    kx::Transform* next = Incoming();
    // Jumps once per obstacle, when it comes within 8 units: `last` stops a second press for the
    // same one. The Step between press and release lets the game see the key down for a frame.
    if (next && next != last && next->Position().z > -8.0f) {
      last = next;
      ++cleared;
      Key(kx::KeyCode::Space, true);
      Step();
      Key(kx::KeyCode::Space, false);
    }
    Step();
  }
  EXPECT_FALSE(GameControl::gameStopped);
  // Guards against a run in which nothing came along to be jumped over.
  EXPECT_GE(cleared, 3);
}

TEST_F(RunnerLevelsTest, KeysPadAndTouchJumpAndALowFingerOrPadDownDucks) {
  using E = kx::InputEvent;
  using K = kx::InputEventKind;
  struct Case {
    const char* how;
    E press, release;
    bool jumps, ducks;
  };
  // Events are built with frame 0 and stamped just before use. For touch, the height decides: a
  // finger at y 500 jumps and one at y 100 ducks.
  const Case cases[] = {
      {"space", E::Key(0, kx::KeyCode::Space, true), E::Key(0, kx::KeyCode::Space, false), true, false},
      {"up", E::Key(0, kx::KeyCode::UpArrow, true), E::Key(0, kx::KeyCode::UpArrow, false), true, false},
      {"W", E::Key(0, kx::KeyCode::W, true), E::Key(0, kx::KeyCode::W, false), true, false},
      {"pad A", E::Pad(0, kx::PadButton::A, true), E::Pad(0, kx::PadButton::A, false), true, false},
      {"tap", E::TouchEvent(0, K::TouchBegan, 0, {640, 500}), E::TouchEvent(0, K::TouchEnded, 0, {640, 500}),
       true, false},
      {"down", E::Key(0, kx::KeyCode::DownArrow, true), E::Key(0, kx::KeyCode::DownArrow, false), false,
       true},
      {"pad B", E::Pad(0, kx::PadButton::B, true), E::Pad(0, kx::PadButton::B, false), false, true},
      {"stick down", E::PadMove(0, kx::PadAxis::LeftY, -0.9f), E::PadMove(0, kx::PadAxis::LeftY, 0.0f), false,
       true},
      {"low finger", E::TouchEvent(0, K::TouchBegan, 0, {640, 100}),
       E::TouchEvent(0, K::TouchEnded, 0, {640, 100}), false, true},
  };
  // Needs a level whose runner can duck; on the medium levels canDuck is false.
  Start("DayHard");
  Control()->nextSpawn = 1e9f;  // nothing comes at the runner
  for (const Case& c : cases) {
    E press = c.press, release = c.release;
    press.frame = rt->Input().Frame() + 1;
    rt->Input().Feed(press);
    Step(4);
    EXPECT_EQ(!Runner()->IsGrounded(), c.jumps) << c.how;
    EXPECT_EQ(Runner()->IsDucking(), c.ducks) << c.how;
    release.frame = rt->Input().Frame() + 1;
    rt->Input().Feed(release);
    // Waits at most 90 frames for a landing and ends at once if the runner never left the ground.
    // The next case needs a runner that stands, so failing to land stops the test.
    for (int i = 0; i < 90 && !Runner()->IsGrounded(); ++i) Step();
    Step(2);
    ASSERT_TRUE(Runner()->IsGrounded()) << c.how;
    EXPECT_FALSE(Runner()->IsDucking()) << c.how;
  }
}

TEST_F(RunnerLevelsTest, ADuckHeldInTheAirWaitsForTheGroundAndAJumpWhileDuckedIsRefused) {
  Start("NightHard");
  Control()->nextSpawn = 1e9f;
  Key(kx::KeyCode::Space, true);
  Step(3);
  Key(kx::KeyCode::Space, false);
  // Duck goes down in the same frame in which jump is released, while the runner is still rising
  // or falling.
  Key(kx::KeyCode::DownArrow, true);
  Step(3);
  ASSERT_FALSE(Runner()->IsGrounded());
  EXPECT_FALSE(Runner()->IsDucking());  // no squashing in mid-air
  for (int i = 0; i < 90 && !Runner()->IsGrounded(); ++i) Step();
  // Landing is noticed first, and the held duck is checked a frame later.
  Step();
  EXPECT_TRUE(Runner()->IsDucking());
  Key(kx::KeyCode::Space, true);
  Step(3);
  Key(kx::KeyCode::Space, false);
  EXPECT_TRUE(Runner()->IsGrounded());
  Key(kx::KeyCode::DownArrow, false);
  Step(2);
  EXPECT_FALSE(Runner()->IsDucking());
  // Still on the ground after standing up: the refused jump was dropped, not saved for later.
  EXPECT_TRUE(Runner()->IsGrounded());
}

TEST_F(RunnerLevelsTest, OnTheHardLevelsOnlyDuckingGetsUnderTheHighBar) {
  for (bool duck : {true, false}) {
    // The flag gameStopped is static. If it were still set from an earlier run, RunUntilHit would
    // return true without playing a frame.
    GameControl::ResetForTests();
    Start("NightHard");
    OnlyObstacle("Bar");
    // The key is held for the whole run, since a release is fed only after the result is known.
    // The second pass presses nothing and must be hit by the same kind of bar.
    if (duck) Key(kx::KeyCode::DownArrow, true);
    const bool hit = RunUntilHit(7.0f);
    EXPECT_EQ(hit, !duck) << "ducking: " << duck;
    if (duck) {
      EXPECT_TRUE(Runner()->IsDucking());
      Key(kx::KeyCode::DownArrow, false);
    }
  }
}

TEST_F(RunnerLevelsTest, LeavingAfterAHitLetsTheShooterMenuStillStartALevel) {
  Start("NightMedium");
  ASSERT_TRUE(RunUntilHit(8.0f));
  ClickAt(480, 570);  // Menu
  ASSERT_TRUE(RunUntilScene("Menu", 5));
  // A hit sets the time scale to 0. Leaving has to restore it, or the next scene would start
  // frozen.
  EXPECT_EQ(kx::Time::TimeScale(), 1.0f);

  Start("NightMedium");
  ASSERT_TRUE(RunUntilHit(8.0f));
  // Called directly with the scene name, because the on-screen button used above leads to "Menu"
  // and not to the shooter's menu.
  Control()->changemenuscene("ShooterMenu");
  ASSERT_TRUE(RunUntilScene("ShooterMenu", 5));
  Press("Canvas/Menu", M + "Menu", "OnPlay");
  Step();
  Press("Canvas/WeaponChoose", M + "WeaponChoose", "OnPlay");
  Step();
  Press("Canvas/LocationChoose", M + "LocationChoose", "OnPlay");
  ASSERT_TRUE(RunUntilScene("ShooterTown", 300));
  Step(30);
  // A player instance after 30 frames shows that the town really came up after the runner level,
  // and not just that its scene name became active.
  ASSERT_NE(PlayerBehaviour::GetInstance(), nullptr);
}

}  // namespace
}  // namespace Korvex::test
