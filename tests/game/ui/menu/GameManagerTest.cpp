/*
 * Drives play control through the static event bus and checks its effect on the pause and finish
 * flags, the time scale, the loading screen and the active scene. The first group creates a
 * manager by hand in an otherwise empty world, while the second loads the "Level" content so that
 * replay and home go through real scene loads. Flags and events outlive the objects that use them,
 * so the tests rely on the fixture's resets and on a destroyed manager leaving the bus. A recorder
 * on the bus shows which notifications followed a request.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/ui/BaseText.h"
#include "game/ui/menu/InGameScreens.h"
#include "tests/game/ui/menu/ControlFixture.h"

namespace Korvex::test {
namespace {

using Nimbra::Events;

class GameManagerTest : public ControlFixture {
 protected:
  // The manager answers requests as soon as this returns; the tests raise events without running a
  // frame first.
  GameManager* MakeManager() { return Create("GameManager")->AddComponent<GameManager>(); }
};

// Death and pause are separate flags. Death alone leaves time running at 1 and blocks a later
// pause, whereas death during a pause sets both flags and leaves time stopped.
TEST_F(GameManagerTest, RequestsMoveThePlayStateAsTheTableSays) {
  struct Case {
    const char* name;
    std::vector<Nimbra::Event<>*> requests;
    bool paused, finished;
    float timeScale;
  };
  const Case cases[] = {
      {"pause", {&Events::GamePauseRequested}, true, false, 0.0f},
      {"pause, resume", {&Events::GamePauseRequested, &Events::GameResumeRequested}, false, false, 1.0f},
      {"resume while running", {&Events::GameResumeRequested}, false, false, 1.0f},
      {"death", {&Events::PlayerDied}, false, true, 1.0f},
      {"pause after death", {&Events::PlayerDied, &Events::GamePauseRequested}, false, true, 1.0f},
      {"death while paused", {&Events::GamePauseRequested, &Events::PlayerDied}, true, true, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case that ends paused leaves the scale at 0, so it is put back by hand before the next
    // manager is made.
    world->time().timeScale = 1.0f;
    GameManager* gm = MakeManager();
    EXPECT_FALSE(GameManager::IsGamePaused());
    EXPECT_FALSE(GameManager::IsGameFinished());
    for (auto* r : c.requests) r->Call();
    EXPECT_EQ(GameManager::IsGamePaused(), c.paused);
    EXPECT_EQ(GameManager::IsGameFinished(), c.finished);
    EXPECT_EQ(TimeScale(), c.timeScale);
    // Destroyed at once so that its subscriptions are gone; otherwise the managers of earlier
    // cases would answer the next case's requests too.
    world->DestroyImmediate(gm->gameObject());
  }
}

TEST_F(GameManagerTest, NotificationsFollowOnlyTheRequestsThatFit) {
  WatchPlayEvents();
  MakeManager();
  Events::GameResumeRequested.Call();  // running: ignored
  Events::GamePauseRequested.Call();
  Events::GamePauseRequested.Call();  // already paused: ignored
  Events::GameResumeRequested.Call();
  Events::PlayerDied.Call();
  Events::PlayerDied.Call();  // a second death: ignored
  // Also ignored, because the game is already finished.
  Events::GamePauseRequested.Call();
  std::vector<std::string> raised;
  // The recorder hears the requests as well. Dropping them leaves just the notifications: seven
  // calls produce three.
  for (auto& c : bus.calls)
    if (c.find("Requested") == std::string::npos) raised.push_back(c);
  EXPECT_EQ(raised, (std::vector<std::string>{"GamePaused", "GameResumed", "GameFinished"}));
}

// The probe reads the scale inside the handler, so a manager that raised the event first and
// changed the scale afterwards would be caught. Replay from a pause must read 1, since time has to
// run again for the wait before the load.
TEST_F(GameManagerTest, TimeScaleIsSetBeforeTheNotificationGoesOut) {
  MakeManager();
  struct Probe {
    std::vector<float> seen;
    void On() { seen.push_back(kx::Time::TimeScale()); }
  } probe;
  Events::GamePaused += Nimbra::Bind(&probe, &Probe::On);
  Events::GameResumed += Nimbra::Bind(&probe, &Probe::On);
  Events::GameReplay += Nimbra::Bind(&probe, &Probe::On);
  Events::GamePauseRequested.Call();
  Events::GameResumeRequested.Call();
  Events::GamePauseRequested.Call();
  Events::GameReplayRequested.Call();
  EXPECT_EQ(probe.seen, (std::vector<float>{0.0f, 1.0f, 0.0f, 1.0f}));
  EXPECT_TRUE(GameManager::IsGamePaused());  // replay leaves the flag to the next level's manager
}

TEST_F(GameManagerTest, TheFlagsOutliveTheManagerUntilTheNextOneIsCreated) {
  GameManager* gm = MakeManager();
  Events::GamePauseRequested.Call();
  Events::PlayerDied.Call();
  world->DestroyImmediate(gm->gameObject());
  EXPECT_TRUE(GameManager::IsGamePaused());
  EXPECT_TRUE(GameManager::IsGameFinished());
  // Nothing else subscribes in this test, so a count of exactly zero means that the destroyed
  // manager removed its own handlers.
  for (auto* e : {&Events::GamePauseRequested, &Events::GameResumeRequested, &Events::GameReplayRequested,
                  &Events::GameLoadHomeSceneRequested})
    EXPECT_EQ(e->SubscriberCount(), 0u) << e->name();
  EXPECT_EQ(Events::PlayerDied.SubscriberCount(), 0u);
  MakeManager();
  EXPECT_FALSE(GameManager::IsGamePaused());
  EXPECT_FALSE(GameManager::IsGameFinished());
}

TEST_F(GameManagerTest, TheLoadingScreenCountsUpForOneSecondAndNeverShows100) {
  kx::GameObject* canvas = MakeCanvas("HUD");
  kx::GameObject* screen = MakeChild(canvas, "Loading");
  screen->SetActive(false);  // wired before it wakes, as content does
  kx::GameObject* bar = MakeChild(screen, "Bar");
  kx::GameObject* label = MakeChild(screen, "Label");
  auto* barImage = bar->AddComponent<kx::Image>();
  auto* text = label->AddComponent<kx::Text>();
  auto* baseText = label->AddComponent<Nimbra::UI::BaseText>();
  auto* loading = screen->AddComponent<UI::Downloading>();
  loading->foreground = barImage;
  loading->progressTextHolder = baseText;
  loading->progressText = baseText;
  canvas->AddComponent<Nimbra::UI::CanvasManager>();
  ASSERT_FALSE(screen->activeSelf());
  Step();

  Events::GameReplay.Call();
  ASSERT_TRUE(screen->activeSelf());
  std::vector<int> percents;
  // Starts below zero so that a first position of 0 passes the comparison.
  float lastX = -1.0f;
  for (int i = 0; i < 90; ++i) {
    const std::string& s = text->GetText();
    ASSERT_FALSE(s.empty());
    ASSERT_EQ(s.back(), '%');
    int p = std::stoi(s.substr(0, s.size() - 1));
    // Keeps a value only when it changes, so the list holds the successive percentages shown and
    // not one entry per frame.
    if (percents.empty() || percents.back() != p) percents.push_back(p);
    float x = label->rectTransform()->AnchoredPosition().x;
    EXPECT_GE(x, lastX);
    // The bar and the label follow the same progress over a width of 550: a fill of 0.5 puts the
    // label at 275.
    EXPECT_NEAR(barImage->fillAmount() * 550.0f, x, 1e-3f);
    lastX = x;
    Step();
  }
  EXPECT_EQ(percents.front(), 0);
  EXPECT_LT(percents.back(), 100);
  EXPECT_GE(percents.back(), 95);
  EXPECT_LT(lastX, 550.0f);
  // Together with the limit above, this puts the final fill between about 0.964 (530 / 550) and 1:
  // nearly full, but never complete.
  EXPECT_GT(lastX, 530.0f);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(GameManagerTest, TheDesiredFrameRateIsSetOnCreation) {
  kx::GameObject* go = Create("FrameRate");
  // Adding the component to an inactive object lets its default be read before it takes effect.
  // The fixture set the target rate to -1, so the 60 seen below comes from the activation.
  go->SetActive(false);
  auto* f = go->AddComponent<DesiredFrameRate>();
  EXPECT_EQ(f->frameRate, 60);
  go->SetActive(true);
  EXPECT_EQ(kx::Application::targetFrameRate, 60);
}

// Loading through the scene list of the test content.

class GameManagerLoadTest : public LevelFixture {
 protected:
  // Frames until the active scene changes (at most `limit`); the game time it took.
  float RunUntilSceneChanges(int limit = 300) {
    std::string before = ActiveScene();
    float start = world->time().time;
    // Compares names, so a reload of the same scene goes unnoticed here and runs to the limit. The
    // replay tests watch the old manager object instead.
    for (int i = 0; i < limit && ActiveScene() == before; ++i) Step();
    return world->time().time - start;
  }
};

TEST_F(GameManagerLoadTest, ReplayReloadsTheSameLevelAfterTheUnloadNoticeAndATenthOfASecond) {
  Events::GamePauseRequested.Call();
  Step();
  Events::GameReplayRequested.Call();
  EXPECT_EQ(TimeScale(), 1.0f);
  EXPECT_LT(bus.IndexOf("GameReplay"), bus.IndexOf("SceneUnload"));
  EXPECT_TRUE(FindObject("HUD/Loading")->activeSelf());

  // Stops just short of the 0.1 second wait, so the old level must still be in place.
  Simulate(0.09f);
  EXPECT_NE(world->Find("GameManager"), nullptr);
  EXPECT_EQ(ActiveScene(), "Level");
  EXPECT_TRUE(GameManager::IsGamePaused());  // also during the load
  // The scene is called "Level" before and after, so only the old manager's disappearance shows
  // that a reload took place. The handle turns false once that object is destroyed.
  kx::Handle<kx::GameObject> old(world->Find("GameManager"));
  for (int i = 0; i < 300 && old; ++i) Step();
  ASSERT_FALSE(old) << "the level was not replaced";
  EXPECT_EQ(kx::SceneManager::GetActiveScene().buildIndex, 1);
  EXPECT_NE(world->Find("GameManager"), nullptr);
  // The flag was still set during the load; creating the new level's manager cleared it.
  EXPECT_FALSE(GameManager::IsGamePaused());
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(GameManagerLoadTest, HomeLoadsBuildIndexZeroNoSoonerThanATenthOfASecond) {
  Events::GameLoadHomeSceneRequested.Call();
  EXPECT_EQ(bus.calls,
            (std::vector<std::string>{"GameLoadHomeSceneRequested", "GameLoadHomeScene", "SceneUnload"}));
  float took = RunUntilSceneChanges();
  EXPECT_EQ(ActiveScene(), "Home");
  EXPECT_EQ(kx::SceneManager::GetActiveScene().buildIndex, 0);
  EXPECT_GE(took, 0.1f);
  // The lower bound is the wait itself, and the upper one leaves room for the frames the load
  // takes.
  EXPECT_LT(took, 0.3f);
  EXPECT_NE(world->Find("HomeRoot"), nullptr);
  // The old manager and screens left the bus; only the recorder is still on it.
  EXPECT_EQ(Events::GamePauseRequested.SubscriberCount(), 1u);
  EXPECT_EQ(Events::GamePaused.SubscriberCount(), 1u);
  EXPECT_EQ(Events::GameReplay.SubscriberCount(), 1u);
}

TEST_F(GameManagerLoadTest, ASecondRequestDuringTheLoadIsIgnored) {
  Events::GameReplayRequested.Call();
  // Two frames in, the replay has begun but its wait is not over, so the three requests below
  // arrive while it is pending.
  Step(2);
  Events::GameLoadHomeSceneRequested.Call();
  Events::GameReplayRequested.Call();
  Events::GamePauseRequested.Call();  // would stop the scaled wait before the load
  EXPECT_EQ(bus.Count("GameReplay"), 1u);
  EXPECT_EQ(bus.Count("GameLoadHomeScene"), 0u);
  EXPECT_EQ(bus.Count("SceneUnload"), 1u);
  EXPECT_EQ(bus.Count("GamePaused"), 0u);
  EXPECT_EQ(TimeScale(), 1.0f);
  kx::Handle<kx::GameObject> old(world->Find("GameManager"));
  for (int i = 0; i < 300 && old; ++i) Step();
  EXPECT_FALSE(old);
  // Had the home request won, this would be "Home"; the first request decides the target.
  EXPECT_EQ(ActiveScene(), "Level");
}

TEST_F(GameManagerLoadTest, AFailedLoadIsReportedAndPlayControlGoesOn) {
  // Puts a scene that fails to load at index 0, the one the home request asks for, and keeps
  // "Level" at index 1.
  loader->SetBuildList({"Broken", "Level"});
  Events::GameLoadHomeSceneRequested.Call();
  Simulate(1.0f);
  EXPECT_EQ(ActiveScene(), "Level");
  bool named = false;
  for (auto& e : Errors()) named |= e.find("GameManager: the scene with build index 0") != std::string::npos;
  EXPECT_TRUE(named);
  // Both requests are accepted again after the failure. If the manager still believed a load was
  // under way, it would ignore them as in the test above.
  Events::GamePauseRequested.Call();
  EXPECT_TRUE(GameManager::IsGamePaused());
  Events::GameReplayRequested.Call();
  EXPECT_EQ(bus.Count("GameReplay"), 1u);
}

}  // namespace
}  // namespace Korvex::test
