// The main menu, the level-selection menus and the scene table, driven through their real content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Application.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "game/core/ui/BaseButton.h"
#include "game/ui/main/FlexibleUI.h"
#include "game/ui/main/MainMenuNew.h"
#include "game/ui/main/MenuScript.h"
#include "game/ui/main/VolumeCheck.h"
#include "game/ui/menu/PointerHover.h"
#include "tests/game/ui/menu/MenuSceneFixture.h"

namespace Korvex::test {
namespace {

using Quillon::Vellum::MainMenuNew;

// The type name under which Press finds the menu component and its operations.
const std::string MM = "Quillon.Vellum.MainMenuNew";

// Fixture that starts the real MainMenu scene and works it by clicks, keys or named operations.
// The menu pointer belongs to the scene loaded in SetUp, so a test that starts a scene again looks
// its objects up afresh.
class MainMenuTest : public MenuSceneFixture {
 protected:
  void SetUp() override {
    MenuSceneFixture::SetUp();
    Start("MainMenu");
    menu = Get<MainMenuNew>("Menu Rig");
    ASSERT_NE(menu, nullptr);
  }
  void Do(const std::string& op) { Press("Menu Rig", MM, op); }
  // Queues a one-frame press, down in the next frame and up in the one after. It runs no frames
  // itself, so the caller has to step on for the key to be seen.
  void PressKey(kx::KeyCode k) {
    int64_t f = rt->Input().Frame() + 1;
    rt->Input().Feed(kx::InputEvent::Key(f, k, true));
    rt->Input().Feed(kx::InputEvent::Key(f + 1, k, false));
  }
  MainMenuNew* menu = nullptr;
};

TEST_F(MainMenuTest, TheHomeSceneIsTheMainMenuAndItStartsOnItsFirstPanels) {
  // Build index 0 is the scene this test takes as the home of the game.
  EXPECT_EQ(kx::SceneManager::SceneNameOf(0), "MainMenu");
  EXPECT_TRUE(Active("Canvas/First Menu/Main Menu"));
  for (const char* p : {"Canvas/Play Menu", "Canvas/Exit Menu", "Canvas/Extras Menu", "Canvas/Settings",
                        "Canvas/First Menu/Settings Notice"})
    EXPECT_FALSE(Active(p)) << p;
  // The message after an assertion is evaluated only when it fails, so Errors()[0] is not read
  // from an empty list.
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

TEST_F(MainMenuTest, ClickingPlayThenShooterOpensTheShooterMenu) {
  // Clicks go to screen positions, so moving a button in the layout means changing the numbers
  // here too.
  ClickAt(200, 300);  // Play
  EXPECT_TRUE(Active("Canvas/Play Menu"));
  ClickAt(760, 290);  // Shooter
  EXPECT_TRUE(RunUntilScene("ShooterMenu", 5));
}

TEST_F(MainMenuTest, ClickingQuitAsksFirstAndYesStopsTheGame) {
  ClickAt(200, 540);  // Quit
  EXPECT_TRUE(Active("Canvas/Exit Menu"));
  EXPECT_FALSE(rt->World().QuitRequested());
  // Refusing comes first: it must close the question without a quit request, and the question must
  // open again afterwards.
  ClickAt(860, 400);  // No
  EXPECT_FALSE(Active("Canvas/Exit Menu"));
  ClickAt(200, 540);
  ClickAt(660, 400);  // Yes
  EXPECT_TRUE(rt->World().QuitRequested());
  // Yes only raises the quit request; no scene is loaded by it.
  EXPECT_EQ(kx::SceneManager::GetActiveScene().name, "MainMenu");
}

TEST_F(MainMenuTest, PanelOperationsSwitchExactlyTheirPanels) {
  struct Case {
    const char* op;
    bool play, exit, extras, main;
  };
  // The cases run one after another with no reset, so each operation must also close what the one
  // before opened: ExtrasMenu has to hide the play menu left by PlayCampaign. The two Mobile
  // variants hide the main panel as well, which the others leave showing.
  const Case cases[] = {
      {"PlayCampaign", true, false, false, true},        {"ExtrasMenu", false, false, true, true},
      {"AreYouSure", false, true, false, true},          {"ReturnMenu", false, false, false, true},
      {"PlayCampaignMobile", true, false, false, false}, {"AreYouSureMobile", false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    Do(c.op);
    EXPECT_EQ(Active("Canvas/Play Menu"), c.play);
    EXPECT_EQ(Active("Canvas/Exit Menu"), c.exit);
    EXPECT_EQ(Active("Canvas/Extras Menu"), c.extras);
    EXPECT_EQ(Active("Canvas/First Menu/Main Menu"), c.main);
  }
}

TEST_F(MainMenuTest, EachTabShowsItsPanelAndOnlyItsUnderline) {
  Object("Canvas/Settings")->SetActive(true);
  const std::string s = "Canvas/Settings/";
  // The three lists run in parallel: entry i of each belongs to the same tab, so their order must
  // match. The inner loop checks all four tabs after each operation, 16 pairs in total, which
  // catches a panel or an underline that stays on.
  const std::vector<std::string> panels{"Game Panel", "Video Panel", "Controls Panel", "Key Bindings Panel"};
  const std::vector<std::string> lines{"Game Tab", "Video Tab", "Controls Tab", "Key Bindings Tab"};
  const std::vector<std::string> ops{"GamePanel", "VideoPanel", "ControlsPanel", "KeyBindingsPanel"};
  for (size_t i = 0; i < ops.size(); ++i) {
    SCOPED_TRACE(ops[i]);
    Do(ops[i]);
    for (size_t j = 0; j < ops.size(); ++j) {
      EXPECT_EQ(Active(s + panels[j]), i == j) << panels[j];
      EXPECT_EQ(Object(s + "Tabs/" + lines[j] + "/Face/Line")->activeSelf(), i == j) << lines[j];
    }
  }
  // This relies on the last pass of the loop, which left the key bindings panel open; its
  // sub-panel couldn't be active in the scene otherwise.
  Do("CombatPanel");
  EXPECT_TRUE(Active(s + "Key Bindings Panel/Combat"));
  EXPECT_FALSE(Object(s + "Key Bindings Panel/Movement")->activeSelf());
  EXPECT_TRUE(Object(s + "Key Bindings Panel/Sub Tabs/Combat Tab/Face/Line")->activeSelf());
  EXPECT_FALSE(Object(s + "Key Bindings Panel/Sub Tabs/Movement Tab/Face/Line")->activeSelf());
}

TEST_F(MainMenuTest, TheSecondCameraPositionIsTheAnimateFloat) {
  auto* animator = Get<kx::Animator>("Menu Rig");
  kx::Transform* pivot = Object("Menu Rig/Pivot")->transform();
  kx::Vec3 first = pivot->LocalPosition();
  // The play menu is opened first so that the check after Position2 shows it being closed.
  Do("PlayCampaign");
  Do("Position2");
  EXPECT_FALSE(Active("Canvas/Play Menu"));
  // The float changes at once, but the camera pivot follows through the animation. That's why its
  // position is compared only after 120 frames.
  EXPECT_FLOAT_EQ(animator->GetFloat("Animate"), 1.0f);
  Step(120);
  EXPECT_GT((pivot->LocalPosition() - first).Magnitude(), 1.0f);
  Do("Position1");
  EXPECT_FLOAT_EQ(animator->GetFloat("Animate"), 0.0f);
  Step(120);
  // Coming back is checked against the starting position with a small tolerance, since the
  // animation ends near it and not on exactly equal floats.
  EXPECT_LT((pivot->LocalPosition() - first).Magnitude(), 0.01f);
}

TEST_F(MainMenuTest, ChangingTheThemeRecoloursEveryThemedElementInTheNextFrame) {
  // The true argument takes in elements on hidden panels too; the loop below passes over those for
  // now.
  auto elements = rt->World().FindObjectsOfType<Quillon::Vellum::FlexibleUIElement>(true);
  ASSERT_GT(elements.size(), 5u);
  const auto& theme = *menu->themeController;
  // Themes count from 0, so index 2 is custom3.
  menu->SetTheme(2);
  Step();
  EXPECT_EQ(menu->themeIndex, 2);
  int images = 0, texts = 0;
  for (auto* e : elements) {
    if (!e->gameObject()->activeInHierarchy()) continue;  // hidden panels take it when shown
    if (e->hasImage) {
      EXPECT_EQ(e->GetComponent<kx::Image>()->color, theme.custom3.graphic3) << e->gameObject()->Name();
      ++images;
    }
    if (e->isText) {
      EXPECT_EQ(e->GetComponent<kx::Text>()->color, theme.custom3.text3.ToColor());
      ++texts;
    }
  }
  // Without these counts the test would pass even if the loop had skipped every element.
  EXPECT_GT(images, 0);
  EXPECT_GT(texts, 0);
  // Now a panel that was hidden during the change is shown, and its button must take the new
  // colour one frame later.
  Do("PlayCampaign");
  Step();
  EXPECT_EQ(Get<kx::Image>("Canvas/Play Menu/Shooter Button/Face")->color, theme.custom3.graphic3);
  // An index with no theme is reported in the log and leaves the current theme in place.
  menu->SetTheme(7);
  EXPECT_EQ(menu->theme, MainMenuNew::Theme::custom3);
  EXPECT_TRUE(Logged("MainMenuNew: there is no theme 7"));
}

TEST_F(MainMenuTest, NewGameLoadsGameplayOnlyAfterAKeyPressOnceLoadingIsReady) {
  // With no scene name set, NewGame must do nothing, and five frames give a late loading screen
  // the chance to appear.
  menu->sceneName.clear();
  Do("NewGame");
  Step(5);
  EXPECT_FALSE(Active("Loading Canvas/Loading Menu"));

  // The name's text isn't what gets loaded: the test ends in Gameplay, not in "Anything".
  menu->sceneName = "Anything";  // only its being set counts
  Do("NewGame");
  Step();
  EXPECT_FALSE(Active("Canvas"));
  EXPECT_TRUE(Active("Loading Canvas/Loading Menu"));
  // Enough frames for loading to finish: the bar is full and the finished text shows, yet the
  // scene hasn't changed. Only the key press below lets it go on.
  Step(120);
  EXPECT_EQ(kx::SceneManager::GetActiveScene().name, "MainMenu");  // waits for the key
  EXPECT_TRUE(Active("Loading Canvas/Loading Menu/Finished Loading Text"));
  EXPECT_FLOAT_EQ(Get<kx::Slider>("Loading Canvas/Loading Menu/Bar")->value(), 1.0f);
  PressKey(kx::KeyCode::Space);
  EXPECT_TRUE(RunUntilScene("Gameplay", 60));
}

TEST_F(MainMenuTest, MusicAndEffectsSourcesPlayAtTheStoredVolumesWhichStartAtZero) {
  EXPECT_FLOAT_EQ(Get<kx::AudioSource>("Music")->volume, 0.0f);
  EXPECT_FLOAT_EQ(Get<kx::AudioSource>("Sounds/Hover")->volume, 0.0f);
  // The hint is there while the volumes are at zero and must be empty once they are stored above
  // it.
  EXPECT_NE(Get<kx::Text>("Canvas/First Menu/Sound Hint")->text, "");
  // Two different values show that each source follows its own setting. The scene is then started
  // again, so the sources come up with the stored volumes.
  kx::Prefs::SetFloat("MusicVolume", 0.6f);
  kx::Prefs::SetFloat("SFXVolume", 0.3f);
  Start("MainMenu");
  EXPECT_FLOAT_EQ(Get<kx::AudioSource>("Music")->volume, 0.6f);
  EXPECT_FLOAT_EQ(Get<kx::AudioSource>("Sounds/Hover")->volume, 0.3f);
  EXPECT_EQ(Get<kx::Text>("Canvas/First Menu/Sound Hint")->text, "");
}

TEST_F(MainMenuTest, StoreLinksGoThroughTheCheckedOpener) {
  std::vector<std::string> opened;
  kx::Application::SetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  Press("Menu Rig", "MoreGames", "OpenURL");
  Press("Menu Rig", "MoreGames", "Rate");
  // The opener refers to the local list, so it must be removed before the test ends. This comes
  // ahead of the ASSERT, which returns early when it fails.
  kx::Application::SetUrlOpener(nullptr);
  ASSERT_EQ(opened.size(), 2u);
  // rfind with position 0 matches only at the start of the text, so this is a prefix check.
  for (const std::string& u : opened) EXPECT_EQ(u.rfind("https://", 0), 0u) << u;
  EXPECT_NE(opened[0], opened[1]);
}

// Every scene change a menu button makes, from the scene that holds the button.
class SceneTableTest : public MenuSceneFixture {};

TEST_F(SceneTableTest, EveryMenuLoaderReachesItsScene) {
  struct Row {
    const char* from;
    const char* object;
    const char* type;
    const char* op;
    const char* to;
  };
  // Each row gives the starting scene, the object, its type, the operation and the scene it must
  // reach. Operations are found by name, so their spelling here, such as "instructionss" and
  // "menuu", has to match the code exactly.
  const Row rows[] = {
      {"Menu", "Menu Script", "MenuScript", "playbutton", "LevelSelection"},
      {"Menu", "Menu Script", "MenuScript", "droneselection", "DroneLevelSelection"},
      {"Menu", "Menu Script", "MenuScript", "gameplayselection", "GameplayLevelSelection"},
      {"Menu", "Menu Script", "MenuScript", "collectorselection", "CollectorSelection"},
      {"Menu", "Menu Script", "MenuScript", "instructionss", "Instructions"},
      {"Menu", "Menu Script", "MenuScript", "credits", "Credits"},
      {"Instructions", "Menu Script", "MenuScript", "menuu", "Menu"},
      {"LevelSelection", "Menu Script", "MenuScript", "ToonCity", "GAMEP"},
      {"LevelSelection", "Menu Script", "MenuScript", "deadlydesert", "DESERT"},
      {"LevelSelection", "Menu Script", "MenuScript", "WhiteCity", "WHITE"},
      {"GameplayLevelSelection", "Menu Script", "MenuScript", "gastank", "Gameplay"},
      {"GameplayLevelSelection", "Menu Script", "MenuScript", "openworldmayhem", "OPW"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.from) + " " + r.op);
    // A scene missing from the build list has a negative index. Checking it first tells a wrong
    // name apart from a loader that doesn't fire.
    EXPECT_GE(kx::SceneManager::BuildIndexOf(r.to), 0);
    Start(r.from);
    Press(r.object, r.type, r.op);
    EXPECT_TRUE(RunUntilScene(r.to, 120));
  }
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

TEST_F(SceneTableTest, EveryButtonOfEveryMenuSceneLoadsASceneOfTheBuildList) {
  // Clicking through the content: each button of each menu reaches a scene that exists.
  const char* menus[] = {
      "Menu",         "LevelSelection", "DroneLevelSelection", "GameplayLevelSelection", "CollectorSelection",
      "Instructions", "Credits"};
  for (const char* m : menus) {
    Start(m);
    // Names are kept instead of pointers, because every click leaves the scene and the menu is
    // started anew for the next button.
    std::vector<std::string> buttons;
    for (auto* b : rt->World().FindObjectsOfType<Nimbra::UI::BaseButton>(true))
      buttons.push_back(b->gameObject()->Name());
    EXPECT_FALSE(buttons.empty()) << m;
    for (const std::string& name : buttons) {
      // The quit button loads no scene, so waiting for a change would fail.
      if (name == "Quit Button") continue;
      SCOPED_TRACE(std::string(m) + " / " + name);
      Start(m);
      Nimbra::UI::BaseButton* button = nullptr;
      for (auto* b : rt->World().FindObjectsOfType<Nimbra::UI::BaseButton>(true))
        if (b->gameObject()->Name() == name) button = b;
      ASSERT_NE(button, nullptr);
      // Raises the click directly, without a pointer, so buttons on hidden panels are covered as
      // well.
      button->onClick.Invoke();
      bool left = false;
      // Leaves the loop at the first change of scene and gives up after 120 frames.
      for (int i = 0; i < 120 && !left; ++i) {
        Step();
        left = kx::SceneManager::GetActiveScene().name != m;
      }
      EXPECT_TRUE(left);
      EXPECT_TRUE(Errors().empty()) << Errors()[0];
    }
  }
}

TEST_F(SceneTableTest, TheLoadingCanvasShowsWhileALevelLoadsSynchronously) {
  Start("LevelSelection");
  auto* script = Get<MenuScript>("Menu Script");
  script->ToonCity();
  // These checks come before any step: the loading canvas has to be up, and the buttons and logo
  // gone, by the time ToonCity returns, because a synchronous load leaves no frame for it later.
  EXPECT_TRUE(script->isShowing);
  EXPECT_TRUE(Active("Loading Canvas"));
  EXPECT_FALSE(Active("Canvas/Buttons"));
  EXPECT_FALSE(Active("Canvas/Logo"));
  EXPECT_TRUE(RunUntilScene("GAMEP", 5));
}

TEST_F(SceneTableTest, TheBarLoadsShowTheirLoadingScreenAndFillTheBar) {
  Start("GameplayLevelSelection");
  auto* script = Get<MenuScript>("Menu Script");
  auto* bar = Get<kx::Slider>("Canvas/Loading Screen/Bar");
  script->openworldmayhem();
  EXPECT_TRUE(Active("Canvas/Loading Screen"));
  float last = 0.0f;
  // The bar belongs to the old scene, so its value is read only after the condition has confirmed
  // that this scene is still active. The value may stand still but must not fall.
  while (kx::SceneManager::GetActiveScene().name == "GameplayLevelSelection") {
    EXPECT_GE(bar->value(), last);
    last = bar->value();
    Step();
  }
  EXPECT_EQ(kx::SceneManager::GetActiveScene().name, "OPW");
}

// Menu buttons are the framework's own, with a hover sound and a click sound.
TEST_F(SceneTableTest, EveryMenuButtonIsAFrameworkButtonThatSoundsOnHoverAndClick) {
  const char* menus[] = {"MainMenu",           "ShooterMenu",         "Menu",
                         "LevelSelection",     "DroneLevelSelection", "GameplayLevelSelection",
                         "CollectorSelection", "Instructions",        "Credits"};
  for (const char* m : menus) {
    Start(m);
    // Hidden buttons count too, so a plain button on a closed panel also fails here.
    EXPECT_TRUE(rt->World().FindObjectsOfType<kx::Button>(true).empty()) << m << " has a plain button";
    auto buttons = rt->World().FindObjectsOfType<Nimbra::UI::BaseButton>(true);
    EXPECT_FALSE(buttons.empty()) << m;
    for (Nimbra::UI::BaseButton* b : buttons) {
      std::string where = std::string(m) + " / " + b->gameObject()->Name();
      auto* hover = b->GetComponent<UI::PointerHover>();
      // Looks at the calls saved with the hover event: a hover component with an empty list would
      // still be silent.
      EXPECT_TRUE(hover && !hover->onPointerEnter.PersistentCalls().empty()) << where << ": no hover sound";
      bool sounds = false;
      for (auto& call : b->onClick.PersistentCalls()) {
        // Any one call is enough, and there are three ways to qualify: a PlaySwoosh operation,
        // Play on an AudioSource, or a target whose type name begins with "Korvex.UI.Menu.".
        const std::string type(rt->Registry().TypeNameOf(call.target.Get()));
        // The shooter menu's screens raise the click sound themselves.
        sounds = sounds || call.operation == "PlaySwoosh" ||
                 (type == "AudioSource" && call.operation == "Play") || type.rfind("Korvex.UI.Menu.", 0) == 0;
      }
      EXPECT_TRUE(sounds) << where << ": no click sound";
    }
  }
}

// The volume sliders reach every sound of the game: each sound source in the levels carries the
// music or the effects volume applier.
TEST_F(SceneTableTest, EverySoundSourceOfEverySceneFollowsAStoredVolume) {
  int sources = 0;
  // Keeps the loop from passing on an empty or shortened build list.
  ASSERT_GT(kx::SceneManager::sceneCountInBuildSettings(), 20);
  for (int i = 0; i < kx::SceneManager::sceneCountInBuildSettings(); ++i) {
    std::string scene = kx::SceneManager::SceneNameOf(i);
    Start(scene);
    for (kx::AudioSource* s : rt->World().FindObjectsOfType<kx::AudioSource>(true)) {
      kx::GameObject* go = s->gameObject();
      ++sources;
      // The applier must sit on the same object as the source, since GetComponent is asked of that
      // object alone. A new sound in any scene, hidden or not, needs one of the two beside it.
      EXPECT_TRUE(go->GetComponent<Quillon::Vellum::CheckSFXVolume>() ||
                  go->GetComponent<Quillon::Vellum::CheckMusicVolume>())
          << scene << ": '" << go->Name()
          << "' plays sound without Quillon.Vellum.CheckSFXVolume or CheckMusicVolume";
    }
  }
}

}  // namespace
}  // namespace Korvex::test
