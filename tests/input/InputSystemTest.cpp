/*
 * Feeds hand-made input events to an InputSystem and checks what its queries answer frame by
 * frame. A test passes events to Frame, which stamps and feeds them and then begins one frame, so
 * the checks that follow read the state of that frame. Press and release edges last a single frame
 * while held state carries over, which makes the sequence of Frame calls part of what is tested.
 * Tests that loop over cases either release what they pressed or call Reset, so one case does not
 * leak into the next. The last test goes through the global Input and Cursor functions, which find
 * the system as a service of the world.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "tests/support/TestWorld.h"

namespace kx {
namespace {

// The axis tests depend on this step: a rate of 3 per second moves an axis by 0.3 a frame, and 60
// per second of stick look gives 6.
constexpr float kDt = 0.1f;

class InputTest : public ::testing::Test {
 protected:
  // The log outlives a single test, so it is cleared here; the test that expects exactly 3 errors
  // needs to start from zero.
  void SetUp() override {
    Log::SetEcho(false);
    Log::Clear();
  }
  // Plays one frame with these events.
  void Frame(std::initializer_list<InputEvent> events = {}, float dt = kDt) {
    // Taken by value because the elements of an initializer_list are const and the stamp has to be
    // written.
    for (InputEvent e : events) {
      // Replaces the 0 that the tests pass as the frame with the number of the frame about to
      // begin, so the event belongs to it.
      e.frame = input.Frame() + 1;
      input.Feed(e);
    }
    input.BeginFrame(dt);
  }
  static InputEvent Down(KeyCode k) { return InputEvent::Key(0, k, true); }
  static InputEvent Up(KeyCode k) { return InputEvent::Key(0, k, false); }

  InputSystem input;
};

// The down edge shows in the first frame and the up edge in the third, while GetKey follows the
// state in between. A key that had no event reads false throughout.
TEST_F(InputTest, KeyIsPressedThenHeldThenReleased) {
  Frame({Down(KeyCode::W)});
  EXPECT_TRUE(input.GetKeyDown(KeyCode::W));
  EXPECT_TRUE(input.GetKey(KeyCode::W));
  EXPECT_FALSE(input.GetKeyUp(KeyCode::W));
  Frame();
  EXPECT_FALSE(input.GetKeyDown(KeyCode::W));
  EXPECT_TRUE(input.GetKey(KeyCode::W));
  Frame({Up(KeyCode::W)});
  EXPECT_TRUE(input.GetKeyUp(KeyCode::W));
  EXPECT_FALSE(input.GetKey(KeyCode::W));
  Frame();
  EXPECT_FALSE(input.GetKeyUp(KeyCode::W));
  EXPECT_FALSE(input.GetKey(KeyCode::W));
  EXPECT_FALSE(input.GetKey(KeyCode::S));
}

// The two edges are recorded apart from the held state, so a key that ends the frame up still
// reports both. Comparing only the state at the start and end of the frame would lose the tap.
TEST_F(InputTest, TapWithinOneFrameReadsAsPressAndRelease) {
  Frame({Down(KeyCode::Space), Up(KeyCode::Space)});
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(input.GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(input.GetKey(KeyCode::Space));
}

// A second down with no up between them, as keyboard auto-repeat sends, must not raise the edge
// again.
TEST_F(InputTest, RepeatedDownWhileHeldIsNotANewPress) {
  Frame({Down(KeyCode::R)});
  Frame({Down(KeyCode::R)});
  EXPECT_FALSE(input.GetKeyDown(KeyCode::R));
  EXPECT_TRUE(input.GetKey(KeyCode::R));
}

// The string overloads must reach the same state as the key codes. Mouse buttons have key codes
// too, so "mouse 0" is pressed here through an ordinary key event.
TEST_F(InputTest, KeysByName) {
  const struct {
    const char* name;
    KeyCode key;
  } cases[] = {{"escape", KeyCode::Escape}, {"space", KeyCode::Space},          {"a", KeyCode::A},
               {"1", KeyCode::Alpha1},      {"left shift", KeyCode::LeftShift}, {"up", KeyCode::UpArrow},
               {"f1", KeyCode::F1},         {"return", KeyCode::Return},        {"mouse 0", KeyCode::Mouse0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Frame({Down(c.key)});
    EXPECT_TRUE(input.GetKeyDown(c.name));
    EXPECT_TRUE(input.GetKey(c.name));
    Frame({Up(c.key)});
    EXPECT_TRUE(input.GetKeyUp(c.name));
    EXPECT_FALSE(input.GetKey(c.name));
  }
}

// Four lookups leave three errors, because the second query for the same bad key name is not
// logged again. Scripts that poll in each frame would otherwise flood the log.
TEST_F(InputTest, UnknownNamesAreReportedOnceAndReadNeutral) {
  Frame({Down(KeyCode::A)});
  EXPECT_FALSE(input.GetKeyDown("not a key"));
  EXPECT_FALSE(input.GetKeyDown("not a key"));
  EXPECT_EQ(input.GetAxis("Sideways"), 0.0f);
  EXPECT_FALSE(input.GetButton("Fire9"));
  EXPECT_TRUE(Log::Contains("unknown key name 'not a key'"));
  EXPECT_TRUE(Log::Contains("unknown axis 'Sideways'"));
  EXPECT_TRUE(Log::Contains("unknown button 'Fire9'"));
  EXPECT_EQ(Log::ErrorCount(), 3u);
}

// G stays down from the second frame to the last, so the later checks show that a new press counts
// even while something else is held. Mouse motion and a release do not count as presses.
TEST_F(InputTest, AnyKeyDownOnlyInThePressFrame) {
  Frame({InputEvent::MouseMove(0, {10, 10}, {3, 0})});
  EXPECT_FALSE(input.AnyKeyDown());
  Frame({Down(KeyCode::G)});
  EXPECT_TRUE(input.AnyKeyDown());
  Frame();
  EXPECT_FALSE(input.AnyKeyDown());
  EXPECT_TRUE(input.AnyKey());
  Frame({InputEvent::MouseButton(0, 1, true)});
  EXPECT_TRUE(input.AnyKeyDown());
  Frame({InputEvent::Pad(0, PadButton::Start, true)});
  EXPECT_TRUE(input.AnyKeyDown());
  Frame({Up(KeyCode::G)});
  EXPECT_FALSE(input.AnyKeyDown());
}

TEST_F(InputTest, MouseButtonsHeldPressedReleased) {
  for (int b = 0; b < 3; ++b) {
    SCOPED_TRACE(b);
    Frame({InputEvent::MouseButton(0, b, true)});
    EXPECT_TRUE(input.GetMouseButtonDown(b));
    EXPECT_TRUE(input.GetMouseButton(b));
    Frame();
    EXPECT_FALSE(input.GetMouseButtonDown(b));
    EXPECT_TRUE(input.GetMouseButton(b));
    Frame({InputEvent::MouseButton(0, b, false)});
    EXPECT_TRUE(input.GetMouseButtonUp(b));
    EXPECT_FALSE(input.GetMouseButton(b));
  }
  EXPECT_FALSE(input.GetMouseButton(3));
}

// The smoothed value climbs while the key is down and falls after it is let go, whereas the raw
// value jumps between 0 and 1 at once.
TEST_F(InputTest, HorizontalAxisRisesFallsAndSnapsAtFixedRates) {
  // Sensitivity and gravity 3 per second at dt 0.1: steps of 0.3.
  Frame({Down(KeyCode::D)});
  EXPECT_NEAR(input.GetAxis("Horizontal"), 0.3f, 1e-5f);
  EXPECT_EQ(input.GetAxisRaw("Horizontal"), 1.0f);
  Frame();
  EXPECT_NEAR(input.GetAxis("Horizontal"), 0.6f, 1e-5f);
  Frame();
  EXPECT_NEAR(input.GetAxis("Horizontal"), 0.9f, 1e-5f);
  // 0.9 + 0.3 would be 1.2, so the value is clamped, which is why this check can ask for exactly
  // 1.
  Frame();
  EXPECT_EQ(input.GetAxis("Horizontal"), 1.0f);
  Frame();
  EXPECT_EQ(input.GetAxis("Horizontal"), 1.0f);
  Frame({Up(KeyCode::D)});
  EXPECT_NEAR(input.GetAxis("Horizontal"), 0.7f, 1e-5f);
  EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0.0f);
  Frame();
  EXPECT_NEAR(input.GetAxis("Horizontal"), 0.4f, 1e-5f);
  Frame();
  EXPECT_NEAR(input.GetAxis("Horizontal"), 0.1f, 1e-5f);
  // 0.1 - 0.3 would pass zero, so the fall stops at exactly 0 instead of swinging to the other
  // side.
  Frame();
  EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
}

// Reversing direction drops the 0.6 already built up to 0 before the step is taken, giving -0.3.
// Without the snap the same step would give 0.6 - 0.3 = 0.3.
TEST_F(InputTest, OppositeKeySnapsThroughZero) {
  Frame({Down(KeyCode::D)});
  Frame();
  ASSERT_NEAR(input.GetAxis("Horizontal"), 0.6f, 1e-5f);
  Frame({Up(KeyCode::D), Down(KeyCode::A)});
  EXPECT_NEAR(input.GetAxis("Horizontal"), -0.3f, 1e-5f);
  Frame();
  EXPECT_NEAR(input.GetAxis("Horizontal"), -0.6f, 1e-5f);
}

// W alone first brings the axis to 0.3. With S added the raw value is 1 - 1 = 0, and the smoothed
// one returns by 0.3 - 0.3, hence the tolerance on it.
TEST_F(InputTest, BothDirectionsHeldCancel) {
  Frame({Down(KeyCode::W)});
  Frame({Down(KeyCode::S)});
  EXPECT_EQ(input.GetAxisRaw("Vertical"), 0.0f);
  EXPECT_NEAR(input.GetAxis("Vertical"), 0.0f, 1e-5f);
}

TEST_F(InputTest, EachAxisKeyDrivesItsAxis) {
  const struct {
    KeyCode key;
    const char* axis;
    float sign;
  } cases[] = {{KeyCode::D, "Horizontal", 1},
               {KeyCode::A, "Horizontal", -1},
               {KeyCode::RightArrow, "Horizontal", 1},
               {KeyCode::LeftArrow, "Horizontal", -1},
               {KeyCode::W, "Vertical", 1},
               {KeyCode::S, "Vertical", -1},
               {KeyCode::UpArrow, "Vertical", 1},
               {KeyCode::DownArrow, "Vertical", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(KeyCodeName(c.key));
    // The keys are never released in this loop. Without the reset D would still be down when A is
    // pressed, and the raw value would be 0 instead of -1.
    input.Reset();
    Frame({Down(c.key)});
    EXPECT_NEAR(input.GetAxis(c.axis), 0.3f * c.sign, 1e-5f);
    EXPECT_EQ(input.GetAxisRaw(c.axis), c.sign);
  }
}

// Mouse axes are the motion of the frame times 0.1, with no smoothing: 5 gives 0.5 and -3 gives
// -0.3.
TEST_F(InputTest, MouseAxesAreRawMotionTimesTenth) {
  input.SetScreenSize(1280, 720);
  Frame({InputEvent::MouseMove(0, {645, 357}, {5, -3})});
  EXPECT_NEAR(input.GetAxis("Mouse X"), 0.5f, 1e-6f);
  EXPECT_NEAR(input.GetAxis("Mouse Y"), -0.3f, 1e-6f);
  EXPECT_EQ(input.MousePosition(), Vec2(645, 357));
  // Motion within a frame adds up, (2 + 4) * 0.1 = 0.6, while the position is that of the last
  // event.
  Frame({InputEvent::MouseMove(0, {647, 357}, {2, 0}), InputEvent::MouseMove(0, {651, 358}, {4, 1})});
  EXPECT_NEAR(input.GetAxis("Mouse X"), 0.6f, 1e-6f);
  EXPECT_NEAR(input.GetAxisRaw("Mouse Y"), 0.1f, 1e-6f);
  EXPECT_EQ(input.MousePosition(), Vec2(651, 358));
  // With no event the motion falls back to zero but the position stays.
  Frame();
  EXPECT_EQ(input.GetAxis("Mouse X"), 0.0f);
  EXPECT_EQ(input.GetAxis("Mouse Y"), 0.0f);
  EXPECT_EQ(input.MousePosition(), Vec2(651, 358));
}

// While locked, the position is the middle of the screen, 800 / 2 and 600 / 2, whatever the event
// says. Its delta still reaches the axis: 7 * 0.1 = 0.7.
TEST_F(InputTest, LockedCursorStaysCentredAndStillReportsMotion) {
  input.SetScreenSize(800, 600);
  input.SetCursorLock(CursorLockMode::Locked);
  Frame({InputEvent::MouseMove(0, {10, 20}, {7, 2})});
  EXPECT_EQ(input.MousePosition(), Vec2(400, 300));
  EXPECT_NEAR(input.GetAxis("Mouse X"), 0.7f, 1e-6f);
  input.SetCursorLock(CursorLockMode::None);
  // Once unlocked, the position comes from the event again, even one with no motion.
  Frame({InputEvent::MouseMove(0, {10, 20}, {0, 0})});
  EXPECT_EQ(input.MousePosition(), Vec2(10, 20));
}

// Three sources drive the same button, under either of its two names. The trigger is analog, so it
// must be turned into a press: 0.9 counts as down and 0.1 as up.
TEST_F(InputTest, FireButtonsFromMouseOrControl) {
  const struct {
    const char* what;
    InputEvent down, up;
  } cases[] = {{"left mouse", InputEvent::MouseButton(0, 0, true), InputEvent::MouseButton(0, 0, false)},
               {"left ctrl", Down(KeyCode::LeftControl), Up(KeyCode::LeftControl)},
               {"right trigger", InputEvent::PadMove(0, PadAxis::RightTrigger, 0.9f),
                InputEvent::PadMove(0, PadAxis::RightTrigger, 0.1f)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"Fire1", "Fire"}) {
      SCOPED_TRACE(name);
      input.Reset();
      Frame({c.down});
      EXPECT_TRUE(input.GetButtonDown(name));
      EXPECT_TRUE(input.GetButton(name));
      Frame();
      EXPECT_FALSE(input.GetButtonDown(name));
      EXPECT_TRUE(input.GetButton(name));
      Frame({c.up});
      EXPECT_TRUE(input.GetButtonUp(name));
      EXPECT_FALSE(input.GetButton(name));
    }
  }
  input.Reset();
  // The neighbours of the bound inputs, mouse button 1 and the right Ctrl key, must not fire.
  Frame({InputEvent::MouseButton(0, 1, true), Down(KeyCode::RightControl)});
  EXPECT_FALSE(input.GetButton("Fire1"));
}

TEST_F(InputTest, JumpFromSpaceOrPadA) {
  Frame({Down(KeyCode::Space)});
  EXPECT_TRUE(input.GetButtonDown("Jump"));
  Frame({Up(KeyCode::Space)});
  EXPECT_TRUE(input.GetButtonUp("Jump"));
  Frame({InputEvent::Pad(0, PadButton::A, true)});
  EXPECT_TRUE(input.GetButtonDown("Jump"));
  EXPECT_TRUE(input.GetButton("Jump"));
  EXPECT_FALSE(input.GetButton("Fire1"));
}

// A key given in the settings replaces the default for that button, so the old key is tried first
// and must do nothing.
TEST_F(InputTest, TheVirtualButtonsFollowTheKeysTheSettingsGiveThem) {
  InputSettings settings;
  settings.jumpKey = KeyCode::J;
  settings.runKey = KeyCode::RightShift;
  settings.fireKey = KeyCode::F;
  input.SetSettings(settings);
  const struct {
    const char* button;
    KeyCode bound, old;
  } cases[] = {{"Jump", KeyCode::J, KeyCode::Space},
               {"Run", KeyCode::RightShift, KeyCode::LeftShift},
               {"Fire1", KeyCode::F, KeyCode::Mouse0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    input.Reset();
    Frame({Down(c.old)});
    EXPECT_FALSE(input.GetButtonDown(c.button)) << "the default key no longer answers";
    EXPECT_FALSE(input.GetButton(c.button));
    // The old key goes up in the frame the new one goes down. As the old one is not bound, its
    // release must not hide the press or count as one of the button.
    Frame({Up(c.old), Down(c.bound)});
    EXPECT_TRUE(input.GetButtonDown(c.button));
    EXPECT_TRUE(input.GetButton(c.button));
    Frame({Up(c.bound)});
    EXPECT_TRUE(input.GetButtonUp(c.button));
    EXPECT_FALSE(input.GetButton(c.button));
  }
  input.Reset();
  // The settings change just the one key per button; the fixed bindings beside it keep working.
  Frame({Down(KeyCode::LeftControl), InputEvent::Pad(0, PadButton::A, true)});
  EXPECT_TRUE(input.GetButton("Fire1")) << "Left Ctrl still fires";
  EXPECT_TRUE(input.GetButton("Jump")) << "and the pad still jumps";
}

// Stick values go straight to the axes, apart from the dead zone, which turns the 0.1 on LeftY
// into an exact 0.
TEST_F(InputTest, ControllerSticksFillTheAxes) {
  Frame({InputEvent::PadMove(0, PadAxis::LeftX, -0.5f), InputEvent::PadMove(0, PadAxis::LeftY, 0.1f),
         InputEvent::PadMove(0, PadAxis::RightX, 1.0f)});
  EXPECT_EQ(input.GetAxis("Horizontal"), -0.5f);  // analog, not smoothed
  EXPECT_EQ(input.GetAxis("Vertical"), 0.0f);     // inside the dead zone
  // A stick holds a position where a mouse reports motion, so it is scaled by frame time: 1 * 60 *
  // 0.1 = 6. The turn per second then does not depend on the frame rate.
  EXPECT_NEAR(input.GetAxis("Mouse X"), 1.0f * 60.0f * kDt, 1e-5f);
  // A centred stick reads 0 at once, where a released key would fall by 0.3 a frame.
  Frame({InputEvent::PadMove(0, PadAxis::LeftX, 0.0f)});
  EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
}

// A touch that gets no event in a frame becomes Stationary. An ended or cancelled one stays listed
// for that frame, so its last phase can be read, and is gone in the next.
TEST_F(InputTest, TouchPhasesAcrossFrames) {
  Frame({InputEvent::TouchEvent(0, InputEventKind::TouchBegan, 1, {100, 200})});
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.GetTouch(0).position, Vec2(100, 200));
  Frame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
  Frame({InputEvent::TouchEvent(0, InputEventKind::TouchMoved, 1, {110, 195}),
         InputEvent::TouchEvent(0, InputEventKind::TouchBegan, 2, {500, 50})});
  ASSERT_EQ(input.TouchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(10, -5));
  EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Began);
  Frame({InputEvent::TouchEvent(0, InputEventKind::TouchEnded, 1, {110, 195}),
         InputEvent::TouchEvent(0, InputEventKind::TouchCanceled, 2, {500, 50})});
  ASSERT_EQ(input.TouchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Canceled);
  Frame();
  EXPECT_EQ(input.TouchCount(), 0);
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);  // out of range reads neutral
}

// The mouse comes first with id 0, and finger 0 gets id 1 so that the two do not clash. The list
// is fetched again after the second Frame instead of going on with the earlier reference.
TEST_F(InputTest, PointersListTheMouseAndEachTouch) {
  Frame({InputEvent::MouseMove(0, {40, 50}, {1, 1}), InputEvent::MouseButton(0, 0, true),
         InputEvent::TouchEvent(0, InputEventKind::TouchBegan, 0, {300, 400})});
  const auto& p = input.Pointers();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].id, 0);
  EXPECT_EQ(p[0].position, Vec2(40, 50));
  EXPECT_TRUE(p[0].pressed && p[0].held && !p[0].released);
  EXPECT_EQ(p[1].id, 1);
  EXPECT_TRUE(p[1].pressed && p[1].held);
  Frame({InputEvent::MouseButton(0, 0, false),
         InputEvent::TouchEvent(0, InputEventKind::TouchEnded, 0, {310, 400})});
  ASSERT_EQ(input.Pointers().size(), 2u);
  EXPECT_TRUE(input.Pointers()[0].released && !input.Pointers()[0].held);
  EXPECT_TRUE(input.Pointers()[1].released && !input.Pointers()[1].held);
  // The lifting event carries a new position, and that last bit of motion is reported: 310 - 300 =
  // 10.
  EXPECT_EQ(input.Pointers()[1].delta, Vec2(10, 0));
  // The lifted finger drops out, while the mouse stays in the list with no button down.
  Frame();
  EXPECT_EQ(input.Pointers().size(), 1u);
}

// The steps build on each other without a reset, so their order matters: a step that must not
// switch the device expects the one left by the step before.
TEST_F(InputTest, TheLastDeviceIsTheOneLastPressedTouchedOrPushedPastItsDeadZone) {
  EXPECT_EQ(input.LastDevice(), InputDevice::None);
  struct Step {
    const char* what;
    InputEvent event;
    InputDevice after;
  };
  // Stick deflection counts by size, so -0.6 switches to the pad while 0.1 stays inside the dead
  // zone. Plain motion of the mouse or of a finger does not switch.
  const Step steps[] = {
      {"a key", Down(KeyCode::W), InputDevice::KeyboardMouse},
      {"a stick resting in its dead zone", InputEvent::PadMove(0, PadAxis::LeftX, 0.1f),
       InputDevice::KeyboardMouse},
      {"a stick pushed", InputEvent::PadMove(0, PadAxis::RightY, -0.6f), InputDevice::Pad},
      {"a mouse move", InputEvent::MouseMove(0, {10, 10}, {5, 0}), InputDevice::Pad},
      {"a finger down", InputEvent::TouchEvent(0, InputEventKind::TouchBegan, 0, {300, 400}),
       InputDevice::Touch},
      {"a pad button", InputEvent::Pad(0, PadButton::B, true), InputDevice::Pad},
      {"a finger moving", InputEvent::TouchEvent(0, InputEventKind::TouchMoved, 0, {310, 400}),
       InputDevice::Pad},
      {"a mouse button", InputEvent::MouseButton(0, 0, true), InputDevice::KeyboardMouse},
      {"a trigger pulled", InputEvent::PadMove(0, PadAxis::RightTrigger, 0.9f), InputDevice::Pad},
  };
  for (const Step& s : steps) {
    Frame({s.event});
    EXPECT_EQ(input.LastDevice(), s.after) << s.what;
  }
  input.Reset();
  EXPECT_EQ(input.LastDevice(), InputDevice::None);
}

TEST_F(InputTest, ATapThatLiftsInTheFrameItLandsIsStillAPressAndARelease) {
  Frame({InputEvent::TouchEvent(0, InputEventKind::TouchBegan, 2, {300, 400}),
         InputEvent::TouchEvent(0, InputEventKind::TouchEnded, 2, {300, 400})});
  ASSERT_EQ(input.Pointers().size(), 2u);
  const PointerState& tap = input.Pointers()[1];
  EXPECT_TRUE(tap.pressed && tap.released && !tap.held);
  Frame();
  EXPECT_EQ(input.Pointers().size(), 1u);
}

// An event stamped with a frame already begun is not dropped; it takes effect in the next one.
// Feed is called directly because Frame would overwrite the stamp.
TEST_F(InputTest, LateFeedEventsApplyAtTheNextFrame) {
  Frame();
  Frame();
  input.Feed(InputEvent::Key(1, KeyCode::K, true));  // frame 1 is past
  Frame();
  EXPECT_TRUE(input.GetKeyDown(KeyCode::K));
}

// The global facade, through a world's service.
class InputFacadeTest : public test::TestWorld {};

// With no service the getters return neutral values and setting the cursor lock has no effect, so
// the mode still reads None.
TEST_F(InputFacadeTest, ReadsTheWorldsServiceAndIsNeutralWithout) {
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  EXPECT_TRUE(Cursor::Visible());
  Cursor::SetLockState(CursorLockMode::Locked);
  EXPECT_EQ(Cursor::LockState(), CursorLockMode::None);

  InputSystem input;
  // Both registrations are needed: as a subsystem it gets its frames from Step, and as a service
  // it is what the global functions look up.
  world->AddSubsystem(&input);
  world->SetService<InputSystem>(&input);
  input.Feed(InputEvent::Key(1, KeyCode::Escape, true));
  input.Feed(InputEvent::TouchEvent(1, InputEventKind::TouchBegan, 3, {5, 6}));
  Step();
  EXPECT_TRUE(Input::GetKeyDown("escape"));
  EXPECT_TRUE(Input::AnyKeyDown());
  EXPECT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
  Cursor::SetLockState(CursorLockMode::Locked);
  Cursor::SetVisible(false);
  EXPECT_EQ(input.CursorLock(), CursorLockMode::Locked);
  EXPECT_FALSE(input.CursorVisible());
  Step();
  EXPECT_FALSE(Input::GetKeyDown("escape"));
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  // The system is a local of this test and the world belongs to the fixture, so both pointers must
  // be withdrawn before the local is destroyed.
  world->RemoveSubsystem(&input);
  world->SetService<InputSystem>(nullptr);
}

}  // namespace
}  // namespace kx
