// The shooter's menu scene as a player goes through it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "game/input/SaveLoad.h"
#include "game/player/PlayerBehaviour.h"
#include "game/player/PlayerWeapon.h"
#include "game/ui/menu/ShooterMenuScreens.h"
#include "tests/game/ui/menu/MenuSceneFixture.h"
#include "tests/support/TestWorld.h"

namespace Korvex::test {
namespace {

using Nimbra::Bind;
using Nimbra::Events;

constexpr const char* kMenu = "Canvas/Menu";
constexpr const char* kSettings = "Canvas/Settings";
constexpr const char* kWeapon = "Canvas/WeaponChoose";
constexpr const char* kLocation = "Canvas/LocationChoose";
constexpr const char* kDownloading = "Canvas/Downloading";
// Press takes a full component type name, so this prefix is joined with the short names used
// below.
const std::string M = "Korvex.UI.Menu.";

// Names of bus events in the order they were raised.
struct Recorder {
  std::vector<std::string> calls;
  void Click() { calls.push_back("click"); }
  void Weapon() { calls.push_back("weapon"); }
  void Location() { calls.push_back("location"); }
  void Menu() { calls.push_back("menu"); }
  void Settings() { calls.push_back("settings"); }
  void Download(int i) { calls.push_back("download " + std::to_string(i)); }
  // Handlers are bound to this object, and events raised before this call are not recorded. Where
  // a test calls it decides which clicks appear in the list.
  void Watch() {
    Events::MenuClickSound += Bind(this, &Recorder::Click);
    Events::RequestMenuWeapon += Bind(this, &Recorder::Weapon);
    Events::RequestMenuLocation += Bind(this, &Recorder::Location);
    Events::RequestMenu += Bind(this, &Recorder::Menu);
    Events::RequestMenuSettings += Bind(this, &Recorder::Settings);
    Events::RequestMenuDownloading += Bind(this, &Recorder::Download);
  }
};

class ShooterMenuTest : public MenuSceneFixture {
 protected:
  void SetUp() override {
    MenuSceneFixture::SetUp();
    Start("ShooterMenu");
  }
  // Only the named screen is up.
  void ExpectOnly(const char* screen) {
    // Compares as std::string, since == on two const char* would compare addresses. Every screen
    // is checked, so a second screen left up fails as well as the named one being down.
    for (const char* s : {kMenu, kSettings, kWeapon, kLocation, kDownloading})
      EXPECT_EQ(Active(s), std::string(s) == screen) << s;
  }
  UI::Menu::WeaponChoose* Weapons() { return Get<UI::Menu::WeaponChoose>(kWeapon); }
};

TEST_F(ShooterMenuTest, TheMenuShowsByItselfAndEachButtonLeadsToItsScreenAndBack) {
  ExpectOnly(kMenu);
  struct Hop {
    const char* screen;
    const char* type;
    const char* op;
    const char* expected;
  };
  // Each row starts on the screen where the row before it ended, so rows cannot be reordered or
  // removed alone. That is why the step from the menu to the weapons appears twice.
  const Hop hops[] = {
      {kMenu, "Menu", "OnSettings", kSettings},
      {kSettings, "Settings", "OnBack", kMenu},
      {kMenu, "Menu", "OnPlay", kWeapon},
      {kWeapon, "WeaponChoose", "OnBack", kMenu},
      {kMenu, "Menu", "OnPlay", kWeapon},
      {kWeapon, "WeaponChoose", "OnPlay", kLocation},
      {kLocation, "LocationChoose", "OnBack", kWeapon},
      {kWeapon, "WeaponChoose", "OnPlay", kLocation},
  };
  for (const Hop& h : hops) {
    SCOPED_TRACE(std::string(h.screen) + " " + h.op);
    Press(h.screen, M + h.type, h.op);
    Step(2);  // a hide finishes on the next frame
    ExpectOnly(h.expected);
  }
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

TEST_F(ShooterMenuTest, EveryButtonRaisesTheClickSoundBeforeItsRequest) {
  Recorder rec;
  rec.Watch();
  Press(kMenu, M + "Menu", "OnPlay");
  Press(kWeapon, M + "WeaponChoose", "OnNext");
  Press(kWeapon, M + "WeaponChoose", "OnPlay");
  Press(kLocation, M + "LocationChoose", "OnPlay");
  // OnNext changes the gun within its screen and adds just a click, hence the two clicks in a row.
  // No location arrow was pressed, so the 2 belongs to the location the screen opened on.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"click", "weapon", "click", "click", "location", "click",
                                                 "download 2"}));
  // The click reached the sound source.
  EXPECT_TRUE(Get<kx::AudioSource>("Sounds/Click")->isPlaying());
}

