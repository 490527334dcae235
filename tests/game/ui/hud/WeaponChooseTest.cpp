// The weapon-choice panels: what their buttons show, and what a choice asks of the player.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/ui/hud/WeaponChoose.h"
#include "game/ui/hud/WeaponChooseButton.h"
#include "game/ui/hud/WeaponIconSnapshots.h"
#include "tests/game/ui/hud/HudFixture.h"

namespace Korvex::test {
namespace {

using namespace Korvex::UI;

// Fixture for the weapon panels. It listens to the swap and drop requests and writes each one down
// as text, such as "swap 1", so a test can compare what was asked, with which slot and in what
// order. The player from HudWorld hears the same swap events, so a test can also check what the
// request did.
class WeaponChoice : public HudWorld {
 protected:
  void SetUp() override {
    HudWorld::SetUp();
    ui.SetScreenSize(1280, 720);
    Events::SwapWeaponRequested.Subscribe(this, &WeaponChoice::OnSwap);
    Events::DropWeaponRequested.Subscribe(this, &WeaponChoice::OnDrop);
    icons = std::make_shared<WeaponIcons>();
    rifleIcon = kx::Sprite::Create(std::make_shared<kx::Texture>(8, 8, "rifle"), "rifle");
    // "Rifle" is the one tag with an entry, so a gun with another tag, such as "Pistol", stands
    // for the case without an icon.
    icons->weaponIconInfos.push_back({rifleIcon, "Rifle"});
  }
  void OnSwap(int slot) { requests.push_back("swap " + std::to_string(slot)); }
  void OnDrop(int slot) { requests.push_back("drop " + std::to_string(slot)); }

  // A panel of `count` buttons in a row, 120 canvas units apart, centred on the screen.
  template <class Panel, class Button>
  Panel* MakePanel(int count) {
    // Awake is held back while the tree is built, because the panel and its buttons get their
    // icons, images, texts and sprites only after AddComponent. Releasing it earlier would let
    // Awake run on half-filled components.
    world->HoldAwake();
    auto* panel = Add<Panel>(canvas, "Panel", {}, {1280, 720});
    panel->weaponIcons = icons;
    for (int i = 0; i < count; ++i) {
      GameObject* b =
          Child(panel->gameObject(), "Slot " + std::to_string(i), {ButtonX(i, count), 0}, {100, 100});
      b->AddComponent<kx::Image>();
      auto* button = b->AddComponent<Button>();
      auto* icon = Add<kx::Image>(b, "Icon");
      // The icon and the text lie over the button's own Image. With raycastTarget off they don't
      // take the pointer hit, which has to reach the button below them.
      icon->raycastTarget = false;
      auto* text = Add<kx::Text>(b, "Rounds");
      text->raycastTarget = false;
      button->imageWeapon = icon;
      button->textInfo = text;
      // Each button gets its own pair of sprites, so comparing sprite pointers tells the normal
      // look from the lit one and one button from another.
      button->spriteButton = kx::Sprite::Create(std::make_shared<kx::Texture>(4, 4, "normal"), "normal");
      button->spriteButtonSelected = kx::Sprite::Create(std::make_shared<kx::Texture>(4, 4, "lit"), "lit");
      panel->buttons.emplace_back(button);
    }
    world->ReleaseAwake();
    Subscribed(panel);
    return panel;
  }
  // Centres the row on x = 0. With count 4 the offsets are -1.5, -0.5, 0.5 and 1.5, giving -180,
  // -60, 60 and 180; with count 1 the button sits at 0. Buttons are 100 wide, so 20 units stay
  // free between neighbours.
  static float ButtonX(int i, int count) {
    return (static_cast<float>(i) - 0.5f * static_cast<float>(count - 1)) * 120.0f;
  }
  WeaponChooseButton* Button(WeaponChoose* panel, int i) const {
    return panel->buttons[static_cast<size_t>(i)].Get();
  }

