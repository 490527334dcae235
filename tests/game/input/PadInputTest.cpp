/*
 * Checks that PadInput turns controller events into the same requests as DesktopInput, and that
 * the two share the static InputController state properly. The fixture feeds events into a real
 * kx::InputSystem, plays frames, and reads the recorded requests from bus.calls. Sticks and
 * triggers keep their last fed value, so a frame without events means "still held", not "at rest".
 * The last test runs no game at all: it searches the scene files for the pad component.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/InputSystem.h"
#include "engine/prefs/Prefs.h"
#include "game/input/DesktopInput.h"
#include "game/input/PadInput.h"
#include "game/input/SaveLoad.h"
#include "game/player/PlayerBehaviour.h"
#include "game/player/PlayerWeapon.h"
#include "tests/game/ui/menu/ControlFixture.h"

namespace Korvex::test {
namespace {

using kx::InputEvent;
using kx::KeyCode;
using kx::PadAxis;
using kx::PadButton;
using Nimbra::Events;

class PadInputTest : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    world->AddSubsystem(&input);
    world->SetService<kx::InputSystem>(&input);
    using E = Events;
    for (auto* e : {&E::GamePauseRequested, &E::GameResumeRequested, &E::JumpRequested, &E::CrouchRequested,
                    &E::FireRequested, &E::ReloadRequested, &E::AimActivateRequested, &E::UseVehicleRequested,
                    &E::GrenadeStartThrowRequest, &E::GrenadeFinishThrowRequest})
      bus.Watch(*e);
    // Carries a slot number, so it is recorded with its argument, for example
    // "SwapWeaponRequested(1)", and cannot join the list above.
    bus.Watch(E::SwapWeaponRequested);
  }
  void TearDown() override {
    world->DestroyAllObjects();
    world->RemoveSubsystem(&input);
    world->SetService<kx::InputSystem>(nullptr);
    ControlFixture::TearDown();
  }
  template <class T>
  T* Make(const std::string& name) {
    // The component is added while the object is inactive, so it wakes when SetActive(true) runs.
    // Fields a caller changes on the returned pointer are therefore set after that moment.
    kx::GameObject* go = Create(name);
    go->SetActive(false);
    auto* c = go->AddComponent<T>();
    go->SetActive(true);
    return c;
  }
  void Frame(std::vector<InputEvent> list = {}) {
    for (InputEvent e : list) {
      e.frame = input.Frame() + 1;
      input.Feed(e);
    }
    Step();
  }
  // What one press and release of a pad input, then of a key, raises.
  std::vector<std::string> Raised(std::vector<InputEvent> press, std::vector<InputEvent> release) {
    // Earlier records are dropped here, so the result belongs to this press and release alone. The
    // empty third frame catches a request that comes late or repeats.
    bus.calls.clear();
    Frame(press);
    Frame(release);
    Frame();
    return bus.calls;
  }
  static InputEvent Pad(PadButton b, bool down) { return InputEvent::Pad(0, b, down); }
  static InputEvent Axis(PadAxis a, float v) { return InputEvent::PadMove(0, a, v); }
  static InputEvent Key(KeyCode k, bool down) { return InputEvent::Key(0, k, down); }

  kx::InputSystem input;
};

TEST_F(PadInputTest, PadButtonsRaiseTheSameRequestsAsTheKeys) {
  Make<PadInput>("Pad");
  auto* desktop = Make<DesktopInput>("Keyboard");
  desktop->isCursorLocked = false;
  struct Case {
    const char* what;
    std::vector<InputEvent> padPress, padRelease, keyPress, keyRelease;
  };
  // The pad and key columns of a row must give equal lists. For the fourth slot, DPadLeft and
  // Alpha4 both ask for slot 3. The grenade row covers two requests, start on press and finish on
  // release. A trigger at 0.8 counts as pulled, and since it is held for one frame it fires once,
  // like the mouse button.
  const Case cases[] = {
      {"jump",
       {Pad(PadButton::A, true)},
       {Pad(PadButton::A, false)},
       {Key(KeyCode::Space, true)},
       {Key(KeyCode::Space, false)}},
      {"crouch",
       {Pad(PadButton::B, true)},
       {Pad(PadButton::B, false)},
       {Key(KeyCode::C, true)},
       {Key(KeyCode::C, false)}},
      {"reload",
       {Pad(PadButton::X, true)},
       {Pad(PadButton::X, false)},
       {Key(KeyCode::R, true)},
       {Key(KeyCode::R, false)}},
      {"vehicle",
       {Pad(PadButton::RightShoulder, true)},
       {Pad(PadButton::RightShoulder, false)},
       {Key(KeyCode::F, true)},
       {Key(KeyCode::F, false)}},
      {"pause",
       {Pad(PadButton::Start, true)},
       {Pad(PadButton::Start, false)},
       {Key(KeyCode::Escape, true)},
       {Key(KeyCode::Escape, false)}},
      {"grenade",
       {Pad(PadButton::LeftShoulder, true)},
       {Pad(PadButton::LeftShoulder, false)},
       {Key(KeyCode::G, true)},
       {Key(KeyCode::G, false)}},
      {"fire",
       {Axis(PadAxis::RightTrigger, 0.8f)},
       {Axis(PadAxis::RightTrigger, 0.0f)},
       {InputEvent::MouseButton(0, 0, true)},
       {InputEvent::MouseButton(0, 0, false)}},
      {"aim",
       {Axis(PadAxis::LeftTrigger, 0.8f)},
       {Axis(PadAxis::LeftTrigger, 0.0f)},
       {InputEvent::MouseButton(0, 1, true)},
       {InputEvent::MouseButton(0, 1, false)}},
      {"first slot",
       {Pad(PadButton::DPadUp, true)},
       {Pad(PadButton::DPadUp, false)},
       {Key(KeyCode::Alpha1, true)},
       {Key(KeyCode::Alpha1, false)}},
      {"fourth slot",
       {Pad(PadButton::DPadLeft, true)},
       {Pad(PadButton::DPadLeft, false)},
       {Key(KeyCode::Alpha4, true)},
       {Key(KeyCode::Alpha4, false)}},
  };
  Frame();
  for (const Case& c : cases) {
    std::vector<std::string> fromPad = Raised(c.padPress, c.padRelease);
    std::vector<std::string> fromKeys = Raised(c.keyPress, c.keyRelease);
    // Two empty lists are equal as well, so without this check a row where neither device raises
    // anything would pass.
    EXPECT_FALSE(fromPad.empty()) << c.what;
    EXPECT_EQ(fromPad, fromKeys) << c.what;
  }
}

TEST_F(PadInputTest, HeldTriggerFiresEveryFrameAndAHalfPulledTriggerDoesNothing) {
  Make<PadInput>("Pad");
  // 0.3 is below the point where a trigger counts as pulled, for firing and aiming alike.
  Frame({Axis(PadAxis::RightTrigger, 0.3f), Axis(PadAxis::LeftTrigger, 0.3f)});
  Frame();
  EXPECT_TRUE(bus.calls.empty());
  // The right trigger is down for this frame and the next two, which makes three fire requests;
  // the drop to 0.2 ends it. Pulling the left trigger further, from 0.6 to 1.0, is still one
  // press, so aiming is asked for once.
  Frame({Axis(PadAxis::RightTrigger, 1.0f), Axis(PadAxis::LeftTrigger, 0.6f)});
  Frame({Axis(PadAxis::LeftTrigger, 1.0f)});
  Frame();
  Frame({Axis(PadAxis::RightTrigger, 0.2f)});
  EXPECT_EQ(bus.Count("FireRequested"), 3u);
  EXPECT_EQ(bus.Count("AimActivateRequested"), 1u);
}

TEST_F(PadInputTest, SticksMoveAndLookWithTheStoredSensitivityAndRestInsideTheDeadZone) {
  // Stored before the component exists, so the value is in place whenever it is read.
  SaveLoad::SetPadSensitivity(120.0f);
  PadInput* pad = Make<PadInput>("Pad");
  Frame({Axis(PadAxis::LeftX, 0.5f), Axis(PadAxis::LeftY, -1.0f), Axis(PadAxis::RightX, 1.0f),
         Axis(PadAxis::RightY, -0.5f), Pad(PadButton::LeftStick, true)});
  EXPECT_FLOAT_EQ(InputController::HorizontalMovement, 0.5f);
  EXPECT_FLOAT_EQ(InputController::VerticalMovement, -1.0f);
  // Look is stick times sensitivity times frame time: 1.0 * 120 * kFrame across and -0.5 * 120 =
  // -60 * kFrame up and down. Movement takes the stick value as it is, so 0.5 stays 0.5 and is not
  // rescaled for the dead zone.
  EXPECT_FLOAT_EQ(InputController::HorizontalRotation, 120.0f * kFrame);
  EXPECT_FLOAT_EQ(InputController::VerticalRotation, -60.0f * kFrame);
  EXPECT_TRUE(InputController::IsRun);
  Events::PlayerAimActivated.Call();
  // No axis event is needed: the right stick still reads 1.0, so the change in look comes from
  // aimingLookScale alone.
  Frame();
  EXPECT_FLOAT_EQ(InputController::HorizontalRotation, 120.0f * pad->aimingLookScale * kFrame);
  // 0.1 and -0.15 lie inside the dead zone and must read as exactly zero, not as slow movement.
  Frame({Axis(PadAxis::LeftX, 0.1f), Axis(PadAxis::RightX, -0.15f), Pad(PadButton::LeftStick, false)});
  EXPECT_EQ(InputController::HorizontalMovement, 0.0f);
  EXPECT_EQ(InputController::HorizontalRotation, 0.0f);
  EXPECT_FALSE(InputController::IsRun);
  // The setting would otherwise outlive this test and change the look speed in later ones.
  kx::Prefs::DeleteKey(std::string(SaveLoad::PadSensitivityKey));
}

TEST_F(PadInputTest, TheDeviceLastUsedHoldsTheSharedStateWhateverOrderTheInputsRunIn) {
  // The components are created in both orders, so the outcome cannot depend on which of them
  // happens to write the shared state last in a frame.
  for (bool padFirst : {true, false}) {
    DesktopInput* desktop = nullptr;
    PadInput* pad = nullptr;
    if (padFirst) pad = Make<PadInput>("Pad");
    desktop = Make<DesktopInput>("Keyboard");
    if (!padFirst) pad = Make<PadInput>("Pad");
    desktop->isCursorLocked = false;
    Frame({Key(KeyCode::W, true)});
    Step(20);
    ASSERT_GT(InputController::VerticalMovement, 0.5f) << padFirst;
    Frame({Axis(PadAxis::LeftY, -0.8f), Axis(PadAxis::RightX, 0.5f)});
    EXPECT_FLOAT_EQ(InputController::VerticalMovement, -0.8f) << padFirst;  // W is still held
    EXPECT_GT(InputController::HorizontalRotation, 0.0f) << padFirst;
    // The pad is put down and W let go: still the pad's, at rest.
    Frame({Axis(PadAxis::LeftY, 0.0f), Axis(PadAxis::RightX, 0.0f), Key(KeyCode::W, false)});
    EXPECT_EQ(InputController::VerticalMovement, 0.0f) << padFirst;
    // Gives the released W time to fade from the keyboard axis before S is pressed, so that the
    // sign check below is about S.
    Step(20);
    Frame({Key(KeyCode::S, true), InputEvent::MouseMove(0, {640, 360}, {10, 0})});
    EXPECT_LT(InputController::VerticalMovement, 0.0f) << padFirst;  // the keyboard has it back
    EXPECT_GT(InputController::HorizontalRotation, 0.0f) << padFirst;
    Frame({Key(KeyCode::S, false)});
    // InputController is static and the input system serves both passes, so the keys are released,
    // both components destroyed and the state reset before the second order is tried.
    world->DestroyImmediate(desktop->gameObject());
    world->DestroyImmediate(pad->gameObject());
    InputController::Reset();
  }
}

TEST_F(PadInputTest, WhilePausedOnlyStartIsReadAndItResumes) {
  Make<PadInput>("Pad");
  kx::GameObject* gm = Create("GameManager");
  gm->AddComponent<GameManager>();
  Frame({Axis(PadAxis::RightX, 1.0f)});
  ASSERT_NE(InputController::HorizontalRotation, 0.0f);
  Events::GamePauseRequested.Call();
  ASSERT_TRUE(GameManager::IsGamePaused());
  bus.calls.clear();
  // The right stick is still at 1.0 from before the pause, so the zero look below comes from the
  // pause and not from a stick at rest.
  Frame({Pad(PadButton::A, true), Axis(PadAxis::RightTrigger, 1.0f)});
  EXPECT_EQ(InputController::HorizontalRotation, 0.0f);
  EXPECT_TRUE(bus.calls.empty());
  Frame({Pad(PadButton::Start, true)});
  // During a pause Start raises the resume request instead of the pause request, and GameManager
  // has resumed by the end of the same frame.
  EXPECT_EQ(bus.calls, (std::vector<std::string>{"GameResumeRequested"}));
  EXPECT_FALSE(GameManager::IsGamePaused());
}

TEST_F(PadInputTest, YSwapsToTheNextFilledSlotAndWrapsAround) {
  Make<PadInput>("Pad");
  kx::GameObject* go = Create("Player");
  go->SetLayer(kx::Layers::Player);
  auto* player = go->AddComponent<PlayerBehaviour>();
  // Slots 1 and 4 get a weapon and the others stay empty, so a swap has gaps to skip. The guns
  // stay inactive: here a slot just needs to be filled.
  for (int slot : {1, 4}) {
    kx::GameObject* gun = Create("Gun " + std::to_string(slot));
    gun->SetActive(false);
    player->weaponSettings.AllWeapons[static_cast<size_t>(slot)] = gun->AddComponent<PlayerWeapon>();
  }
  player->SetCurrentWeaponUtiliy(1);
  Frame();
  bus.calls.clear();
  Raised({Pad(PadButton::Y, true)}, {Pad(PadButton::Y, false)});
  player->SetCurrentWeaponUtiliy(4);
  // Raised clears the record before it presses, so each expectation sees the latest press alone.
  // From slot 4 there is no filled slot further on, and the search wraps round to 1.
  Raised({Pad(PadButton::Y, true)}, {Pad(PadButton::Y, false)});
  EXPECT_EQ(bus.calls, (std::vector<std::string>{"SwapWeaponRequested(1)"}));
  // With nothing in hand the search starts before slot 0 and meets slot 1 first.
  player->SetCurrentWeaponUtiliy(-1);
  Raised({Pad(PadButton::Y, true)}, {Pad(PadButton::Y, false)});
  EXPECT_EQ(bus.calls, (std::vector<std::string>{"SwapWeaponRequested(1)"}));
}

// A level played with the keyboard or with the touch controls is a shooter level: a controller plays it too.
TEST(PadInputContent, EveryShooterLevelHasTheControllerInput) {
  namespace fs = std::filesystem;
  int levels = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(KX_CONTENT_DIR) / "scenes")) {
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    const std::string s = text.str();
    // The scene is searched as plain text. The quotes are part of the pattern, so a longer name
    // that merely contains this one does not match.
    bool shooter = s.find("\"Korvex.DesktopInput\"") != std::string::npos ||
                   s.find("\"templates/TouchControls.json\"") != std::string::npos;
    if (!shooter) continue;
    ++levels;
    EXPECT_NE(s.find("\"Korvex.PadInput\""), std::string::npos) << entry.path().filename();
  }
  // Without a lower bound the test would pass if no scene matched the patterns above.
  EXPECT_GE(levels, 2);  // the town and the touch town at least
}

}  // namespace
}  // namespace Korvex::test