TEST_F(ShooterMenuTest, OpeningTheWeaponScreenStoresTheGunShownAndTheArrowsWrapAround) {
  // Nothing is stored yet; opening the screen must write the tag without an arrow being pressed.
  EXPECT_EQ(SaveLoad::WeaponTag(), "");
  Press(kMenu, M + "Menu", "OnPlay");
  Step();
  EXPECT_EQ(SaveLoad::WeaponTag(), "Pistol");
  UI::Menu::WeaponChoose* w = Weapons();
  const std::vector<std::string> order{"Pistol", "AssaultRifle", "Shotgun", "SniperRifle"};
  Press(kWeapon, M + "WeaponChoose", "OnPrevious");
  EXPECT_EQ(SaveLoad::WeaponTag(), "SniperRifle");
  // Starts from SniperRifle, the last entry, so i = 0 wraps to Pistol. With i = 4 the index 4 % 4
  // = 0 gives Pistol again, a second wrap.
  for (int i = 0; i < 5; ++i) {
    Press(kWeapon, M + "WeaponChoose", "OnNext");
    const std::string& expected = order[static_cast<size_t>(i) % order.size()];
    EXPECT_EQ(SaveLoad::WeaponTag(), expected);
    EXPECT_EQ(Get<kx::Text>(std::string(kWeapon) + "/Info")->text, expected);
    int shown = 0;
    // Counts the active models first, then checks that the one left is the expected gun; a
    // previous gun left visible would give 2.
    for (auto& g : w->weapons) shown += g->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(Object("Weapons/" + expected)->activeSelf());
  }
}

TEST_F(ShooterMenuTest, SettingsShowTheStoredValuesAndWriteEachChange) {
  // Stored before the screen opens, because the slider is expected to show it on opening.
  SaveLoad::SetTouchpadSensitivity(42.0f);
  Press(kMenu, M + "Menu", "OnSettings");
  Step();
  auto* look = Get<kx::Slider>(std::string(kSettings) + "/Look/Slider");
  auto* toggle = Get<kx::Toggle>(std::string(kSettings) + "/Auto Shoot/Toggle");
  EXPECT_FLOAT_EQ(look->value(), 42.0f);
  EXPECT_FLOAT_EQ(Get<kx::Slider>(std::string(kSettings) + "/Aim Look/Slider")->value(), 14.0f);
  EXPECT_FALSE(toggle->isOn());

  // Watching starts after OnSettings, whose own click would otherwise be in the list.
  Recorder rec;
  rec.Watch();
  look->SetValue(20.0f);
  EXPECT_FLOAT_EQ(SaveLoad::TouchpadSensitivity(), 20.0f);
  EXPECT_TRUE(rec.calls.empty());  // sliders make no click
  toggle->SetIsOn(true);
  EXPECT_TRUE(SaveLoad::IsAutoShoot());
  EXPECT_EQ(rec.calls, std::vector<std::string>{"click"});
}