  std::shared_ptr<WeaponIcons> icons;
  kx::SpritePtr rifleIcon;
  std::vector<std::string> requests;
};

TEST_F(WeaponChoice, EachButtonShowsItsSlotsIconAndAllItsRoundsAndSpareButtonsStandEmpty) {
  PlayerWeapon* rifle = MakeGun("Rifle");
  // The text is magazine plus reserve: 30 + 90 gives the "120" expected for button 0, and the
  // pistol's 7 + 0 gives "7".
  rifle->BulletsInMag = 30;
  rifle->BulletsAmount = 90;
  PlayerWeapon* pistol = MakeGun("Pistol");  // no icon for its tag
  pistol->BulletsInMag = 7;
  pistol->BulletsAmount = 0;
  MakeArmedPlayer({rifle, pistol}, rifle);
  // Slot 2 stays empty on purpose. The gun in slot 3 must appear on button 3 with id 3, which
  // would fail if the panel packed the guns together. Its rounds are the ones MakeGun gives, 60 in
  // all.
  player->weaponSettings.AllWeapons[3] = MakeGun("Rifle");
  auto* panel = MakePanel<WeaponChooseDesktop, WeaponChooseButton>(10);
  Events::WeaponChooseStartRequest.Call();
  ASSERT_TRUE(Shown(panel));
  struct Expected {
    int id;
    const char* text;
    bool icon;
  };
  // An empty slot gives id -1, no text and an invisible icon. The pistol's row shows that a
  // missing icon alone doesn't empty a button: its id and rounds remain.
  const Expected expected[] = {{0, "120", true}, {1, "7", false}, {-1, "", false}, {3, "60", true},
                               {-1, "", false},  {-1, "", false}, {-1, "", false}, {-1, "", false},
                               {-1, "", false},  {-1, "", false}};
  for (int i = 0; i < 10; ++i) {
    WeaponChooseButton* b = Button(panel, i);
    EXPECT_EQ(b->buttonID, expected[i].id) << "button " << i;
    EXPECT_EQ(b->textInfo->text, expected[i].text) << "button " << i;
    EXPECT_EQ(b->imageWeapon->sprite != nullptr, expected[i].icon) << "button " << i;
    EXPECT_EQ(b->imageWeapon->color.a, expected[i].icon ? 1.0f : 0.0f) << "button " << i;
  }
  EXPECT_EQ(Button(panel, 0)->imageWeapon->sprite, rifleIcon);
  EXPECT_EQ(icons->GetIconByGameObjectTag("rifle"), nullptr) << "tags match exactly";
}

TEST_F(WeaponChoice, IconsKeepTheirColourAndOnlyTheAlphaFollowsTheIcon) {
  MakePlayer();
  auto* panel = MakePanel<WeaponChooseDesktop, WeaponChooseButton>(1);
  WeaponChooseButton* b = Button(panel, 0);
  // Three different colour channels and an alpha of 0.5, which is neither result, so a call that
  // touched the colour or left the alpha alone would show up.
  b->imageWeapon->color = kx::Color(0.2f, 0.4f, 0.6f, 0.5f);
  b->SetWeaponIcon(rifleIcon);
  EXPECT_EQ(b->imageWeapon->color, kx::Color(0.2f, 0.4f, 0.6f, 1.0f));
  b->SetWeaponIcon(nullptr);
  EXPECT_EQ(b->imageWeapon->color, kx::Color(0.2f, 0.4f, 0.6f, 0.0f));
}

TEST_F(WeaponChoice, ReleasingTheKeyOverAButtonSwapsToItsSlot) {
  PlayerWeapon* rifle = MakeGun("Rifle");
  PlayerWeapon* pistol = MakeGun("Pistol");
  MakeArmedPlayer({rifle, pistol}, rifle);
  auto* panel = MakePanel<WeaponChooseDesktop, WeaponChooseButton>(4);
  Events::WeaponChooseStartRequest.Call();
  // Button 1 of 4 is centred at x = -60, and y = 10 is well inside its half height of 50.
  Pointer({ButtonX(1, 4), 10});
  EXPECT_EQ(panel->selectedButtonId, 1);
  EXPECT_EQ(Button(panel, 1)->GetComponent<kx::Image>()->sprite, Button(panel, 1)->spriteButtonSelected);
  // The finish request stands for letting go of the key. It sends the choice made by hovering, and
  // no click is involved.
  Events::WeaponChooseFinishRequest.Call();
  EXPECT_EQ(requests, (std::vector<std::string>{"swap 1"}));
  EXPECT_EQ(player->CurrentWeaponIndex(), 1) << "the player takes the request";
  Step(2);
  EXPECT_FALSE(Shown(panel));
  Events::WeaponChooseFinishRequest.Call();  // already closed: nothing more
  EXPECT_EQ(requests.size(), 1u);
}

TEST_F(WeaponChoice, ReleasingTheKeyOutsideEveryButtonOrOverAnEmptyOneSendsMinusOne) {
  PlayerWeapon* rifle = MakeGun("Rifle");
  MakeArmedPlayer({rifle}, rifle);
  auto* panel = MakePanel<WeaponChooseDesktop, WeaponChooseButton>(4);
  Events::WeaponChooseStartRequest.Call();
  Pointer({ButtonX(0, 4), 0});
  // y = 300 is far above the buttons, which reach only to 50, so the pointer leaves button 0
  // without entering another.
  Pointer({0, 300});  // off the buttons: the exit clears the choice
  EXPECT_EQ(panel->selectedButtonId, -1);
  EXPECT_EQ(Button(panel, 0)->GetComponent<kx::Image>()->sprite, Button(panel, 0)->spriteButton);
  Events::WeaponChooseFinishRequest.Call();
  // The panel gets two frames to close before it is asked to open again.
  Step(2);
  Events::WeaponChooseStartRequest.Call();
  Pointer({ButtonX(3, 4), 0});  // an empty slot
  Events::WeaponChooseFinishRequest.Call();
  EXPECT_EQ(requests, (std::vector<std::string>{"swap -1", "swap -1"}));
  // A swap to -1 is still sent, but it must leave the player as he was: same slot, gun still in
  // hand.
  EXPECT_EQ(player->CurrentWeaponIndex(), 0);
  EXPECT_FALSE(player->IsUnarmedMode());
}

TEST_F(WeaponChoice, EachShowingStartsWithNoChoiceAndFreshCounts) {
  PlayerWeapon* rifle = MakeGun("Rifle");
  rifle->BulletsInMag = 30;
  rifle->BulletsAmount = 0;
  MakeArmedPlayer({rifle}, rifle);
  auto* panel = MakePanel<WeaponChooseDesktop, WeaponChooseButton>(2);
  Events::WeaponChooseStartRequest.Call();
  // Choosing through the method, without a pointer, leaves nothing hovering over the button, so
  // the -1 after the second start can only come from the panel's own reset.
  panel->OnButtonSelected(0);
  Events::WeaponChooseFinishRequest.Call();
  Step(2);
  // The count changes while the panel is closed. With no reserve the text is the magazine alone,
  // so "12" instead of "30" proves that the rounds are read again at each start.
  rifle->BulletsInMag = 12;
  Events::WeaponChooseStartRequest.Call();
  EXPECT_EQ(panel->selectedButtonId, -1);
  EXPECT_EQ(Button(panel, 0)->textInfo->text, "12");
}

TEST_F(WeaponChoice, WithoutAWindowEachGunTemplateGetsAPlateNamedAfterItsTagAndTheButtonsShowIt) {
  GameObject* shotgunTemplate = MakeGun("Shotgun")->gameObject();
  // The template is a separate, inactive object and not the gun the player holds. The two are
  // linked only by the tag "Shotgun".
  shotgunTemplate->SetActive(false);
  PlayerWeapon* shotgun = MakeGun("Shotgun");
  MakeArmedPlayer({shotgun}, shotgun);
  auto* panel = MakePanel<WeaponChooseDesktop, WeaponChooseButton>(2);
  // The snapshots component needs its icon list and templates before its Awake runs. The plate is
  // looked up straight after the release, with no frame between.
  world->HoldAwake();
  auto* snapshots = Create("Icons")->AddComponent<WeaponIconSnapshots>();
  snapshots->weaponIcons = icons;
  // The null entry checks that a gap in the list is passed over and doesn't stop the other plates.
  snapshots->weapons = {shotgunTemplate, nullptr};
  world->ReleaseAwake();
  kx::SpritePtr plate = icons->GetIconByGameObjectTag("Shotgun");
  ASSERT_NE(plate, nullptr);
  EXPECT_EQ(plate->name, "Shotgun");
  EXPECT_EQ(plate->texture->Width(), 2 * plate->texture->Height());
  EXPECT_EQ(icons->GetIconByGameObjectTag("Rifle"), rifleIcon) << "other entries stay";
  // The panel was built before the plate existed but shares the same icon list, so the new plate
  // shows up on the next start.
  Events::WeaponChooseStartRequest.Call();
  EXPECT_EQ(Button(panel, 0)->imageWeapon->sprite, plate);
}

// Fixture for the touch panel: three buttons, guns in slots 0 and 1, slot 2 empty. SetUp already
// opens the panel, so every test starts with it showing, and a further start request closes it.
class MobileChoice : public WeaponChoice {
 protected:
  void SetUp() override {
    WeaponChoice::SetUp();
    PlayerWeapon* rifle = MakeGun("Rifle", true);
    PlayerWeapon* pistol = MakeGun("Pistol", true);
    MakeArmedPlayer({rifle, pistol}, rifle);
    panel = MakePanel<WeaponChooseMobile, WeaponChooseButtonMobile>(3);
    Events::WeaponChooseStartRequest.Call();
    Step();
  }
  // The cast holds because SetUp builds this panel with WeaponChooseButtonMobile only.
  WeaponChooseButtonMobile* MobileButton(int i) const {
    return static_cast<WeaponChooseButtonMobile*>(Button(panel, i));
  }
  // A finger on button i for `seconds`, then lifted and gone.
  void Touch(int i, float seconds) {
    kx::Vec2 at{ButtonX(i, 3), 0};
    Pointer(at, true, true, false);
    // Time is counted from the end of the press frame, in unscaled time. The 1e-4 margin in the
    // loop keeps a rounding error from adding one more frame to the hold.
    float start = world->time().unscaledTime;
    while (world->time().unscaledTime - start < seconds - 1e-4f) Pointer(at, true);
    Pointer(at, false, false, true);
    // A lifted finger is no longer over anything, so the pointer moves off the row before the next
    // touch.
    Pointer({0, 320});
  }
  WeaponChooseMobile* panel = nullptr;
};

TEST_F(MobileChoice, TheChooseButtonTogglesThePanel) {
  EXPECT_TRUE(Shown(panel));
  // There is no finish request on this panel: the same start event closes it when it is open and
  // opens it when it is closed.
  Events::WeaponChooseStartRequest.Call();
  Step(2);
  EXPECT_FALSE(Shown(panel));
  Events::WeaponChooseStartRequest.Call();
  EXPECT_TRUE(Shown(panel));
  EXPECT_TRUE(requests.empty()) << "only a button asks for anything";
}

TEST_F(MobileChoice, ATapShorterThanASecondSwaps) {
  // 0.9 s stays under the one-second limit, so the release counts as a tap and swaps.
  Touch(1, 0.9f);
  EXPECT_EQ(requests, (std::vector<std::string>{"swap 1"}));
  Step(2);
  EXPECT_FALSE(Shown(panel));
  EXPECT_EQ(player->CurrentWeaponIndex(), 1);
}

TEST_F(MobileChoice, AOneSecondHoldDropsAtThatMomentAndTheReleaseDoesNothing) {
  kx::Vec2 at{ButtonX(1, 3), 0};
  // The finger stays down until a request arrives. The 2 s bound on pressedTime ends the loop if
  // no drop comes, so the test fails instead of hanging.
  Pointer(at, true, true, false);
  while (requests.empty() && MobileButton(1)->pressedTime < 2.0f) Pointer(at, true);
  EXPECT_EQ(requests, (std::vector<std::string>{"drop 1"}));
  // The drop comes in the first frame that reaches one second, so the time may run over by up to
  // one frame.
  EXPECT_NEAR(MobileButton(1)->pressedTime, 1.0f, 1.0f / 60.0f);
  // isUsed marks the press as spent. Without it the release below would send a swap after the
  // drop.
  EXPECT_TRUE(MobileButton(1)->isUsed);
  EXPECT_FALSE(player->weaponSettings.AllWeapons[1]) << "the pistol is on the ground";
  Pointer(at, false, false, true);
  Pointer({0, 320});
  EXPECT_EQ(requests.size(), 1u);
}

TEST_F(MobileChoice, AShowingMakesEveryButtonReadyForANewPress) {
  Touch(2, 0.2f);  // an empty slot: a swap to -1, which the player ignores
  EXPECT_EQ(requests, (std::vector<std::string>{"swap -1"}));
  EXPECT_TRUE(MobileButton(2)->isUsed);
  Step(2);
  Events::WeaponChooseStartRequest.Call();
  Step();
  // The mark from the last tap outlives the closing; the new showing is what clears it together
  // with the press state. Otherwise the button would ignore its next press.
  EXPECT_FALSE(MobileButton(2)->isUsed);
  EXPECT_FALSE(MobileButton(2)->isPressed);
  EXPECT_EQ(MobileButton(2)->pressedTime, 0.0f);
  Touch(0, 0.1f);
  EXPECT_EQ(requests.back(), "swap 0");
}

TEST_F(MobileChoice, LeavingAButtonEndsItsPressWithoutAnAction) {
  kx::Vec2 at{ButtonX(0, 3), 0};
  Pointer(at, true, true, false);
  Simulate(0.6f);
  // The finger is still down but outside the button, so this is a slide and not a release.
  Pointer({0, 320}, true);  // slid off
  EXPECT_FALSE(MobileButton(0)->isPressed);
  EXPECT_EQ(MobileButton(0)->pressedTime, 0.0f);
  // 0.6 s before and 1.0 s after make 1.6 s. A press that went on counting would have dropped the
  // gun by now.
  Simulate(1.0f);
  EXPECT_TRUE(requests.empty());
}

}  // namespace
}  // namespace Korvex::test
