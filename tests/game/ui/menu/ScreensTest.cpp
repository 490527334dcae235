/*
 * Raises events and clicks in a loaded level, then checks which objects under HUD are active,
 * which requests reached the bus and what the time scale is. Frames are stepped between a request
 * and a check that a screen is gone, because hiding ends on a later frame. Two tests bypass the
 * pointer: one invokes operations by name through the registry, the other loads an inline scene
 * with a broken click entry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ui/menu/InGameScreens.h"
#include "tests/game/ui/menu/ControlFixture.h"

namespace Korvex::test {
namespace {

using Nimbra::Events;

class ScreensTest : public LevelFixture {
 protected:
  bool Shown(const std::string& screen) const { return FindObject("HUD/" + screen)->activeSelf(); }
};

TEST_F(ScreensTest, TheLevelStartsRunningWithEveryScreenHidden) {
  EXPECT_FALSE(Shown("Pause"));
  EXPECT_FALSE(Shown("Finish"));
  EXPECT_FALSE(Shown("Loading"));
  EXPECT_EQ(kx::Application::targetFrameRate, 30);
  // The message is evaluated only when the expectation fails, so front() is not reached on an
  // empty list.
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ScreensTest, PauseShowsItsScreenAndItsResumeButtonResumes) {
  Events::GamePauseRequested.Call();
  EXPECT_TRUE(Shown("Pause"));
  EXPECT_EQ(TimeScale(), 0.0f);
  Step();
  Click({0, 100});
  EXPECT_EQ(bus.Count("GameResumeRequested"), 1u);
  // Time runs again within the click itself; the screen needs one more frame to go.
  EXPECT_EQ(TimeScale(), 1.0f);
  Step();
  EXPECT_FALSE(Shown("Pause"));
  EXPECT_FALSE(GameManager::IsGamePaused());
}

TEST_F(ScreensTest, DeathShowsTheFinishScreenAndAPauseAfterItDoesNothing) {
  Events::PlayerDied.Call();
  EXPECT_TRUE(Shown("Finish"));
  Events::GamePauseRequested.Call();
  // Three frames leave room for a late pause screen to show up.
  Step(3);
  EXPECT_FALSE(Shown("Pause"));
  EXPECT_TRUE(Shown("Finish"));
  EXPECT_EQ(TimeScale(), 1.0f);
}

TEST_F(ScreensTest, ReplayFromThePauseScreenHidesItAndShowsTheLoadingScreen) {
  Events::GamePauseRequested.Call();
  Events::PlayerDied.Call();
  Step();
  Click({0, 0});  // the replay button
  EXPECT_EQ(bus.Count("GameReplayRequested"), 1u);
  EXPECT_EQ(bus.Count("GameReplay"), 1u);
  EXPECT_TRUE(Shown("Loading"));
  Step();
  EXPECT_FALSE(Shown("Pause"));
  EXPECT_FALSE(Shown("Finish"));
  EXPECT_EQ(FindObject("HUD/Loading/Label")->GetComponent<kx::Text>()->GetText().back(), '%');
}

TEST_F(ScreensTest, TheHomeButtonTakesThePlayerHome) {
  Events::GamePauseRequested.Call();
  Step();
  Click({0, -100});
  EXPECT_EQ(bus.Count("GameLoadHomeScene"), 1u);
  // The limit of 300 frames turns a scene that never arrives into a failure instead of a hang.
  for (int i = 0; i < 300 && ActiveScene() != "Home"; ++i) Step();
  EXPECT_EQ(ActiveScene(), "Home");
}

TEST_F(ScreensTest, ButtonOperationsByNameRaiseTheirRequests) {
  struct Case {
    const char* screen;
    const char* operation;
    const char* request;
  };
  for (Case c :
       {Case{"Pause", "OnResume", "GameResumeRequested"}, Case{"Pause", "OnReplay", "GameReplayRequested"},
        Case{"Pause", "OnLoadHome", "GameLoadHomeSceneRequested"},
        Case{"Finish", "OnReplay", "GameReplayRequested"},
        Case{"Finish", "OnLoadHome", "GameLoadHomeSceneRequested"}}) {
    SCOPED_TRACE(std::string(c.screen) + "." + c.operation);
    // Cleared for each case so that front() is the request of this operation. One operation may
    // raise more than one event, as a replay raises GameReplayRequested and GameReplay.
    bus.calls.clear();
    kx::Component* screen = Find<Nimbra::UI::CanvasElement>("HUD/" + std::string(c.screen));
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(registry.Invoke(screen, c.operation, {}));
    ASSERT_FALSE(bus.calls.empty());
    EXPECT_EQ(bus.calls.front(), c.request);
  }
}

TEST_F(ScreensTest, AClickEntryNamingAMissingOperationIsReportedWithItsFile) {
  // The second argument only labels the text, and the error has to quote that label.
  auto result = loader->Library().LoadAdditiveFromText(R"({"objects": [
      {"name": "Screen", "active": false, "components": [{"type": "Korvex.UI.Pause"}]},
      {"name": "B", "components": [{"type": "Image"},
        {"type": "Nimbra.UI.ButtonScale", "fields": {"onClick": [{"target": "/Screen", "operation": "OnJump"}]}}]}]})",
                                                       "scenes/Inline.json");
  ASSERT_FALSE(result.errors.empty());
  const std::string message = result.errors.front().ToString();
  EXPECT_NE(message.find("scenes/Inline.json"), std::string::npos) << message;
  EXPECT_NE(message.find("OnJump"), std::string::npos) << message;
}

}  // namespace
}  // namespace Korvex::test