TEST_F(ShooterMenuTest, TheBarCountsWholePercentsOverOneSecondOfGameTime) {
  // Slowed down so that a bar driven by real time would move twice as fast as expected and fail.
  kx::Time::SetTimeScale(0.5f);
  // No level has this index: the menu stays, so the bar can be watched to its end.
  Events::RequestMenuDownloading.Call(99);
  auto* text = Get<kx::Text>(std::string(kDownloading) + "/Percent");
  auto* bar = Get<kx::Slider>(std::string(kDownloading) + "/Bar");
  std::vector<int> seen;
  // The sample is taken before the step, so the last one follows 29 frames: 29 / 60 s at half
  // speed is about 0.242 s of game time, which shows as 24.
  for (int i = 0; i < 30; ++i) {
    ASSERT_EQ(text->text, std::to_string(static_cast<int>(bar->value())) + "%");
    seen.push_back(static_cast<int>(bar->value()));
    Step();
  }
  EXPECT_EQ(seen.front(), 0);
  // Half a second of real time at half speed is a quarter of the bar.
  EXPECT_NEAR(seen.back(), 24, 1);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  // 150 frames add 1.25 s of game time, more than the 0.75 s the bar still needs, so it ends and
  // the load is tried.
  Step(150);
  EXPECT_EQ(text->text, "99%");  // the last value shown is below 100
  EXPECT_TRUE(Logged("Downloading: the level with build index 99 could not be loaded"));
}

TEST_F(ShooterMenuTest, PlayLoadsTheChosenLocationByBuildIndexAndThePlayerStartsWithTheChosenGun) {
  Press(kMenu, M + "Menu", "OnPlay");
  Step();
  // Two steps from Pistol pass AssaultRifle and stop at Shotgun, a gun that differs from the one
  // stored on opening. A player who ignored the stored tag would not pass the last check by luck.
  Press(kWeapon, M + "WeaponChoose", "OnNext");
  Press(kWeapon, M + "WeaponChoose", "OnNext");
  ASSERT_EQ(SaveLoad::WeaponTag(), "Shotgun");
  Press(kWeapon, M + "WeaponChoose", "OnPlay");
  Step();
  auto* locations = Get<UI::Menu::LocationChoose>(kLocation);
  // Ends the test on a wrong count, because the loop below indexes the list by the expected names.
  ASSERT_EQ(locations->locations.size(), 3u);
  const std::vector<std::string> names{"ShooterTown", "ShooterZombies", "ShooterTownTouch"};
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(kx::SceneManager::SceneNameOf(locations->locations[i].sceneIndex), names[i]);
  Press(kLocation, M + "LocationChoose", "OnPlay");
  ASSERT_TRUE(RunUntilScene("ShooterTown"));
  Step(120);  // the change of gun plays through the animator
  PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  ASSERT_NE(player, nullptr);
  ASSERT_NE(player->CurrentWeaponBehaviour(), nullptr);
  EXPECT_EQ(player->CurrentWeaponBehaviour()->gameObject()->Tag(), "Shotgun");
}

// Menus built without entries do nothing and say which component is at fault.
class EmptyChoiceTest : public kx::test::TestWorld {};

TEST_F(EmptyChoiceTest, EmptyWeaponAndLocationListsLogTheComponentAndDoNothing) {
  // Handlers and stored values are cleared here because this test builds on the bare world; the
  // empty weapon tag expected below depends on it.
  Nimbra::Events::ResetAllForTests();
  kx::Prefs::DeleteAll();
  auto* w = Create("Guns")->AddComponent<UI::Menu::WeaponChoose>();
  auto* l = Create("Places")->AddComponent<UI::Menu::LocationChoose>();
  int loads = 0;
  // Counts through a pointer to the local, so the total can be read from loads directly.
  struct Counter {
    int* n;
    void On(int) { ++*n; }
  } counter{&loads};
  Events::RequestMenuDownloading += Bind(&counter, &Counter::On);
  // With no entries there is no index to wrap to: these calls must leave the index at 0, store no
  // tag and request no download.
  w->OnNext();
  w->OnPrevious();
  w->UpdateInfo();
  l->OnNext();
  l->OnPlay();
  EXPECT_EQ(w->weaponIndex, 0);
  EXPECT_EQ(SaveLoad::WeaponTag(), "");
  EXPECT_EQ(loads, 0);
  EXPECT_TRUE(Logged("WeaponChoose: 'Guns' has no weapons"));
  EXPECT_TRUE(Logged("LocationChoose: 'Places' has no locations"));
  // The event outlives this test while counter is a local, so the handler is taken off before
  // counter goes out of scope. An equal Bind identifies it.
  Events::RequestMenuDownloading -= Bind(&counter, &Counter::On);
}

}  // namespace
}  // namespace Korvex::test
