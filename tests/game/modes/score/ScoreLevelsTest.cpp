// The nine score scenes through their real content: each loads cleanly with its manager, gun and
// game-over screen, and each scores the way it is laid out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/firstperson/FirstPersonWalker.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Advertisement.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Controls.h"
#include "game/modes/score/GameOverScreens.h"
#include "game/modes/score/Guns.h"
#include "game/modes/score/LevelProps.h"
#include "game/modes/score/ScoreTriggers.h"
#include "game/modes/score/Shootables.h"
#include "tests/game/modes/score/ScoreFixture.h"

namespace Korvex::test {
namespace {

// Drives the score scenes through their own content: a test starts a scene, lets it settle, turns
// the walker, shoots or walks, and reads the result from the scene's manager. Input is fed as
// events stamped for the next frame, so it takes effect only when the world is stepped. Shoot aims
// by itself, but Walk goes where the walker already faces, so AimAt has to come first. These
// helpers step frames, during which targets may move. Walkers and managers belong to the loaded
// scene and must be looked up again after a scene change.
class ScoreLevelsTest : public ScoreFixture {
 protected:
  kx::FirstPersonWalker* Walker() { return W().FindObjectOfType<kx::FirstPersonWalker>(); }
  // Turns the walker's view onto `point` through its touch look input, one frame.
  void AimAt(kx::Vec3 point) {
    kx::FirstPersonWalker* w = Walker();
    kx::Transform* head = w->cameraTransform.Get();
    const kx::Vec3 d = point - head->Position();
    // Yaw is measured from +z towards +x: a point straight along +z gives 0 and one along +x gives
    // 90. Pitch is negated because looking up is negative, so a point one up and one ahead gives
    // -45.
    const float yaw = std::atan2(d.x, d.z) * kx::Mathf::Rad2Deg;
    const float pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kx::Mathf::Rad2Deg;
    // Folds the difference into the half turn either way, so the view takes the short way round.
    // From -170 to 170 the raw difference is 340; 340 + 540 = 880, which leaves 160, and minus 180
    // gives -20. The 540 also keeps the dividend positive, as fmod keeps its sign.
    float dy = std::fmod(yaw - w->Yaw() + 540.0f, 360.0f) - 180.0f;
    // Dividing by the look rate makes one step cover the whole turn. The vertical part is negated
    // because positive look input lowers the pitch.
    w->lookInput = {dy / w->touchLookRate, -(pitch - w->Pitch()) / w->touchLookRate};
    Step();
    // Left set, the input would go on turning the view in the next step.
    w->lookInput = {};
  }
  void Shoot(kx::Vec3 at, int frames = 1) {
    AimAt(at);
    Fire(true);
    // Fire(true) has already stepped one frame, so the button is down for `frames` frames in all;
    // the default of one adds no step here.
    Step(frames - 1);
    Fire(false);
  }
  // Holds W for `frames` frames: the walker walks where it faces.
  void Walk(int frames) {
    rt->Input().Feed(kx::InputEvent::Key(rt->Input().Frame() + 1, kx::KeyCode::W, true));
    Step(frames);
    rt->Input().Feed(kx::InputEvent::Key(rt->Input().Frame() + 1, kx::KeyCode::W, false));
    Step();
  }
  // Clicks a button of the content the way the pointer does.
  void Click(const std::string& path) {
    auto* b = Get<kx::Button>(path);
    // ASSERT_NE returns from this helper alone, so the calling test carries on after a missing
    // button.
    ASSERT_NE(b, nullptr) << path;
    b->onClick.Invoke();
    Step();
  }
  template <class M>
  M* Manager() {
    M* m = W().FindObjectOfType<M>();
    // ASSERT_NE cannot be used in a function that returns a value, so a missing manager is
    // reported and null is still handed back.
    EXPECT_NE(m, nullptr);
    return m;
  }
};

TEST_F(ScoreLevelsTest, EveryScoreSceneLoadsCleanlyWithItsPieces) {
  struct Case {
    const char* scene;
    const char* manager;  // empty for the winner screens
    const char* gun;
  };
  const Case cases[] = {
      {"Gameplay", "HighScoreManager", "RayCastShootComplete"},
      {"Gameplay2", "G2HighScoreManager", "FirstPersonGun"},
      {"OPW", "OPWHighScoreManager", "FirstPersonGun"},
      {"OPW2", "OPW2HighScoreManager", "FirstPersonGun"},
      {"GAMEP", "ToonCityHighScoreManager", "FirstPersonGun"},
      {"DESERT", "DDHSM", "FirstPersonGun"},
      {"WHITE", "WhiteCityHighScoreManager", "DroneGun"},
      {"GameplayWinner", "", ""},
      {"OPWWin", "", ""},
  };
  for (const Case& c : cases) {
    // The log is emptied before each load, so an error found below belongs to this scene.
    kx::Log::Clear();
    Start(c.scene);
    Step(3);
    // The streamed message is evaluated only on failure, when the list has at least one entry to
    // index.
    EXPECT_TRUE(Errors().empty()) << c.scene << ": " << Errors()[0];
    // An empty name marks a winner screen, which has no manager, gun or walker to check, so the
    // rest of the loop is skipped.
    if (!*c.manager) {
      EXPECT_NE(W().FindObjectOfType<GameplayGameOver>(), nullptr) << c.scene;
      continue;
    }
    // Searching by the base class finds whichever manager the scene holds; its type name is then
    // compared with the table.
    auto* m = W().FindObjectOfType<HighScoreManagerBase>();
    ASSERT_NE(m, nullptr) << c.scene;
    EXPECT_EQ(m->TypeName(), c.manager);
    EXPECT_TRUE(m->scoreText && m->bestText) << c.scene;
    EXPECT_NE(Walker(), nullptr) << c.scene;
    kx::GameObject* player = W().Find("Player");
    ASSERT_NE(player, nullptr);
    bool hasGun = false;
    for (auto& comp : player->Components()) hasGun |= comp->TypeName() == c.gun;
    EXPECT_TRUE(hasGun) << c.scene << " has no " << c.gun;
    EXPECT_NE(W().FindObjectOfType<BGSoundScript>(), nullptr) << c.scene;
    EXPECT_FALSE(Active("Game Over")) << c.scene;
    EXPECT_TRUE(Active("Score Hud/Play Canvas")) << c.scene;
    EXPECT_FALSE(Active("Score Hud/Pause Canvas")) << c.scene;
    EXPECT_TRUE(Walker()->Grounded()) << c.scene << ": the player starts on the ground";
  }
}

TEST_F(ScoreLevelsTest, TheGasTankYardScoresTanksShotThreeTimesAndItsGateLeadsOn) {
  Start("Gameplay");
  Step(10);
  auto* m = Manager<HighScoreManager>();
  kx::Transform* near = W().Find("Targets")->transform()->Find("Target 13");  // in the open
  ASSERT_NE(near, nullptr);
  auto* tank = near->gameObject()->GetComponent<ShootableBox>();
  ASSERT_NE(tank, nullptr);
  // Copied now because the tank is destroyed by the third shot and its name could not be read from
  // it afterwards.
  std::string name = tank->gameObject()->Name();
  const kx::Vec3 at = tank->transform()->Position() + kx::Vec3{0, 0.7f, 0};
  for (int i = 0; i < 3; ++i) {
    Shoot(at);
    // Sixteen frames are about 0.267 s, so the gun is ready again before the next shot.
    Step(16);  // past the quarter second
  }
  EXPECT_EQ(m->score, 1);
  EXPECT_EQ(m->scoreText->text, "    Score: 1");
  EXPECT_EQ(W().Find("Targets")->transform()->Find(name), nullptr);
  // Back on the menu and in again: the best stays.
  ASSERT_TRUE(rt->Scenes().LoadSceneNow("Menu"));
  Start("Gameplay");
  // The manager from before the reload is gone, so it is fetched afresh. The stored best survives
  // while the running score starts at zero.
  EXPECT_EQ(Manager<HighScoreManager>()->bestText->text, "1");
  EXPECT_EQ(Manager<HighScoreManager>()->scoreText->text, "    Score: 0");
  // Walking into the gate.
  kx::GameObject* gate = W().Find("Gateway");
  // Puts the player 1.5 units to the side of the gate on x, so one second of walking towards it
  // carries them into the trigger.
  Walker()->transform()->SetPosition(gate->transform()->Position() + kx::Vec3{-1.5f, 0.05f, 0});
  AimAt(gate->transform()->Position() + kx::Vec3{0, 1.6f, 0});
  Walk(60);
  EXPECT_TRUE(RunUntilScene("Gameplay2", 5));
}

TEST_F(ScoreLevelsTest, DrumsKnockedIntoTheTrenchScoreAndSeventyWin) {
  Start("Gameplay2");
  Step(30);
  auto* m = Manager<G2HighScoreManager>();
  kx::GameObject* drums = W().Find("Drums");
  kx::Transform* first = drums->transform()->Find("Drum 40");  // straight ahead
  Shoot(first->Position() + kx::Vec3{0, 0.4f, 0});
  Step(90);
  EXPECT_GE(m->score, 1) << "the pushed drum fell into the trench";
  // The rest by hand: seventy points ask for the win once, later points no more.
  m->score = 68;
  // From 68 the second call reaches 70 and asks for the win; the third and fourth must not show
  // another advertisement.
  for (int i = 0; i < 4; ++i) m->IncreaseScore();
  EXPECT_EQ(kx::Advertisement::ShowCount(), 1);
  EXPECT_TRUE(RunUntilScene("GameplayWinner", 5));
}

TEST_F(ScoreLevelsTest, AnOpenWorldCrateKnockedOffItsStandScoresAndTheCountdownEndsTheGame) {
  Start("OPW");
  Step(30);
  auto* m = Manager<OPWHighScoreManager>();
  kx::Transform* crate = W().Find("Stands")->transform()->GetChild(0)->Find("Crate 1");
  ASSERT_NE(crate, nullptr);
  Shoot(crate->Position());
  Step(120);
  EXPECT_GE(m->score, 1);
  auto* timer = W().FindObjectOfType<OPWCountdownTimer>();
  ASSERT_NE(timer, nullptr);
  // A tenth of a second is six frames, so the twelve stepped next run past zero without waiting
  // out the full countdown.
  timer->timeLeft = 0.1f;
  Step(12);
  EXPECT_TRUE(Active("Game Over"));
  EXPECT_FALSE(Active("Countdown"));
  EXPECT_FALSE(Active("Player"));
  EXPECT_FALSE(Active("Score Hud/Play Canvas/Mobile Input"));
  Click("Game Over/Buttons/Next Level");
  EXPECT_TRUE(RunUntilScene("OPW2", 300));
}

TEST_F(ScoreLevelsTest, ThirtyFiveCratesShotOffTheStandsWinTheSecondOpenWorld) {
  Start("OPW2");
  Step(30);
  auto* m = Manager<OPW2HighScoreManager>();
  // Handles, because a crate may be destroyed while the loop is still running, or go with its
  // scene; an empty one is skipped.
  std::vector<kx::Handle<kx::Transform>> crates;
  for (kx::Transform* stand : W().Find("Stands")->transform()->Children())
    for (kx::Transform* c : stand->Children())
      if (c->gameObject()->Name().rfind("Crate", 0) == 0) crates.emplace_back(c);
  ASSERT_GE(crates.size(), 35u);
  for (auto& c : crates) {
    if (kx::Transform* t = c.Get()) Shoot(t->Position(), 10);  // past the fire rate
    // Once the win scene is active the stands are gone, so there is nothing left to shoot.
    if (kx::SceneManager::GetActiveScene().name == "OPWWin") break;
  }
  Step(120);
  EXPECT_TRUE(RunUntilScene("OPWWin", 60)) << "scored " << (m ? m->score : -1);
  EXPECT_EQ(kx::Advertisement::ShowCount(), 1);
}

TEST_F(ScoreLevelsTest, ToonCityStarsScoreWhenThePlayerWalksIntoThem) {
  Start("GAMEP");
  auto* m = Manager<ToonCityHighScoreManager>();
  kx::Transform* star = W().Find("Stars")->transform()->GetChild(0);
  // Three units short of the star along z and a little below its centre, so the walk goes straight
  // through it.
  Walker()->transform()->SetPosition(star->Position() + kx::Vec3{0, -1.15f, -3});
  AimAt(star->Position());
  Walk(60);
  EXPECT_EQ(m->score, 1);
  EXPECT_EQ(m->scoreText->text, "  Score: 1");
}

TEST_F(ScoreLevelsTest, ADesertCrateKnockedIntoItsUrnExplodesTheUrnForAPoint) {
  Start("DESERT");
  Step(30);
  auto* m = Manager<DDHSM>();
  kx::Transform* ledge = W().Find("Ledges")->transform()->GetChild(0);
  Shoot(ledge->Find("Crate")->Position());
  Step(90);
  EXPECT_EQ(m->score, 1);
  EXPECT_EQ(m->scoreText->text, "    Score : 1");
  EXPECT_EQ(ledge->Find("Urn"), nullptr);
}

TEST_F(ScoreLevelsTest, AWhiteCityDroneShotOnceFallsForAPoint) {
  Start("WHITE");
  Step(5);
  auto* m = Manager<WhiteCityHighScoreManager>();
  auto* drone = W().FindObjectOfType<ShootableDrone>();
  ASSERT_NE(drone, nullptr);
  kx::Handle<ShootableDrone> h = drone;
  AimAt(drone->transform()->Position());
  AimAt(drone->transform()->Position());  // it moves: aim again just before the press
  Fire(true);
  Fire(false);
  // The point is counted by the time the button is released; the drone gets one more frame to
  // disappear.
  EXPECT_EQ(m->score, 1);
  Step();
  EXPECT_FALSE(h);
}

TEST_F(ScoreLevelsTest, PausingStopsTimeAndTheGameAndResumingGoesOn) {
  Start("WHITE");
  auto* timer = W().FindObjectOfType<CountdownTimer>();
  Key(kx::KeyCode::Escape);
  Step(2);
  EXPECT_TRUE(Active("Score Hud/Pause Canvas"));
  EXPECT_EQ(kx::Time::TimeScale(), 0.0f);
  // Read once the pause has taken hold, so any drop over the next thirty frames would mean the
  // timer still runs.
  const float left = timer->timeLeft;
  Step(30);
  EXPECT_FLOAT_EQ(timer->timeLeft, left);
  Click("Score Hud/Pause Canvas/Resume");
  Step(3);
  EXPECT_FALSE(Active("Score Hud/Pause Canvas"));
  EXPECT_TRUE(Active("Score Hud/Play Canvas"));
  Step(10);
  EXPECT_LT(timer->timeLeft, left);
  Key(kx::KeyCode::Escape);
  Step(2);
  Click("Score Hud/Pause Canvas/Menu");
  EXPECT_TRUE(RunUntilScene("Menu", 5));
  // Leaving from the pause screen must set the scale back to one, or the next scene would start
  // frozen.
  EXPECT_EQ(kx::Time::TimeScale(), 1.0f);
}

// The relative luminance of a colour laid over white at its own opacity: the brightest backdrop a
// touch button of the score levels sits on (the white city, the desert sand at noon).
float TouchPlateLuminanceOverWhite(kx::Color c) {
  auto channel = [&](float v) {
    // Blends the channel over white: a black plate at half opacity gives 0 * 0.5 + 0.5 = 0.5.
    float over = v * c.a + (1.0f - c.a);
    // Undoes the sRGB curve, which is linear near black and a power above it, because luminance
    // weights apply to linear light. A blended 0.5 becomes about 0.214.
    return over <= 0.04045f ? over / 12.92f : std::pow((over + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}

TEST_F(ScoreLevelsTest, TheTouchButtonLabelsStandOutAgainstAWhiteBackdrop) {
  Start("WHITE");
  kx::GameObject* panel = Object("Score Hud/Play Canvas/Mobile Input");
  ASSERT_NE(panel, nullptr);
  int labelled = 0;
  for (kx::Transform* button : panel->transform()->Children()) {
    kx::Transform* label = button->Find("Label");
    kx::Image* plate = button->gameObject()->GetComponent<kx::Image>();
    kx::Text* text = label ? label->gameObject()->GetComponent<kx::Text>() : nullptr;
    if (!plate || !text) continue;
    ++labelled;
    float a = TouchPlateLuminanceOverWhite(plate->color);
    // The label's colour is measured at full opacity, so no white is mixed into it.
    float b = TouchPlateLuminanceOverWhite({text->color.r, text->color.g, text->color.b, 1.0f});
    // The usual contrast ratio, with the brighter value on top: it runs from 1 for equal luminance
    // to 1.05 / 0.05 = 21 for black on white.
    float ratio = (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
    EXPECT_GE(ratio, 3.0f) << button->gameObject()->Name() << ": \"" << text->text << "\" on its plate";
  }
  // Buttons without a plate or a label are skipped above, so this count keeps the test from
  // passing with nothing measured.
  EXPECT_EQ(labelled, 2) << "the jump and fire buttons";
}

}  // namespace
}  // namespace Korvex::test
