// Rebinding keys on the options screen, and the desktop input playing with the new keys.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/InputSystem.h"
#include "engine/ui/Graphics.h"
#include "game/core/InputController.h"
#include "game/input/DesktopInput.h"
#include "game/input/KeyBindings.h"
#include "game/input/KeyHintText.h"
#include "game/ui/main/KeyBindingsMenu.h"
#include "tests/game/ui/menu/MenuSceneFixture.h"

namespace Korvex::test {
namespace {

// Path prefix of the panel, with its closing slash, so a group and an action can be added
// directly: "Movement" and "Jump" lead to ".../Movement/Jump/Face/Key".
const std::string P = "Canvas/Settings/Key Bindings Panel/";

// Fixture that presses keys through the runtime's input, as a player would, and reads the results
// from the texts in the scene. Bindings and preferences are shared state outside the scene, which
// is why several tests put the defaults back at their end.
class KeyBindingsTest : public MenuSceneFixture {
 protected:
  void PressKey(kx::KeyCode k) {
    // Events are fed for coming frames. If the current frame is 10, the key goes down in 11 and up
    // in 13, and the three steps run through both, so no key is left held for the next call.
    int64_t f = rt->Input().Frame() + 1;
    rt->Input().Feed(kx::InputEvent::Key(f, k, true));
    rt->Input().Feed(kx::InputEvent::Key(f + 2, k, false));
    Step(3);
  }
  UI::KeyBindingsMenu* Menu() { return Get<UI::KeyBindingsMenu>("Canvas/Settings/Key Bindings Panel"); }
  kx::Text* KeyText(const std::string& group, const std::string& action) {
    return Get<kx::Text>(P + group + "/" + action + "/Face/Key");
  }
};

TEST_F(KeyBindingsTest, EveryDesktopActionHasARowShowingItsKey) {
  Start("MainMenu");
  // The settings object starts hidden, and a panel inside it can't be active in the scene until it
  // is shown.
  Object("Canvas/Settings")->SetActive(true);
  Press("Menu Rig", "Quillon.Vellum.MainMenuNew", "KeyBindingsPanel");
  Step();
  // The table of actions is the reference. A new action needs a row in the scene, under its group
  // and with its id as the object name, or this test fails.
  EXPECT_EQ(Menu()->rows.size(), KeyBindings::Actions().size());
  for (const KeyBindings::Action& a : KeyBindings::Actions()) {
    kx::Text* t = KeyText(std::string(a.group), std::string(a.id));
    ASSERT_NE(t, nullptr) << a.id;
    EXPECT_EQ(t->text, KeyBindings::DisplayName(a.defaultKey));
  }
  // The loop compares with DisplayName itself, so these two fixed texts are what pins the wording.
  EXPECT_EQ(KeyText("Movement", "Jump")->text, "Space");
  EXPECT_EQ(KeyText("Combat", "Fire")->text, "Left mouse");
}

TEST_F(KeyBindingsTest, AClickThenAKeyRebindsStoresItAndShowsConflicts) {
  Start("MainMenu");
  Object("Canvas/Settings")->SetActive(true);
  Press("Menu Rig", "Quillon.Vellum.MainMenuNew", "KeyBindingsPanel");
  Step();
  Menu()->StartRebind("Jump");
  // While it waits, the row shows a prompt in place of its key.
  EXPECT_EQ(KeyText("Movement", "Jump")->text, "press a key");
  PressKey(kx::KeyCode::J);
  // A binding is stored by key name under "Key." plus the action's id.
  EXPECT_EQ(kx::Prefs::GetString("Key.Jump", ""), "J");
  EXPECT_EQ(KeyText("Movement", "Jump")->text, "J");
  EXPECT_EQ(KeyText("Movement", "Jump")->color, Menu()->keyColor);

  // Crouch onto J clashes with jump: both show it.
  Menu()->StartRebind("Crouch");
  PressKey(kx::KeyCode::J);
  EXPECT_EQ(KeyText("Movement", "Jump")->color, Menu()->conflictColor);
  EXPECT_EQ(KeyText("Movement", "Crouch")->color, Menu()->conflictColor);
  // The note uses the labels the player sees, "Crouch / stand", and not the id "Crouch".
  EXPECT_NE(Get<kx::Text>(P + "Note")->text.find("Jump and Crouch / stand share J"), std::string::npos);
  // Brake and jump may share a key: they are never used at the same time.
  Menu()->StartRebind("CarBrake");
  PressKey(kx::KeyCode::J);
  EXPECT_EQ(KeyBindings::ConflictsOf("CarBrake").size(), 0u);

  // Esc leaves a binding as it was.
  Menu()->StartRebind("Reload");
  PressKey(kx::KeyCode::Escape);
  // Escape cancels the wait and is not taken as the new key, so Reload keeps R and no row is left
  // waiting.
  EXPECT_EQ(KeyBindings::Get("Reload"), kx::KeyCode::R);
  EXPECT_EQ(Menu()->Waiting(), "");

  Menu()->ResetToDefaults();
  // Resetting removes the stored entries instead of writing the defaults into them.
  EXPECT_FALSE(kx::Prefs::HasKey("Key.Jump"));
  EXPECT_FALSE(kx::Prefs::HasKey("Key.Crouch"));
  EXPECT_EQ(KeyText("Movement", "Jump")->text, "Space");
  EXPECT_EQ(KeyText("Movement", "Jump")->color, Menu()->keyColor);
}

TEST_F(KeyBindingsTest, TheInstructionsListTheKeysAsTheyAreBoundNow) {
  // The key is changed before the scene starts, so the text has to be built from the bindings and
  // not from fixed content.
  KeyBindings::Set("Jump", kx::KeyCode::J);
  Start("Instructions");
  const std::string& text = Get<kx::Text>("Canvas/Keyboard/Body")->text;
  // The line break is part of the search, so a longer key name starting with J wouldn't pass.
  EXPECT_NE(text.find("Jump: J\n"), std::string::npos) << text;
  // Space may still appear, since the brake keeps it. Only its pairing with Jump must be gone.
  EXPECT_EQ(text.find("Jump: Space"), std::string::npos) << text;
  EXPECT_NE(text.find("Brake (driving): Space\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Gun slots: 1 to 9\n"), std::string::npos) << text;
}

TEST(KeyHintText, HintsNameTheKeysAsBoundInShortAndLeaveOtherBracesAlone) {
  // No scene is started here, and bindings changed by another test would alter every expected
  // text.
  KeyBindings::ResetToDefaults();
  const std::string town =
      "WASD move  {Run} run  {Fire} fire  {Aim} aim on/off  {Reload} reload  hold {Grenade} grenade  hold "
      "{ChooseWeapon} guns  {UseVehicle} car  {PauseGame} pause";
  // Hints use shorter names than the options screen: Fire reads "LMB" here and "Left mouse" there.
  EXPECT_EQ(KeyHintText::Fill(town),
            "WASD move  Shift run  LMB fire  RMB aim on/off  R reload  hold G grenade  hold P guns  F car  "
            "Esc pause");
  // Edge cases: an unknown name keeps its braces while later ones are still filled, a brace
  // without its partner stays, neighbours join without a space, and an empty pattern gives an
  // empty text.
  const struct {
    const char* pattern;
    const char* filled;
  } cases[] = {
      {"{Jump} jump", "Space jump"},
      {"no keys here", "no keys here"},
      {"{Nothing} stays, {Jump} does not", "{Nothing} stays, Space does not"},
      {"an open { brace", "an open { brace"},
      {"{Jump}{Run}", "SpaceShift"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyHintText::Fill(c.pattern), c.filled) << c.pattern;
  KeyBindings::Set("Jump", kx::KeyCode::J);
  // The short name drops the side of the keyboard, so RightControl reads "Ctrl".
  KeyBindings::Set("Fire", kx::KeyCode::RightControl);
  EXPECT_EQ(KeyHintText::Fill("{Jump} jump  {Fire} fire"), "J jump  Ctrl fire");
  KeyBindings::ResetToDefaults();
}

TEST_F(KeyBindingsTest, AScoreLevelsHintFollowsARebindingFromTheNextFrame) {
  Start("Gameplay");
  kx::Text* hint = Get<kx::Text>("Score Hud/Play Canvas/Hint");
  EXPECT_NE(hint->text.find("Shift run  Space jump  Mouse look  LMB fire"), std::string::npos) << hint->text;
  // Only the binding changes; nobody tells the hint. It has to notice by itself within one frame.
  KeyBindings::Set("Jump", kx::KeyCode::J);
  Step(1);
  EXPECT_NE(hint->text.find("Shift run  J jump"), std::string::npos) << hint->text;
  // No brace left means that every key name in this hint was known and filled.
  EXPECT_EQ(hint->text.find('{'), std::string::npos) << hint->text;
  KeyBindings::ResetToDefaults();
}

// A stub receiver of the jump request.
struct JumpCounter {
  int n = 0;
  void On() { ++n; }
};

TEST_F(KeyBindingsTest, TheDesktopInputPlaysWithTheReboundKeysFromTheNextFrame) {
  Start("ShooterTown");
  JumpCounter jumps;
  // The binding points at a local counter, so it must be removed at the end of the test; a later
  // jump would otherwise call into a dead object.
  Nimbra::Events::JumpRequested += Nimbra::Bind(&jumps, &JumpCounter::On);
  PressKey(kx::KeyCode::Space);
  EXPECT_EQ(jumps.n, 1);
  KeyBindings::Set("Jump", kx::KeyCode::J);
  // The old key must have stopped working: the count stays at 1 here and rises to 2 only with J.
  PressKey(kx::KeyCode::Space);
  EXPECT_EQ(jumps.n, 1);
  PressKey(kx::KeyCode::J);
  EXPECT_EQ(jumps.n, 2);
  KeyBindings::ResetToDefaults();
  PressKey(kx::KeyCode::Space);
  EXPECT_EQ(jumps.n, 3);
  Nimbra::Events::JumpRequested -= Nimbra::Bind(&jumps, &JumpCounter::On);
}

TEST_F(KeyBindingsTest, StoredLookSpeedsAndInvertTakeEffectAndZeroKeepsTheLevelsOwn) {
  Start("ShooterTown");
  auto* input = rt->World().FindObjectOfType<DesktopInput>();
  ASSERT_NE(input, nullptr);
  // Feeds one mouse move for the next frame, runs that frame and returns the rotation the input
  // left in InputController.
  auto look = [&](float dx, float dy) {
    int64_t f = rt->Input().Frame() + 1;
    rt->Input().Feed(kx::InputEvent::MouseMove(f, {640, 360}, {dx, dy}));
    Step();
    return kx::Vec2{InputController::HorizontalRotation, InputController::VerticalRotation};
  };
  kx::Vec2 base = look(10, 10);
  // With a base of zero the comparison with three times the base would pass without proving
  // anything.
  ASSERT_NE(base.x, 0.0f);
  // Only the X speed is stored. X must become three times the base, while Y, with no stored speed,
  // keeps its size and changes only its sign.
  kx::Prefs::SetFloat("XSensitivity", input->mouseSensitivity * 3.0f);
  kx::Prefs::SetInt("Inverted", 1);
  KeyBindings::ResetToDefaults();  // any stored change reaches the input through the version
  kx::Vec2 set = look(10, 10);
  EXPECT_NEAR(set.x, base.x * 3.0f, 1e-4f);
  EXPECT_NEAR(set.y, -base.y, 1e-4f);  // Y keeps the level's speed, inverted
}

}  // namespace
}  // namespace Korvex::test
