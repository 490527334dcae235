// Scores, best scores, wins, hit triggers, countdowns, pause swaps, music and the game-over buttons.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/content/SceneManager.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Controls.h"
#include "game/modes/score/GameOverScreens.h"
#include "game/modes/score/LevelProps.h"
#include "game/modes/score/ScoreTriggers.h"
#include "tests/game/modes/score/ScoreFixture.h"

namespace Korvex::test {
namespace {

using ScoreRulesTest = ScoreFixture;

// Turns a type name from a table into the matching MakeManager call, since the template needs its
// type at compile time. An unlisted name falls through to G2HighScoreManager, so the caller
// compares TypeName with the name it asked for.
class ManagerTable : public ScoreRulesTest {
 public:
  HighScoreManagerBase* Make(const char* type) {
    const std::string t = type;
    if (t == "HighScoreManager") return MakeManager<HighScoreManager>();
    if (t == "ToonCityHighScoreManager") return MakeManager<ToonCityHighScoreManager>();
    if (t == "WhiteCityHighScoreManager") return MakeManager<WhiteCityHighScoreManager>();
    if (t == "DDHSM") return MakeManager<DDHSM>();
    if (t == "OPWHighScoreManager") return MakeManager<OPWHighScoreManager>();
    if (t == "OPW2HighScoreManager") return MakeManager<OPW2HighScoreManager>();
    return MakeManager<G2HighScoreManager>();
  }
};

TEST_F(ManagerTable, EachManagerShowsItsOwnPrefixAndKeepsItsBestUnderItsOwnKey) {
  struct Case {
    const char* type;
    const char* prefix;
    const char* key;
  };
  // The keys differ only in colons and trailing spaces, and those characters count. The first two
  // rows share one key on purpose of the check below: each case starts from an emptied store, so
  // they do not disturb each other.
  const Case cases[] = {
      {"HighScoreManager", "    Score: ", "High Score"},
      {"ToonCityHighScoreManager", "  Score: ", "High Score"},
      {"WhiteCityHighScoreManager", "    Score: ", "High Score:  "},
      {"DDHSM", "    Score : ", "High Score :"},
      {"OPWHighScoreManager", "Score: ", "High Score:"},
      {"OPW2HighScoreManager", "Score: ", "High Score:::"},
      {"G2HighScoreManager", "Score: ", "High Score::"},
  };
  for (const Case& c : cases) {
    kx::Prefs::DeleteAll();
    // Stored before the manager is made, because it reads its best score when it starts.
    kx::Prefs::SetInt(c.key, 2);
    HighScoreManagerBase* m = Make(c.type);
    EXPECT_EQ(m->TypeName(), c.type);
    EXPECT_EQ(m->scoreText->text, std::string(c.prefix) + "0") << c.type;
    EXPECT_EQ(m->bestText->text, "2") << c.type;
    // Against a stored best of 2, the three points are one below, one equal and one above, so the
    // last sets the new best.
    for (int i = 0; i < 3; ++i) m->IncreaseScore();
    EXPECT_EQ(m->scoreText->text, std::string(c.prefix) + "3") << c.type;
    EXPECT_EQ(m->bestText->text, "3") << c.type;
    EXPECT_EQ(kx::Prefs::GetInt(c.key), 3) << c.type;
    // The store held one key before the manager ran; a second would mean the best went somewhere
    // else.
    EXPECT_EQ(kx::Prefs::Store().Count(), 1u) << c.type << " wrote another key";
    kx::Destroy(m->gameObject());
    Step();
  }
}

TEST_F(ScoreRulesTest, TheTwoCityLevelsShareOneBestScore) {
  auto* boxes = MakeManager<HighScoreManager>();
  for (int i = 0; i < 4; ++i) boxes->IncreaseScore();
  // Made after the first manager has scored, so it picks up the 4 stored under the shared key at
  // its start while its own score begins at 0.
  auto* toon = MakeManager<ToonCityHighScoreManager>();
  EXPECT_EQ(toon->bestText->text, "4");
  EXPECT_EQ(toon->scoreText->text, "  Score: 0");
}

TEST_F(ScoreRulesTest, AStoredBestOfSevenIsWrittenAsEightOnlyOnTheEighthPoint) {
  kx::Prefs::SetInt("High Score:", 7);
  auto* m = MakeManager<OPWHighScoreManager>();
  ASSERT_EQ(m->bestText->text, "7");
  m->bestText->text = "untouched";  // shows whether a point rewrote the best label
  // Seven points equal the stored seven. If the comparison accepted equal scores, the marker text
  // would be overwritten here.
  for (int i = 0; i < 7; ++i) m->IncreaseScore();
  EXPECT_EQ(m->bestText->text, "untouched") << "an equal score is not a new best";
  EXPECT_EQ(kx::Prefs::GetInt("High Score:"), 7);
  m->IncreaseScore();
  EXPECT_EQ(m->bestText->text, "8");
  EXPECT_EQ(kx::Prefs::GetInt("High Score:"), 8);
  EXPECT_EQ(m->scoreText->text, "Score: 8");
}

TEST_F(ScoreRulesTest, TheWinThresholdShowsOneAdvertisementAndLoadsTheWinSceneOnce) {
  struct Case {
    // A callable delays building the manager until the case has loaded its scene; one built
    // earlier would be lost with the scene before it. It also lets managers of different types
    // share one table.
    std::function<HighScoreManagerBase*()> make;
    int threshold;
    const char* scene;
  };
  const Case cases[] = {{[this] { return MakeManager<OPW2HighScoreManager>(); }, 35, "OPWWin"},
                        {[this] { return MakeManager<G2HighScoreManager>(); }, 70, "GameplayWinner"}};
  for (const Case& c : cases) {
    kx::Advertisement::Reset();
    // The previous case ended in its win scene, so each starts again from a neutral one.
    ASSERT_TRUE(rt->Scenes().LoadSceneNow("Menu"));
    HighScoreManagerBase* m = c.make();
    // Two below the threshold: for 35 the score goes 33, then 34 without a win, then 35 with it,
    // and 36 and 37 must not ask again.
    m->score = c.threshold - 2;
    m->IncreaseScore();
    EXPECT_EQ(kx::Advertisement::ShowCount(), 0);
    EXPECT_FALSE(m->WinRequested());
    m->IncreaseScore();  // reaches the threshold
    m->IncreaseScore();  // and a point more before the scene changes
    m->IncreaseScore();
    EXPECT_EQ(kx::Advertisement::ShowCount(), 1) << c.scene;
    EXPECT_TRUE(kx::Advertisement::isInitialized());
    EXPECT_EQ(kx::Advertisement::gameId(), m->storeid);
    EXPECT_EQ(m->storeid.size(), 7u);
    EXPECT_TRUE(RunUntilScene(c.scene, 3)) << c.scene;
  }
}

TEST_F(ScoreRulesTest, ManagersWithoutAThresholdNeverAdvertise) {
  auto* m = MakeManager<OPWHighScoreManager>();
  m->score = 80;  // far past both thresholds
  m->IncreaseScore();
  EXPECT_EQ(kx::Advertisement::ShowCount(), 0);
  EXPECT_FALSE(m->WinRequested());
}

TEST_F(ScoreRulesTest, ObjectDeathScoresOnceAndGoesLeavingAnExplosion) {
  auto* m = MakeManager<DDHSM>();
  auto* target = Zone<ObjectDeath>({0, 0, 0}, "Urn");
  target->explode = Template("Blast");
  // The bodies stand five and six units away, outside a volume that reaches one unit from its
  // centre, so the direct calls below are the only entries.
  kx::Collider* a = Falling({5, 0, 0})->GetComponent<kx::Collider>();
  kx::Collider* b = Falling({6, 0, 0})->GetComponent<kx::Collider>();
  // Both calls come before any step, while the urn still exists, so it has to remember that it was
  // already hit instead of relying on its removal.
  target->OnTriggerEnter(a);
  target->OnTriggerEnter(b);  // a second body in the same step
  EXPECT_EQ(m->score, 1);
  EXPECT_EQ(m->scoreText->text, "    Score : 1");
  Step();
  EXPECT_EQ(W().Find("Urn"), nullptr);
  // The template is left out of the count, so one means a single explosion was copied, even after
  // two hits.
  EXPECT_EQ(CopiesOf("Blast"), 1);
}

TEST_F(ScoreRulesTest, TheStayingTriggersScoreOnEveryEntryOfAnyBody) {
  auto* opw = MakeManager<OPWHighScoreManager>();
  auto* zone = Zone<OPWObjectDeath>({0, 0, 0});
  // A real fall: a body dropped into the volume from above enters it.
  Falling({0, 3, 0});
  // The volume's top is at height 1, so a body dropped from 3 reaches it within this second.
  Step(60);
  EXPECT_EQ(opw->score, 1);
  // A null collider still scores, which shows that these triggers do not look at what entered.
  // With the real fall, the two calls make three.
  zone->OnTriggerEnter(nullptr);
  zone->OnTriggerEnter(nullptr);
  EXPECT_EQ(opw->score, 3);
  EXPECT_NE(W().Find("Zone"), nullptr) << "it stays";
  auto* opw2 = MakeManager<OPW2HighScoreManager>();
  auto* g2 = MakeManager<G2HighScoreManager>();
  Zone<OPW2ObjectDeath>({10, 0, 0})->OnTriggerEnter(nullptr);
  Zone<G2ObjectDeath>({20, 0, 0})->OnTriggerEnter(nullptr);
  EXPECT_EQ(opw2->score, 1);
  EXPECT_EQ(g2->score, 1);
}

TEST_F(ScoreRulesTest, ATriggerWithoutItsManagerSaysWhichIsMissingAndScoresNothing) {
  // A manager of another type is present, so the triggers must search for their own type and not
  // take whichever is there.
  auto* other = MakeManager<HighScoreManager>();
  auto* urn = Zone<ObjectDeath>({0, 0, 0}, "Urn");
  urn->OnTriggerEnter(nullptr);
  Zone<OPWObjectDeath>({5, 0, 0}, "Post")->OnTriggerEnter(nullptr);
  EXPECT_TRUE(Logged("ObjectDeath: no DDHSM in the scene for 'Urn'"));
  EXPECT_TRUE(Logged("OPWObjectDeath: no OPWHighScoreManager in the scene for 'Post'"));
  EXPECT_EQ(other->score, 0);
  Step();
  EXPECT_EQ(W().Find("Urn"), nullptr) << "it still explodes";
}

TEST_F(ScoreRulesTest, TheGatewayLetsOnlyThePlayerThrough) {
  ASSERT_TRUE(rt->Scenes().LoadSceneNow("Menu"));
  auto* gate = Zone<Gateway>({0, 0, 0});
  kx::Rigidbody* crate = Falling({5, 0, 0}, "Crate");
  // Called directly with a body that stands clear of the gate; the two frames after it give a
  // wrongly requested load time to show.
  gate->OnTriggerEnter(crate->GetComponent<kx::Collider>());
  Step(2);
  EXPECT_EQ(kx::SceneManager::GetActiveScene().name, "Menu");
  kx::Rigidbody* player = Falling({6, 0, 0}, "Player");
  player->gameObject()->SetTag("Player");
  gate->OnTriggerEnter(player->GetComponent<kx::Collider>());
  EXPECT_TRUE(RunUntilScene("Gameplay2", 3));
}

// The objects a game-over swap switches on or off. The world owns them, and `mobile` may be null
// for a screen without touch controls.
struct Canvases {
  kx::GameObject *play, *over, *body, *mobile;
};

TEST_F(ScoreRulesTest, TheCountdownShowsWholeSecondsAndSwapsToGameOverWhenItRunsOut) {
  Canvases c{W().CreateGameObject("Play"), W().CreateGameObject("Over"), W().CreateGameObject("Body"),
             W().CreateGameObject("Mobile")};
  c.over->SetActive(false);
  // Placed on the play canvas, as the levels do: its flip switches it off.
  kx::GameObject* host = W().CreateGameObject("Timer");
  host->transform()->SetParent(c.play->transform());
  auto* timer = host->AddComponent<OPWCountdownTimer>();
  timer->startText = Label("Time");
  timer->playCanvas = c.play;
  timer->overCanvas = c.over;
  timer->PlayerBody = c.body;
  timer->MobileInput = c.mobile;
  // Checked before the first step, while the timer still holds its default.
  EXPECT_FLOAT_EQ(timer->timeLeft, 200.0f);
  Step();
  EXPECT_EQ(timer->startText->text, "200");
  // Sixty frames take 2.2 down to about 1.2, shown as 1. The next eighty are another 1.33 s, which
  // carries it past zero.
  timer->timeLeft = 2.2f;
  Step(60);
  EXPECT_EQ(timer->startText->text, "1");
  EXPECT_TRUE(c.play->activeSelf());
  Step(80);  // past zero
  EXPECT_TRUE(c.over->activeSelf());
  EXPECT_FALSE(c.play->activeSelf());
  EXPECT_FALSE(c.body->activeSelf());
  EXPECT_FALSE(c.mobile->activeSelf());
  // The swap switched off the play canvas and the timer beneath it, so further frames must not
  // swap the screens back.
  Step(5);
  EXPECT_TRUE(timer->isShowing) << "switched off with its canvas, it flips once";
  EXPECT_TRUE(c.over->activeSelf());
}

TEST_F(ScoreRulesTest, ACountdownLeftRunningFlipsOnEveryFrameAsWritten) {
  Canvases c{W().CreateGameObject("Play"), W().CreateGameObject("Over"), W().CreateGameObject("Body"),
             nullptr};
  // This timer has no parent, so switching off the play canvas does not stop it, and each frame
  // below zero swaps again.
  auto* timer = W().CreateGameObject("Timer")->AddComponent<CountdownTimer>();
  timer->playCanvas = c.play;
  timer->overCanvas = c.over;
  timer->PlayerBody = c.body;
  timer->timeLeft = -1.0f;
  Step();
  // Remembers the state after one frame, so the test needs no assumption about which way the first
  // swap goes.
  const bool first = c.over->activeSelf();
  Step();
  EXPECT_NE(c.over->activeSelf(), first);
}

TEST_F(ScoreRulesTest, PlayerDeathSwapsOnTheFirstEntryAndBackOnTheSecond) {
  Canvases c{W().CreateGameObject("Play"), W().CreateGameObject("Over"), W().CreateGameObject("Body"),
             W().CreateGameObject("Mobile")};
  c.over->SetActive(false);
  auto* pit = Zone<PlayerDeath>({0, 0, 0});
  pit->playCanvas = c.play;
  pit->overCanvas = c.over;
  pit->PlayerBody = c.body;
  pit->MobileInput = c.mobile;
  Falling({0, 3, 0}, "Rock");  // any collider will do
  Step(60);
  EXPECT_TRUE(c.over->activeSelf());
  EXPECT_FALSE(c.play->activeSelf());
  EXPECT_FALSE(c.body->activeSelf());
  EXPECT_FALSE(c.mobile->activeSelf());
  // The second entry reverses the first, and a null collider is enough, as the pit does not ask
  // what fell in.
  pit->OnTriggerEnter(nullptr);
  EXPECT_FALSE(c.over->activeSelf());
  EXPECT_TRUE(c.play->activeSelf());
}

TEST_F(ScoreRulesTest, PauseAndResumeSwapTheCanvasesStopTimeAndCanBeRepeated) {
  kx::GameObject* play = W().CreateGameObject("Play Canvas");
  kx::GameObject* pause = W().CreateGameObject("Pause Canvas");
  pause->SetActive(false);
  // Builds a swap object under one canvas. It is switched off before the first step, so it does
  // nothing until an ObjectSwitch shows it, and `showing` gives the state it starts from.
  auto swap = [&](kx::GameObject* parent, const char* name, bool showing, kx::GameObject* pc,
                  kx::GameObject* pl) {
    kx::GameObject* go = W().CreateGameObject(name);
    go->transform()->SetParent(parent->transform());
    auto* p = go->AddComponent<PauseButton>();
    p->pauseCanvas = pc;
    p->playCanvas = pl;
    p->isShowing = showing;
    go->SetActive(false);
    return go;
  };
  kx::GameObject* pauseSwap = swap(play, "Pause Swap", false, pause, play);
  kx::GameObject* resumeSwap = swap(pause, "Resume Swap", true, pause, play);
  auto* pauseKey = W().CreateGameObject("Pause Key")->AddComponent<ObjectSwitch>();
  pauseKey->gameObject()->transform()->SetParent(play->transform());
  // Each switch shows its own swap and hides the opposite one, so the opposite swap is inactive
  // again and can be shown afresh in the next round.
  pauseKey->show = {pauseSwap};
  pauseKey->hide = {resumeSwap};
  pauseKey->timeScale = 0.0f;
  pauseKey->key = "Escape";
  auto* resume = W().CreateGameObject("Resume")->AddComponent<ObjectSwitch>();
  resume->gameObject()->transform()->SetParent(pause->transform());
  resume->show = {resumeSwap};
  resume->hide = {pauseSwap};
  resume->timeScale = 1.0f;
  // Both switches listen for the same key, but each sits under its own canvas, so the one under
  // the inactive canvas does not respond.
  resume->key = "Escape";
  Step();
  for (int round = 0; round < 3; ++round) {
    Key(kx::KeyCode::Escape);
    Step(2);
    EXPECT_TRUE(pause->activeSelf()) << round;
    EXPECT_FALSE(play->activeSelf()) << round;
    EXPECT_EQ(kx::Time::TimeScale(), 0.0f);
    // Extra frames with no new key press: if the press that opened the pause also reached the
    // resume switch, the screen would swap back here.
    Step(3);
    EXPECT_TRUE(pause->activeSelf()) << "stays paused, round " << round;
    Key(kx::KeyCode::Escape);
    Step(2);
    EXPECT_FALSE(pause->activeSelf()) << round;
    EXPECT_TRUE(play->activeSelf()) << round;
    EXPECT_EQ(kx::Time::TimeScale(), 1.0f);
    Step(3);
    EXPECT_TRUE(play->activeSelf()) << "stays in play, round " << round;
  }
}

TEST_F(ScoreRulesTest, TheMusicOutlivesSceneLoadsOnceAndPauseAudioPausesIt) {
  ASSERT_TRUE(rt->Scenes().LoadSceneNow("Menu"));
  auto music = [&](const char* name) {
    kx::GameObject* go = W().CreateGameObject(name);
    auto* src = go->AddComponent<kx::AudioSource>();
    src->clip = kx::AudioClips::MusicLoop();
    src->loop = true;
    go->AddComponent<BGSoundScript>();
    // Playback starts before the script's first step, so a second copy may already be playing when
    // it finds the earlier one and removes itself.
    src->Play();
    return src;
  };
  kx::AudioSource* first = music("Music");
  Step();
  // A load clears the old scene's objects, so the first music object must be kept across it for
  // the checks below to find it playing.
  ASSERT_TRUE(rt->Scenes().LoadSceneNow("Credits"));
  music("Music Again");
  Step();
  EXPECT_EQ(BGSoundScript::instance.Get(), first->GetComponent<BGSoundScript>());
  EXPECT_EQ(W().Find("Music Again"), nullptr);
  EXPECT_TRUE(first->isPlaying());
  // The pause needs no reference to the music: PauseAudio is simply added and one step later the
  // source has stopped.
  W().CreateGameObject("Quiet")->AddComponent<PauseAudio>();
  Step();
  EXPECT_FALSE(first->isPlaying());
  ASSERT_TRUE(rt->Scenes().LoadSceneNow("Menu"));
  Step();
  EXPECT_FALSE(first->isPlaying()) << "nothing resumes it";
}

TEST_F(ScoreRulesTest, EveryGameOverButtonLoadsItsScene) {
  struct Case {
    const char* type;
    const char* operation;
    const char* scene;
  };
  const Case cases[] = {
      {"Restart", "restartt", "GAMEP"},
      {"Restart", "opwRestart", "OPW"},
      {"Restart", "DeadlyDesertRestart", "DESERT"},
      {"Restart", "WhiteCityRestart", "WHITE"},
      {"Restart", "MenuButton", "Menu"},
      {"Restart", "G2Restart", "Gameplay2"},
      {"Restart", "OPW2Restart", "OPW2"},
      {"OPWGameOver", "restartt", "OPW"},
      {"OPWGameOver", "menu", "Menu"},
      {"OPWGameOver", "OPWLevel2", "OPW2"},
      {"GameplayGameOver", "restartt", "Gameplay"},
      {"GameplayGameOver", "menu", "Menu"},
      {"GameplayGameOver", "Level2", "Gameplay2"},
  };
  for (const Case& c : cases) {
    // No case leads to Credits, so reaching the expected scene proves that the button loaded it.
    ASSERT_TRUE(rt->Scenes().LoadSceneNow("Credits"));
    kx::GameObject* go = W().CreateGameObject("Buttons");
    // All three components sit on one object and share operation names: `restartt` leads to GAMEP,
    // OPW or Gameplay depending on the type, so the press must pick the component as well as the
    // operation.
    go->AddComponent<Restart>();
    go->AddComponent<OPWGameOver>();
    go->AddComponent<GameplayGameOver>();
    kx::Time::SetTimeScale(0.0f);  // left from a pause screen
    Step();
    Press("Buttons", c.type, c.operation);
    EXPECT_TRUE(RunUntilScene(c.scene, 120)) << c.type << "." << c.operation;
    // The load has to work with time stopped and also start it again, or the new level would stand
    // still.
    EXPECT_EQ(kx::Time::TimeScale(), 1.0f);
  }
}

TEST_F(ScoreRulesTest, TheLoadingBarIsFullOnceTheLoadReportsNineTenths) {
  ASSERT_TRUE(rt->Scenes().LoadSceneNow("Credits"));
  kx::GameObject* go = W().CreateGameObject("Game Over");
  auto* screen = go->AddComponent<OPWGameOver>();
  kx::GameObject* loading = W().CreateGameObject("Loading");
  loading->SetActive(false);
  auto* bar = W().CreateGameObject("Bar", true)->AddComponent<kx::Slider>();
  screen->loadingScreen = loading;
  screen->slider = bar;
  rt->Scenes().SetObjectsPerFrame(20);  // a slow load, so the bar moves
  Step();
  screen->restartt();
  // The loading screen is up as soon as the call returns, before any frame is stepped.
  EXPECT_TRUE(loading->activeSelf());
  float last = 0.0f;
  bool monotonic = true;
  // The frame limit ends the loop if the load never finishes; the scene check after it then fails.
  for (int i = 0; i < 600 && kx::SceneManager::GetActiveScene().name != "OPW"; ++i) {
    Step();
    // The bar goes with the old scene and its handle turns empty, so `last` keeps the final value
    // that was shown.
    if (kx::Slider* s = screen->slider.Get()) {
      monotonic &= s->value() >= last;
      last = s->value();
    }
  }
  EXPECT_EQ(kx::SceneManager::GetActiveScene().name, "OPW");
  EXPECT_TRUE(monotonic);
  EXPECT_FLOAT_EQ(last, 1.0f);
}

TEST_F(ScoreRulesTest, AnEnterTriggerCallsWhatItIsBoundToForThePlayerOnly) {
  auto* toon = MakeManager<ToonCityHighScoreManager>();
  auto* star = Zone<EnterTrigger>({0, 0, 0}, "Star");
  // The listener holds a plain pointer to the manager, so the manager has to live as long as the
  // star can be entered.
  star->onEnter.AddListener([toon] { toon->IncreaseScore(); });
  kx::Rigidbody* rock = Falling({5, 0, 0}, "Rock");
  star->OnTriggerEnter(rock->GetComponent<kx::Collider>());
  EXPECT_EQ(toon->score, 0);
  kx::Rigidbody* player = Falling({6, 0, 0}, "Player");
  player->gameObject()->SetTag("Player");
  star->OnTriggerEnter(player->GetComponent<kx::Collider>());
  // A second entry before the star is removed must not call the listener again; the star
  // disappears only with the next step.
  star->OnTriggerEnter(player->GetComponent<kx::Collider>());
  EXPECT_EQ(toon->score, 1);
  Step();
  EXPECT_EQ(W().Find("Star"), nullptr);
}

}  // namespace
}  // namespace Korvex::test
