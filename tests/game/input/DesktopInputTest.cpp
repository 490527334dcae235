/*
 * Feeds raw keyboard and mouse events into a real kx::InputSystem and checks what DesktopInput
 * makes of them. Results show up in three places: the request names the bus recorder collects in
 * bus.calls, the static fields of InputController, and the cursor mode held by the input system. A
 * typical test makes the component, plays frames through Frame, then compares bus.calls as an
 * ordered list. That list keeps growing until a test clears it, so checks on a single frame clear
 * it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "game/input/DesktopInput.h"
#include "game/player/PlayerBehaviour.h"
#include "tests/game/ui/menu/ControlFixture.h"

namespace Korvex::test {
namespace {

using kx::KeyCode;
using Nimbra::Events;

class DesktopInputTest : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    world->AddSubsystem(&input);
    // The same object is registered twice: as a subsystem and as the service found under
    // kx::InputSystem. TearDown has to undo both.
    world->SetService<kx::InputSystem>(&input);
    using E = Events;
    for (auto* e : {&E::GamePauseRequested, &E::JumpRequested, &E::CrouchRequested, &E::FireRequested,
                    &E::ReloadRequested, &E::AimActivateRequested, &E::WeaponChooseStartRequest,
                    &E::WeaponChooseFinishRequest, &E::UseVehicleRequested, &E::GrenadeStartThrowRequest,
                    &E::GrenadeFinishThrowRequest})
      bus.Watch(*e);
    // These two carry a slot number, so they are watched outside the loop, whose braced list must
    // hold a single pointer type. The argument becomes part of the recorded text, as in
    // "DropWeaponRequested(-1)".
    bus.Watch(E::SwapWeaponRequested);
    bus.Watch(E::DropWeaponRequested);
  }
  void TearDown() override {
    // Objects go first, while the input system is still registered. The world was given the
    // address of a fixture member, so both registrations must be gone before the fixture itself is
    // destroyed.
    world->DestroyAllObjects();
    world->RemoveSubsystem(&input);
    world->SetService<kx::InputSystem>(nullptr);
    ControlFixture::TearDown();
  }

  DesktopInput* MakeInput(bool cursorLocked = true) {
    kx::GameObject* go = Create("DesktopInput");
    // The object stays inactive until isCursorLocked is set, because the component acts on that
    // flag when it is activated: tests check the cursor right after this call, before a frame has
    // run.
    go->SetActive(false);
    auto* d = go->AddComponent<DesktopInput>();
    d->isCursorLocked = cursorLocked;
    go->SetActive(true);
    return d;
  }
  // Plays one frame with these events applied at its start.
  void Frame(std::vector<kx::InputEvent> list = {}) {
    for (kx::InputEvent e : list) {
      // The helpers below build events with frame 0. The copy is stamped with the number of the
      // frame that Step is about to run.
      e.frame = input.Frame() + 1;
      input.Feed(e);
    }
    Step();
  }
  static kx::InputEvent Down(KeyCode k) { return kx::InputEvent::Key(0, k, true); }
  static kx::InputEvent Up(KeyCode k) { return kx::InputEvent::Key(0, k, false); }
  static kx::InputEvent Mouse(int button, bool down) { return kx::InputEvent::MouseButton(0, button, down); }
  static kx::InputEvent Move(kx::Vec2 delta) { return kx::InputEvent::MouseMove(0, {640, 360}, delta); }
  // Mode and visibility must agree. A cursor that is locked but still visible is neither Locked
  // nor Free, so a half-made change fails both checks.
  bool Locked() const { return input.CursorLock() == kx::CursorLockMode::Locked && !input.CursorVisible(); }
  bool Free() const { return input.CursorLock() == kx::CursorLockMode::None && input.CursorVisible(); }

  kx::InputSystem input;
};

TEST_F(DesktopInputTest, EveryActionIsRaisedInTheOrderOfTheSteps) {
  MakeInput();
  Frame();
  bus.calls.clear();
  // The events are fed in exactly the reverse of the expected order, F first and Escape last. The
  // recorded order therefore comes from the component's own steps and not from arrival. The drop
  // carries -1 because this test has no player.
  Frame({Down(KeyCode::F), Down(KeyCode::G), Down(KeyCode::Alpha2), Mouse(1, true), Down(KeyCode::K),
         Down(KeyCode::R), Mouse(0, true), Down(KeyCode::C), Down(KeyCode::Space), Down(KeyCode::Escape)});
  EXPECT_EQ(bus.calls, (std::vector<std::string>{
                           "GamePauseRequested", "JumpRequested", "CrouchRequested", "FireRequested",
                           "ReloadRequested", "DropWeaponRequested(-1)", "AimActivateRequested",
                           "SwapWeaponRequested(1)", "GrenadeStartThrowRequest", "UseVehicleRequested"}));
  EXPECT_TRUE(InputController::IsBrakePressed);  // the jump key is the brake key
}

TEST_F(DesktopInputTest, DigitKeysAskForTheSlotBeforeThem) {
  MakeInput();
  Frame();
  struct Case {
    KeyCode key;
    int slot;
  };
  // The slot is the digit minus one: 1 gives 0, 9 gives 8, and 0 gives -1, which is passed on and
  // not filtered out.
  for (Case c : {Case{KeyCode::Alpha1, 0}, Case{KeyCode::Alpha3, 2}, Case{KeyCode::Alpha9, 8},
                 Case{KeyCode::Alpha0, -1}}) {
    bus.calls.clear();
    Frame({Down(c.key)});
    Frame({Up(c.key)});
    EXPECT_EQ(bus.calls, (std::vector<std::string>{"SwapWeaponRequested(" + std::to_string(c.slot) + ")"}))
        << kx::KeyCodeName(c.key);
  }
  bus.calls.clear();
  // Three digits in one frame raise three requests, sorted by digit: 0, 2, 5 become -1, 1, 4,
  // although 5 was fed first.
  Frame({Down(KeyCode::Alpha5), Down(KeyCode::Alpha0), Down(KeyCode::Alpha2)});
  EXPECT_EQ(bus.calls, (std::vector<std::string>{"SwapWeaponRequested(-1)", "SwapWeaponRequested(1)",
                                                 "SwapWeaponRequested(4)"}));
}

TEST_F(DesktopInputTest, HeldFireRaisesEveryFrameAndPressesRaiseOnce) {
  MakeInput();
  Frame({Mouse(0, true), Down(KeyCode::R)});
  // The press frame plus these nine make ten fire requests, and the release frame adds none. R is
  // never released, yet it counts once.
  for (int i = 0; i < 9; ++i) Frame();
  Frame({Mouse(0, false)});
  Frame();
  EXPECT_EQ(bus.Count("FireRequested"), 10u);
  EXPECT_EQ(bus.Count("ReloadRequested"), 1u);
}

TEST_F(DesktopInputTest, TheGrenadeKeyStartsOnPressAndFinishesOnRelease) {
  MakeInput();
  Frame({Down(KeyCode::G)});
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(bus.calls, (std::vector<std::string>{"GrenadeStartThrowRequest"}));
  Frame({Up(KeyCode::G)});
  EXPECT_EQ(bus.calls, (std::vector<std::string>{"GrenadeStartThrowRequest", "GrenadeFinishThrowRequest"}));
}

TEST_F(DesktopInputTest, WhilePausedLookIsZeroAndNothingIsRaised) {
  MakeInput();
  Frame({Down(KeyCode::W)});
  // W stays down for these frames so that forward movement has a value worth keeping when the
  // pause comes.
  Step(10);
  Frame({Move({30, 10})});
  float forward = InputController::VerticalMovement;
  EXPECT_GT(forward, 0.0f);
  ASSERT_NE(InputController::HorizontalRotation, 0.0f);

  kx::GameObject* gm = Create("GameManager");
  gm->AddComponent<GameManager>();
  // GameManager answers the request within the call, so the game is already paused on the next
  // line. The request itself is recorded too, hence the clear before the paused frames.
  Events::GamePauseRequested.Call();
  ASSERT_TRUE(GameManager::IsGamePaused());
  bus.calls.clear();
  // W is released during the pause. Movement must still hold its old value afterwards, which shows
  // that it is not rewritten while paused, whereas look is set to zero.
  Frame({Move({50, -20}), Down(KeyCode::Escape), Down(KeyCode::Space), Mouse(0, true), Up(KeyCode::W)});
  Frame({Move({50, -20})});
  EXPECT_EQ(InputController::HorizontalRotation, 0.0f);
  EXPECT_EQ(InputController::VerticalRotation, 0.0f);
  EXPECT_FLOAT_EQ(InputController::VerticalMovement, forward);  // keeps what it held
  EXPECT_TRUE(bus.calls.empty());
}

TEST_F(DesktopInputTest, LookFollowsTheMouseTimesTheSensitivity) {
  DesktopInput* d = MakeInput();
  d->mouseSensitivity = 2.5f;
  Frame({Move({8, -4})});
  // The axis is read back instead of being worked out from the mouse delta, so the test pins just
  // the multiplication by the sensitivity. The non-zero asserts keep 0 == 0 from passing.
  float mx = kx::Input::GetAxis("Mouse X");
  float my = kx::Input::GetAxis("Mouse Y");
  ASSERT_NE(mx, 0.0f);
  ASSERT_NE(my, 0.0f);
  EXPECT_FLOAT_EQ(InputController::HorizontalRotation, mx * 2.5f);
  EXPECT_FLOAT_EQ(InputController::VerticalRotation, my * 2.5f);
}

TEST_F(DesktopInputTest, HoldingTheChoiceKeyKeepsMovementAndBlocksEverythingElse) {
  DesktopInput* d = MakeInput(false);
  EXPECT_TRUE(Free());  // a component that does not manage the cursor leaves it alone
  Frame({Down(KeyCode::P)});
  EXPECT_TRUE(d->isWeaponChoose);
  EXPECT_TRUE(Free());
  EXPECT_EQ(bus.calls, (std::vector<std::string>{"WeaponChooseStartRequest"}));
  bus.calls.clear();

  // One frame presses nearly everything at once. D must still move the player, while the look
  // stays at zero and no request is raised.
  Frame({Down(KeyCode::D), Move({40, 40}), Down(KeyCode::Space), Down(KeyCode::R), Down(KeyCode::G),
         Down(KeyCode::F), Down(KeyCode::Alpha1), Mouse(0, true), Mouse(1, true), Down(KeyCode::Escape)});
  Step(5);
  EXPECT_GT(InputController::HorizontalMovement, 0.0f);
  EXPECT_EQ(InputController::HorizontalRotation, 0.0f);
  EXPECT_EQ(InputController::VerticalRotation, 0.0f);
  EXPECT_TRUE(bus.calls.empty());

  Frame({Up(KeyCode::P)});
  // The extra frame would expose a finish request that repeats after the release.
  Frame();
  EXPECT_FALSE(d->isWeaponChoose);
  EXPECT_EQ(bus.Count("WeaponChooseFinishRequest"), 1u);
  EXPECT_TRUE(Locked());  // relocked even though this component does not manage the lock
}

TEST_F(DesktopInputTest, TheCursorFollowsPauseResumeAndDeath) {
  MakeInput();
  EXPECT_TRUE(Locked());
  Events::GamePaused.Call();
  EXPECT_TRUE(Free());
  Events::GameResumed.Call();
  EXPECT_TRUE(Locked());
  Events::PlayerDied.Call();
  EXPECT_TRUE(Free());

  DesktopInput* unmanaged = MakeInput(false);
  // Both objects have the same name, and the test relies on Find returning the older one, since
  // `unmanaged` is used below.
  world->DestroyImmediate(world->Find("DesktopInput"));  // the first one; it does not unlock on the way
  EXPECT_TRUE(Free());
  Events::GameResumed.Call();
  EXPECT_TRUE(Free());
  EXPECT_FALSE(unmanaged->isWeaponChoose);
  world->DestroyImmediate(unmanaged->gameObject());
  // With both components destroyed, the counts must be back to zero. A subscription left behind
  // would call into a destroyed component.
  EXPECT_EQ(Events::GamePaused.SubscriberCount(), 0u);
  EXPECT_EQ(Events::GameResumed.SubscriberCount(), 0u);
  EXPECT_EQ(Events::PlayerDied.SubscriberCount(), 0u);
}

TEST_F(DesktopInputTest, DestroyingTheInputLeavesALockedCursorLocked) {
  DesktopInput* d = MakeInput();
  ASSERT_TRUE(Locked());
  world->DestroyImmediate(d->gameObject());
  EXPECT_TRUE(Locked());
  Events::GamePaused.Call();  // and it no longer hears the bus
  EXPECT_TRUE(Locked());
}

TEST_F(DesktopInputTest, DropAsksForThePlayersSlotInHand) {
  MakeInput();
  kx::GameObject* go = Create("Player");
  go->SetLayer(kx::Layers::Player);
  auto* player = go->AddComponent<PlayerBehaviour>();
  // The request carries the slot in hand, so 3 is expected here where the test without a player
  // gets -1.
  player->SetCurrentWeaponUtiliy(3);
  ASSERT_EQ(PlayerBehaviour::GetInstance(), player);
  Frame();
  bus.calls.clear();
  Frame({Down(KeyCode::K)});
  EXPECT_EQ(bus.calls, (std::vector<std::string>{"DropWeaponRequested(3)"}));
}

}  // namespace
}  // namespace Korvex::test
