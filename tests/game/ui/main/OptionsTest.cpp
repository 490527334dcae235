// The options screen of the main menu: what each control stores, shows and applies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "game/ui/main/OptionsMenuNew.h"
#include "tests/game/ui/menu/MenuSceneFixture.h"

namespace Korvex::test {
namespace {

using Quillon::Vellum::OptionsMenuNew;

// Press looks this name up in the registry and fails the test if no type is registered under it.
const std::string OM = "Quillon.Vellum.OptionsMenuNew";
// Ends in a slash so that the helpers can append a row path directly.
const std::string S = "Canvas/Settings/";

class OptionsTest : public MenuSceneFixture {
 protected:
  void SetUp() override {
    MenuSceneFixture::SetUp();
    // Quality settings are static and outlive the runtime, so they are reset before the menu
    // starts and again afterwards. The base SetUp has already emptied the stored preferences,
    // which means this start sees no earlier choice.
    kx::QualitySettings::Reset();
    Start("MainMenu");
  }
  void TearDown() override {
    kx::QualitySettings::Reset();
    MenuSceneFixture::TearDown();
  }
  // Looked up on each call instead of being kept, because a test may start the menu scene again
  // and leave an older pointer behind.
  OptionsMenuNew* Options() { return Get<OptionsMenuNew>("Menu Rig"); }
  void Do(const std::string& op) { Press("Menu Rig", OM, op); }
  // There is no null check here: a row path that does not exist in the scene crashes the test
  // instead of failing an expectation.
  std::string Label(const std::string& row) { return Get<kx::Text>(S + row + "/Switch/Face/Label")->text; }
  // Reads the object's own flag, not activeInHierarchy, so an underline counts as shown even while
  // the panel around it is closed.
  bool Line(const std::string& path) { return Object(S + path + "/Face/Line")->activeSelf(); }
  kx::Slider* SliderAt(const std::string& row) { return Get<kx::Slider>(S + row + "/Slider"); }
};

// With nothing stored, shadows and textures act like a stored 0: no cascades at distance 0, and a
// texture reduction of 2 - 0 = 2. Vertical sync is the exception among the labels checked here, as
// it starts on.
TEST_F(OptionsTest, AFreshInstallStartsHardcoreSilentWithShadowsOffAndTheLowestTextures) {
  EXPECT_TRUE(Line("Game Panel/Difficulty/Hardcore Button"));
  EXPECT_FALSE(Line("Game Panel/Difficulty/Normal Button"));
  for (const char* s : {"Game Panel/Music Volume", "Game Panel/Effects Volume", "Controls Panel/Look X",
                        "Controls Panel/Look Y", "Controls Panel/Smoothing"})
    EXPECT_FLOAT_EQ(SliderAt(s)->value(), 0.0f) << s;
  EXPECT_EQ(Label("Game Panel/Show HUD"), "off");
  EXPECT_EQ(Label("Game Panel/Tool Tips"), "off");
  EXPECT_EQ(kx::QualitySettings::shadowCascades(), 0);
  EXPECT_FLOAT_EQ(kx::QualitySettings::shadowDistance(), 0.0f);
  EXPECT_TRUE(Line("Video Panel/Shadows/Off Button"));
  EXPECT_EQ(kx::QualitySettings::globalTextureReduction(), 2);
  EXPECT_TRUE(Line("Video Panel/Textures/Low Button"));
  EXPECT_EQ(Label("Video Panel/Vertical Sync"), "on");
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

// The operation, the key and the row are listed apart because they do not always share a name:
// InvertMouse, for one, stores under "Inverted".
TEST_F(OptionsTest, EachSwitchFlipsOnlyItsOwnKeyBetweenZeroAndOne) {
  struct Switch {
    const char* op;
    const char* key;
    const char* row;
  };
  const Switch switches[] = {
      {"ShowHUD", "ShowHUD", "Game Panel/Show HUD"},
      {"ToolTips", "ToolTips", "Game Panel/Tool Tips"},
      {"MobileSFXMute", "Mobile_MuteSfx", "Game Panel/Mute Effects"},
      {"MobileMusicMute", "Mobile_MuteMusic", "Game Panel/Mute Music"},
      {"MotionBlur", "MotionBlur", "Video Panel/Motion Blur"},
      {"AmbientOcclusion", "AmbientOcclusion", "Video Panel/Ambient Occlusion"},
      {"CameraEffects", "CameraEffects", "Video Panel/Camera Effects"},
      {"InvertMouse", "Inverted", "Controls Panel/Invert Mouse"},
  };
  for (const Switch& s : switches) {
    SCOPED_TRACE(s.op);
    Do(s.op);
    // The fallback of -1 tells a key that was never written from one that holds 0.
    EXPECT_EQ(kx::Prefs::GetInt(s.key, -1), 1);
    EXPECT_EQ(Label(s.row), "on");
    for (const Switch& other : switches)
      if (&other != &s) {
        // Here the fallback is 0, since the other keys may not have been written yet and a missing
        // key counts as off.
        EXPECT_EQ(kx::Prefs::GetInt(other.key, 0), 0) << other.key;
      }
    // The second press also puts the switch back to 0, so the next round again finds all the
    // others off.
    Do(s.op);
    EXPECT_EQ(kx::Prefs::GetInt(s.key, -1), 0);
    EXPECT_EQ(Label(s.row), "off");
  }
}

// This switch is not in the table above because it starts on: its first press has to store 0, not
// 1.
TEST_F(OptionsTest, TheGrenadeArcSwitchStartsOnAndStoresItsChoiceForTheNextStart) {
  EXPECT_EQ(Label("Controls Panel/Grenade Bounces"), "on");
  Do("GrenadeBounces");
  EXPECT_EQ(kx::Prefs::GetInt("GrenadeBounces", -1), 0);
  EXPECT_EQ(Label("Controls Panel/Grenade Bounces"), "off");
  EXPECT_EQ(kx::Prefs::GetInt("Inverted", 0), 0);
  // Starting again shows that "off" comes from the stored 0, as an absent key would bring the
  // label back to "on".
  Start("MainMenu");
  EXPECT_EQ(Label("Controls Panel/Grenade Bounces"), "off");
  Do("GrenadeBounces");
  EXPECT_EQ(kx::Prefs::GetInt("GrenadeBounces", -1), 1);
  EXPECT_EQ(Label("Controls Panel/Grenade Bounces"), "on");
}

// A press swaps 0 and 1 only. A stored 5 is neither, so it stays 5 and the label stays "on". The
// menu is started again after the write because the first start had already set the label.
TEST_F(OptionsTest, AStoredValueOtherThanZeroOrOneShowsOnAndIsLeftAlone) {
  kx::Prefs::SetInt("ToolTips", 5);
  Start("MainMenu");
  EXPECT_EQ(Label("Game Panel/Tool Tips"), "on");
  Do("ToolTips");
  EXPECT_EQ(kx::Prefs::GetInt("ToolTips", 0), 5);
  EXPECT_EQ(Label("Game Panel/Tool Tips"), "on");
}

// The stored number and the applied setting are checked together for each choice, as they run on
// different scales.
TEST_F(OptionsTest, QualityChoicesAreStoredAppliedAndUnderlined) {
  struct Case {
    const char* op;
    int cascades;
    float distance;
    const char* shown;
  };
  const Case shadows[] = {
      {"ShadowsHigh", 4, 500.0f, "High"}, {"ShadowsLow", 2, 75.0f, "Low"}, {"ShadowsOff", 0, 0.0f, "Off"}};
  for (int i = 0; i < 3; ++i) {
    const Case& c = shadows[i];
    SCOPED_TRACE(c.op);
    Do(c.op);
    // The table runs from high to off while the stored value falls: ShadowsHigh at i = 0 stores 2,
    // ShadowsLow stores 1 and ShadowsOff stores 0.
    EXPECT_EQ(kx::Prefs::GetInt("Shadows", -1), 2 - i);
    EXPECT_EQ(kx::QualitySettings::shadowCascades(), c.cascades);
    EXPECT_FLOAT_EQ(kx::QualitySettings::shadowDistance(), c.distance);
    // Compares all three underlines with the expected name, so the previous choice must lose its
    // line when the new one gains it.
    for (const char* b : {"Off", "Low", "High"})
      EXPECT_EQ(Line(std::string("Video Panel/Shadows/") + b + " Button"), std::string(b) == c.shown) << b;
  }
  const char* textures[] = {"TexturesLow", "TexturesMed", "TexturesHigh"};
  for (int i = 0; i < 3; ++i) {
    Do(textures[i]);
    EXPECT_EQ(kx::Prefs::GetInt("Textures", -1), i);
    // A reduction counts downwards in quality, so it mirrors the stored value: TexturesLow stores
    // 0 and gives 2, TexturesHigh stores 2 and gives 0.
    EXPECT_EQ(kx::QualitySettings::globalTextureReduction(), 2 - i);
  }
  // Difficulty is kept in two keys, not one. Choosing normal therefore has to write 0 to the
  // hardcore key as well, and the -1 fallback below shows that it was written and not just absent.
  Do("HardcoreDifficulty");
  EXPECT_EQ(kx::Prefs::GetInt("HardCoreDifficulty", 0), 1);
  Do("NormalDifficulty");
  EXPECT_EQ(kx::Prefs::GetInt("NormalDifficulty", 0), 1);
  EXPECT_EQ(kx::Prefs::GetInt("HardCoreDifficulty", -1), 0);
  EXPECT_TRUE(Line("Game Panel/Difficulty/Normal Button"));
  EXPECT_FALSE(Line("Game Panel/Difficulty/Hardcore Button"));
}

// Vertical sync starts on, so the first press turns it off. The full screen mode is read first
// instead of assumed, and the second press puts it back as it was.
TEST_F(OptionsTest, VerticalSyncAndFullScreenSwitchTheWindowSettingsAndShowThem) {
  Do("vsync");
  EXPECT_EQ(kx::QualitySettings::vSyncCount(), 0);
  EXPECT_EQ(Label("Video Panel/Vertical Sync"), "off");
  Do("vsync");
  EXPECT_EQ(kx::QualitySettings::vSyncCount(), 1);
  bool before = kx::Screen::fullScreen();
  Do("FullScreen");
  EXPECT_EQ(kx::Screen::fullScreen(), !before);
  EXPECT_EQ(Label("Video Panel/Full Screen"), before ? "off" : "on");
  Do("FullScreen");
  EXPECT_EQ(kx::Screen::fullScreen(), before);
}

// No frame runs between setting a slider and reading its key. A handler that used a value
// remembered from the last frame would store the old 0 here.
TEST_F(OptionsTest, SlidersStoreTheValueTheyHaveNowNotLastFrames) {
  struct Case {
    const char* row;
    const char* key;
    float value;
  };
  const Case cases[] = {{"Game Panel/Music Volume", "MusicVolume", 0.7f},
                        {"Game Panel/Effects Volume", "SFXVolume", 0.4f},
                        {"Controls Panel/Look X", "XSensitivity", 2.5f},
                        {"Controls Panel/Look Y", "YSensitivity", 1.5f},
                        {"Controls Panel/Smoothing", "MouseSmoothing", 0.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    SliderAt(c.row)->SetValue(c.value);  // its handler runs in this same frame
    EXPECT_FLOAT_EQ(kx::Prefs::GetFloat(c.key, -1.0f), c.value);
  }
  // The music already playing follows at once.
  EXPECT_FLOAT_EQ(Get<kx::AudioSource>("Music")->volume, 0.7f);
}

TEST_F(OptionsTest, TheStoredChoicesComeBackWhenTheMenuStartsAgain) {
  SliderAt("Game Panel/Music Volume")->SetValue(0.8f);
  Do("ShadowsLow");
  Do("TexturesMed");
  Do("MotionBlur");
  Do("NormalDifficulty");
  // Clears what the presses above applied directly, so the cascades and the texture reduction
  // checked below can only come from the stored choices.
  kx::QualitySettings::Reset();
  Start("MainMenu");
  EXPECT_FLOAT_EQ(SliderAt("Game Panel/Music Volume")->value(), 0.8f);
  // ShadowsLow stored 1, which gives two cascades on start; TexturesMed stored 1, which gives a
  // reduction of 2 - 1 = 1.
  EXPECT_EQ(kx::QualitySettings::shadowCascades(), 2);
  EXPECT_EQ(kx::QualitySettings::globalTextureReduction(), 1);
  EXPECT_TRUE(Line("Video Panel/Textures/Medium Button"));
  EXPECT_EQ(Label("Video Panel/Motion Blur"), "on");
  EXPECT_TRUE(Line("Game Panel/Difficulty/Normal Button"));
  // Camera effects are not restored: the label keeps the content's text.
  Do("CameraEffects");
  Start("MainMenu");
  EXPECT_EQ(Label("Video Panel/Camera Effects"), "off");
}

// The two keys hold different levels so that the result shows which was read: the desktop value 2
// would give 4 cascades and distance 500, the mobile value 1 gives 2 and 75.
TEST_F(OptionsTest, OnAPhoneTheDesktopShadowChoiceIsIgnoredAtStart) {
  kx::Prefs::SetInt("Shadows", 2);
  kx::Prefs::SetInt("MobileShadows", 1);
  kx::QualitySettings::Reset();
  Options()->platform = Quillon::Vellum::Platform::Mobile;
  // Called directly on the component whose platform was just changed, because starting the scene
  // again would build a new one.
  Options()->Start();
  EXPECT_EQ(kx::QualitySettings::shadowCascades(), 2);
  EXPECT_FLOAT_EQ(kx::QualitySettings::shadowDistance(), 75.0f);
}

TEST_F(OptionsTest, ADamagedSettingsFileIsReportedKeptAsideAndTheMenuStartsFromDefaults) {
  kx::Prefs::SetFloat("MusicVolume", 0.5f);
  std::filesystem::path file = kx::Prefs::Store().FilePath();
  const std::string garbage = "{\"MusicVolume\": 0.5, broken";
  {
    // The inner scope closes the stream, which puts the text on disk before Reload reads the file.
    std::ofstream out(file, std::ios::trunc);
    out << garbage;
  }
  // Cleared so that the message looked for next must come from this reload.
  kx::Log::Clear();
  kx::Prefs::Reload();
  EXPECT_TRUE(Logged("is damaged"));
  Start("MainMenu");
  // The broken text still contains a readable 0.5, but nothing is taken from it: the slider falls
  // back to 0.
  EXPECT_FLOAT_EQ(SliderAt("Game Panel/Music Volume")->value(), 0.0f);
  // The player is told on the menu, with the name of the copy.
  const std::string notice = "Canvas/First Menu/Settings Notice";
  EXPECT_TRUE(Active(notice));
  const std::string& said = Get<kx::Text>(notice)->text;
  EXPECT_NE(said.find("could not be read"), std::string::npos) << said;
  EXPECT_NE(said.find(kx::Prefs::Store().DamagedCopy().filename().string()), std::string::npos) << said;
  // A change made now is kept on disk again.
  SliderAt("Game Panel/Music Volume")->SetValue(0.3f);
  // Reading the file again shows that 0.3 reached the disk and was not just held in memory. This
  // reload finds a sound file, which is why the notice is gone on the next start.
  kx::Prefs::Reload();
  EXPECT_FLOAT_EQ(kx::Prefs::GetFloat("MusicVolume", -1.0f), 0.3f);
  Start("MainMenu");
  EXPECT_FALSE(Active(notice));
  // The damaged file stays beside the new one, byte for byte.
  bool kept = false;
  for (auto& e : std::filesystem::directory_iterator(file.parent_path())) {
    // Searching backwards from position 0 can match only at the very beginning, so this tests the
    // prefix and leaves the rest of the name open.
    if (e.path().filename().string().rfind("settings.json.damaged-", 0) != 0) continue;
    std::ifstream in(e.path());
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One copy with exactly the same bytes is enough; another damaged file with different contents
    // does not undo the match.
    kept = kept || body == garbage;
    std::filesystem::remove(e.path());
  }
  EXPECT_TRUE(kept);
}

}  // namespace
}  // namespace Korvex::test
