/*
 * Feeds mouse, finger and gamepad events into a real input system and checks what the on-screen
 * controls make of them. Frame stamps the events and steps the world; the UI then takes its
 * pointers from the input, and results are read from the widgets, from InputController or from the
 * event bus. The first fixture tests single sticks and look areas. The second adds a player and
 * four panels under one manager, whose visibility follows events and the player's state. Positions
 * throughout are offsets from the screen centre.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/InputSystem.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/InputPointers.h"
#include "game/input/SaveLoad.h"
#include "game/player/PlayerBehaviour.h"
#include "game/ui/mobile/MobileInputPanels.h"
#include "game/ui/mobile/PointerStay.h"
#include "game/ui/mobile/Registration.h"
#include "game/ui/mobile/TouchControlsVisibility.h"
#include "game/ui/mobile/Touchpad.h"
#include "game/ui/mobile/VirtualJoystick.h"
#include "tests/game/ui/menu/ControlFixture.h"

namespace Korvex::test {
namespace {

using kx::Vec2;
using Nimbra::Events;
using namespace Korvex::UI;

// A 1280x720 canvas; positions are given from the screen centre. Pointers come from the real input
// feed, so the mouse and each finger reach the widgets as the running game delivers them.
class MobileControlsTest : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    // The input reads its events before the UI hands them out, as in the game.
    events.Detach();
    // The UI events were detached above and are attached again after this, which puts the input
    // ahead of them in the frame. In the other order, widgets would see a finger one frame late.
    world->AddSubsystem(&input);
    world->SetService<kx::InputSystem>(&input);
    events.Attach(*world, ui);
    // The lambda reads the input member at each call, so the fixture has to stay alive as long as
    // the pointer source is used.
    events.SetPointerSource(
        [this](std::vector<kx::PointerInput>& out) { kx::PointersFromInput(input.Pointers(), out); });
    canvas = MakeCanvas();
    // The canvas covers the whole screen, so that offsets from its centre and from the screen
    // centre agree.
    canvas->rectTransform()->sizeDelta = ui.ScreenSize();
    // Count reports on events the bus watches, so an event a test wants to count has to be in this
    // list or be watched by the base fixture.
    for (auto* e :
         {&Events::FireRequested, &Events::GrenadeStartThrowRequest, &Events::GrenadeFinishThrowRequest,
          &Events::GamePauseRequested, &Events::JumpRequested, &Events::CrouchRequested,
          &Events::ReloadRequested, &Events::AimActivateRequested, &Events::WeaponChooseStartRequest})
      bus.Watch(*e);
  }
  void TearDown() override {
    // Objects go first, while the input they may use is still registered. The input is a member of
    // this class and is destroyed before the base fixture's members, so the world must let go of
    // it here.
    world->DestroyAllObjects();
    world->RemoveSubsystem(&input);
    world->SetService<kx::InputSystem>(nullptr);
    ControlFixture::TearDown();
  }

  // One frame with these events applied at its start.
  void Frame(std::vector<kx::InputEvent> list = {}) {
    for (kx::InputEvent e : list) {
      // The coming Step runs the next frame, so the events carry that number. The loop works on
      // copies, and the stamp set here replaces whatever the helpers below put in.
      e.frame = input.Frame() + 1;
      input.Feed(e);
    }
    Step();
  }
  kx::InputEvent Finger(kx::InputEventKind kind, int id, Vec2 fromCentre) const {
    return kx::InputEvent::TouchEvent(0, kind, id, Screen(fromCentre));
  }
  kx::InputEvent Down(int id, Vec2 at) const { return Finger(kx::InputEventKind::TouchBegan, id, at); }
  kx::InputEvent Move(int id, Vec2 at) const { return Finger(kx::InputEventKind::TouchMoved, id, at); }
  kx::InputEvent Up(int id, Vec2 at) const { return Finger(kx::InputEventKind::TouchEnded, id, at); }
  kx::InputEvent MouseAt(Vec2 at) const { return kx::InputEvent::MouseMove(0, Screen(at), {}); }

  // A pad of 200 x 200 (radius 100) with its knob.
  VirtualJoystick* MakeStick(kx::GameObject* parent, Vec2 at = {-300, 0}) {
    kx::GameObject* pad = MakeChild(parent, "Stick", at, {200, 200});
    auto* bg = pad->AddComponent<kx::Image>();
    auto* knob = MakeChild(pad, "Knob", {}, {60, 60})->AddComponent<kx::Image>();
    // A finger on the knob must hit the pad beneath it; a knob that caught pointers would cover
    // the middle of the pad.
    knob->raycastTarget = false;
    auto* stick = pad->AddComponent<VirtualJoystick>();
    stick->_imgBackground = bg;
    stick->_imgJoystick = knob;
    return stick;
  }
  Touchpad* MakeLookArea(kx::GameObject* parent, const std::string& name, Vec2 at, Vec2 size = {300, 300}) {
    kx::GameObject* go = MakeChild(parent, name, at, size);
    // Inactive while it is put together, so the Touchpad starts with its image already in place.
    // Without one it would have no graphic to catch pointers.
    go->SetActive(false);
    go->AddComponent<kx::Image>();
    auto* pad = go->AddComponent<Touchpad>();
    go->SetActive(true);
    return pad;
  }
  // Local to the pad, so zero is the pad's centre wherever the stick stands.
  kx::Vec3 KnobAt(VirtualJoystick* s) const { return s->_imgJoystick.Get()->transform()->LocalPosition(); }

  kx::InputSystem input;
  kx::GameObject* canvas = nullptr;
};

TEST_F(MobileControlsTest, TheStickFollowsTheFingerWithinItsRimAndRunsOnlyAboveItsTopInTheMiddleStrip) {
  VirtualJoystick* stick = MakeStick(canvas);
  const Vec2 c{-300, 0};
  struct Case {
    const char* what;
    Vec2 finger;  // from the pad's centre; R = 100, W = 200
    float h, v;
    bool run;
    kx::Vec3 knob;
  };
  // Beyond the rim the offset is scaled back to length 1. For {80, 120} the length is about 144.2,
  // giving 80 / 144.2 = 0.5547 and 120 / 144.2 = 0.8321, and the knob sits at 100 times that.
  // Inside the rim nothing is scaled: 99 of 100 stays 0.99. That row and the one before it each
  // miss one of the two conditions for running.
  const Case cases[] = {
      {"at the centre", {0, 0}, 0, 0, false, {0, 0, 0}},
      {"at the right edge", {100, 0}, 1, 0, false, {100, 0, 0}},
      {"twice the radius to the right", {200, 0}, 1, 0, false, {100, 0, 0}},
      {"1.2 R straight up", {0, 120}, 0, 1, true, {0, 100, 0}},
      {"1.2 R up at 0.4 W to the side", {80, 120}, 0.5547f, 0.8321f, false, {55.47f, 83.21f, 0}},
      {"just inside the top", {0, 99}, 0, 0.99f, false, {0, 99, 0}},
  };
  for (const Case& k : cases) {
    // The finger lands on the centre so that the pad takes it; afterwards it may leave the pad's
    // rectangle and still steer, as the row with 200 to the right does.
    Frame({Down(0, c)});
    Frame({Move(0, c + k.finger)});
    EXPECT_NEAR(stick->HorizontalValue(), k.h, 1e-3f) << k.what;
    EXPECT_NEAR(stick->VerticalValue(), k.v, 1e-3f) << k.what;
    EXPECT_EQ(stick->IsRun(), k.run) << k.what;
    EXPECT_NEAR(KnobAt(stick).x, k.knob.x, 0.05f) << k.what;
    EXPECT_NEAR(KnobAt(stick).y, k.knob.y, 0.05f) << k.what;
    // Lifting has to return values, run flag and knob to exactly zero, which also gives the next
    // case a clean start.
    Frame({Up(0, c + k.finger)});
    EXPECT_EQ(stick->HorizontalValue(), 0.0f) << k.what;
    EXPECT_EQ(stick->VerticalValue(), 0.0f) << k.what;
    EXPECT_FALSE(stick->IsRun()) << k.what;
    EXPECT_EQ(KnobAt(stick), kx::Vec3()) << k.what;
  }
}

TEST_F(MobileControlsTest, APadWithoutPointerHitsIsReportedAndStillWorksWhenItGetsThem) {
  VirtualJoystick* stick = MakeStick(canvas);
  // Switched off before the first frame, so that the frame below finds the pad without pointer
  // hits and logs it.
  stick->_imgBackground.Get()->raycastTarget = false;
  Touchpad* look = nullptr;
  {
    kx::GameObject* go = MakeChild(canvas, "Look", {300, 0}, {200, 200});
    go->SetActive(false);
    go->AddComponent<kx::Image>()->raycastTarget = false;
    look = go->AddComponent<Touchpad>();
    go->SetActive(true);
  }
  Frame();
  EXPECT_TRUE(Logged("VirtualJoystick (ImgBackground): UI gameObject raycastTarger value has to be true."));
  EXPECT_TRUE(Logged("Touchpad: UI gameObject raycast value has to be true."));
  // Turning the flag back on is enough, without recreating the stick: 50 pixels of a radius of 100
  // give 0.5.
  stick->_imgBackground.Get()->raycastTarget = true;
  Frame({Down(0, {-300, 0})});
  Frame({Move(0, {-250, 0})});
  EXPECT_FLOAT_EQ(stick->HorizontalValue(), 0.5f);
  EXPECT_FALSE(look->IsPressed());
}

TEST_F(MobileControlsTest, ALookAreaHandsEachDragOutOnceAndAimingSwitchesItsSensitivityAtOnce) {
  Touchpad* pad = MakeLookArea(canvas, "Look", {300, 0});
  Frame({Down(0, {200, 0})});
  Frame({Move(0, {220, 0})});  // past the drag threshold: the drag starts
  Frame({Move(0, {320, 0})});  // 100 pixels to the right
  EXPECT_TRUE(pad->IsPressed());
  // 100 x 0.0061 x 20 = 12.2. The 20 pixels of the move that started the drag are not part of it.
  EXPECT_NEAR(pad->HorizontalValue(), 100 * 0.0061f * 20, 1e-4f);
  EXPECT_EQ(pad->HorizontalValue(), 0.0f);  // read again without a drag in between
  EXPECT_EQ(pad->VerticalValue(), 0.0f);
  // The new sensitivity holds from the event itself, with no frame in between, so the next 100
  // pixels give 100 x 0.0061 x 6 = 3.66.
  Events::PlayerAimActivated.Call();
  EXPECT_EQ(pad->CurrentSensitivity(), 6.0f);
  Frame({Move(0, {320, 100})});
  EXPECT_NEAR(pad->VerticalValue(), 100 * 0.0061f * 6, 1e-4f);
  Events::PlayerAimDeactivated.Call();
  EXPECT_EQ(pad->CurrentSensitivity(), 20.0f);
  Frame({Up(0, {320, 100})});
  EXPECT_FALSE(pad->IsPressed());
}

TEST_F(MobileControlsTest, ALookAreaThatKeepsStoredDataTakesBothStoredSensitivities) {
  SaveLoad::SetTouchpadSensitivity(40.0f);
  SaveLoad::SetTouchpadAimingSensitivity(11.0f);
  kx::GameObject* go = MakeChild(canvas, "Look", {}, {300, 300});
  go->SetActive(false);
  go->AddComponent<kx::Image>();
  auto* pad = go->AddComponent<Touchpad>();
  // Set while the object is inactive, so the pad knows it when it starts and takes the stored 40
  // and 11 in place of the 20 and 6 seen in the test above.
  pad->_saveData = true;
  go->SetActive(true);
  EXPECT_EQ(pad->CurrentSensitivity(), 40.0f);
  Events::PlayerAimActivated.Call();
  EXPECT_EQ(pad->CurrentSensitivity(), 11.0f);
  // Takes both stored values away again, so that pads created later do not pick them up.
  kx::Prefs::DeleteKey(std::string(SaveLoad::TouchpadSensitivityKey));
  kx::Prefs::DeleteKey(std::string(SaveLoad::TouchpadAimingSensitivityKey));
}

// The four panels under one manager, with their buttons bound as content binds them, and a player.
class MobilePanelsTest : public MobileControlsTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because it creates the canvas that MakePanels fills.
    MobileControlsTest::SetUp();
    // Buttons call the panels by operation name, as content binds them.
    Nimbra::Core::RegisterCoreTypes(registry);
    RegisterMenuTypes(registry);
    RegisterMobileTypes(registry);
    // Types are registered and installed before the panels are built, since their listeners name
    // operations as text and need the registry to find them.
    registry.Install();
    kx::GameObject* go = Create("Player");
    go->SetLayer(kx::Layers::Player);
    player = go->AddComponent<PlayerBehaviour>();
    // The weapon panel depends on this: without a gun, a loaded level shows 1100 instead of 1110.
    player->ChangeWeaponUtility(false);  // a gun in hand
    MakePanels(canvas);
  }
  void TearDown() override {
    // No broken binding and no area without pointer hits; the bare player's own complaints aside.
    std::vector<std::string> ours;
    // rfind with position 0 can match at the start alone, so this tests for a prefix.
    for (const std::string& e : Errors())
      if (e.rfind("PlayerBehaviour:", 0) != 0) ours.push_back(e);
    // Compared with an empty list rather than tested with empty(), so a failure prints the
    // messages. It runs before the base tear-down destroys the objects.
    EXPECT_EQ(ours, std::vector<std::string>{});
    MobileControlsTest::TearDown();
  }

  void MakePanels(kx::GameObject* parent) {
    // The canvas stays inactive until the whole tree is built, so the panels start with their
    // touchpads, joystick and listeners already set.
    canvas->SetActive(false);
    canvas->AddComponent<Nimbra::UI::CanvasManager>();
    group = MakeChild(parent, "Panels", {}, ui.ScreenSize());
    permanent = MakeChild(group, "Permanent", {}, ui.ScreenSize())->AddComponent<PermanentMobileInput>();
    lookRight = MakeLookArea(permanent->gameObject(), "Look Right", {350, 0}, {500, 700});
    lookLeft = MakeLookArea(permanent->gameObject(), "Look Left", {-350, 250}, {500, 200});
    // The order matters: of the areas being pressed, the first in this list turns the view, so the
    // right one wins over the left.
    permanent->touchpads = {lookRight, lookLeft};
    onFoot = MakeChild(group, "Player", {}, ui.ScreenSize())->AddComponent<PlayerMobileInput>();
    onFoot->joystick = MakeStick(onFoot->gameObject(), {-450, -200});
    grenade = MakeChild(onFoot->gameObject(), "Grenade", {-100, -300}, {110, 110});
    grenade->AddComponent<kx::Image>();
    auto* press = grenade->AddComponent<PointerPress>();
    press->onPointerDown.AddPersistentListener(onFoot, "OnGrenadeThrowDown");
    press->onPointerUp.AddPersistentListener(onFoot, "OnGrenadeThrowUp");
    weapon = MakeChild(group, "Weapon", {}, ui.ScreenSize())->AddComponent<PlayerWeaponMobileInput>();
    // Covers x from 480 to 620 and so overlaps the right look area, which ends at x = 600. A press
    // at its centre still has to count as fire.
    fire = MakeChild(weapon->gameObject(), "Fire", {550, -250}, {140, 140});
    fire->AddComponent<kx::Image>();
    // PointerStay reports for as long as the finger is held, unlike the down and up pair on the
    // grenade and gas buttons.
    fire->AddComponent<PointerStay>()->pointerStayEvent.AddPersistentListener(weapon, "OnFireStay");
    vehicle = MakeChild(group, "Vehicle", {}, ui.ScreenSize())->AddComponent<VehicleMobileInput>();
    gas = MakeChild(vehicle->gameObject(), "Gas", {550, -100}, {140, 140});
    gas->AddComponent<kx::Image>();
    auto* gasPress = gas->AddComponent<PointerPress>();
    gasPress->onPointerDown.AddPersistentListener(vehicle, "OnVehicleFwdDown");
    gasPress->onPointerUp.AddPersistentListener(vehicle, "OnVehicleFwdUp");
    canvas->SetActive(true);
  }

  // Shown: permanent, on foot, weapon, vehicle, as a string of 0 and 1.
  std::string Shown() const {
    std::string s;
    for (const Nimbra::UI::CanvasElement* e :
         std::initializer_list<const Nimbra::UI::CanvasElement*>{permanent, onFoot, weapon, vehicle})
      s += e->gameObject()->activeSelf() ? '1' : '0';
    return s;
  }
  void GetIn() {
    // The flag changes before the event is raised, so a handler that asks the player during the
    // event gets the new state. GetOut keeps the same order.
    player->SetIsDrivingVehicle(true);
    Events::PlayerGetInVehicle.Call();
  }
  void GetOut() {
    player->SetIsDrivingVehicle(false);
    Events::PlayerGetOutVehicle.Call();
  }

  kx::content::Registry registry;
  PlayerBehaviour* player = nullptr;
  kx::GameObject* group = nullptr;
  PermanentMobileInput* permanent = nullptr;
  Touchpad* lookRight = nullptr;
  Touchpad* lookLeft = nullptr;
  PlayerMobileInput* onFoot = nullptr;
  kx::GameObject* grenade = nullptr;
  PlayerWeaponMobileInput* weapon = nullptr;
  kx::GameObject* fire = nullptr;
  VehicleMobileInput* vehicle = nullptr;
  kx::GameObject* gas = nullptr;
};

TEST_F(MobilePanelsTest, EachPanelShowsAndHidesWithTheStateOfPlay) {
  struct Row {
    const char* situation;
    std::vector<std::string> steps;
    const char* shown;  // permanent, on foot, weapon, vehicle
  };
  // The string is checked after the last step. In "resumed driving" it goes 1110, 1001, 0000 and
  // back to 1001: the resume picks the vehicle panel by the player's driving flag. A weapon event
  // while driving must not bring up the weapon panel, and getting out brings it back only if a gun
  // is in hand.
  const Row rows[] = {
      {"level loaded", {"loaded"}, "1110"},
      {"level loaded unarmed", {"unarmed", "loaded"}, "1100"},
      {"paused", {"loaded", "paused"}, "0000"},
      {"resumed on foot", {"loaded", "paused", "resumed"}, "1110"},
      {"resumed on foot unarmed", {"loaded", "unarmed", "paused", "resumed"}, "1100"},
      {"resumed driving", {"loaded", "in", "paused", "resumed"}, "1001"},
      {"got into a vehicle", {"loaded", "in"}, "1001"},
      {"got out of a vehicle", {"loaded", "in", "out"}, "1110"},
      {"got out of a vehicle unarmed", {"loaded", "unarmed", "in", "out"}, "1100"},
      {"weapon hidden", {"loaded", "hidden"}, "1100"},
      {"weapon dropped", {"loaded", "dropped"}, "1100"},
      {"weapon shown again", {"loaded", "hidden", "shown"}, "1110"},
      {"weapon shown while driving", {"loaded", "in", "shown"}, "1001"},
      {"finished", {"loaded", "finished"}, "0000"},
      {"finished while driving", {"loaded", "in", "finished"}, "0000"},
  };
  for (const Row& row : rows) {
    // All rows share one player and one set of panels, so each begins with the panels hidden at
    // once, the player on foot and a gun in hand.
    for (auto* e : std::initializer_list<Nimbra::UI::CanvasElement*>{permanent, onFoot, weapon, vehicle})
      e->InstantHide();
    player->SetIsDrivingVehicle(false);
    player->ChangeWeaponUtility(false);
    for (const std::string& s : row.steps) {
      if (s == "loaded") Events::SceneLoaded.Call();
      if (s == "paused") Events::GamePaused.Call();
      if (s == "resumed") Events::GameResumed.Call();
      if (s == "in") GetIn();
      if (s == "out") GetOut();
      if (s == "hidden") Events::PlayerHideWeapon.Call();
      if (s == "dropped") Events::PlayerDropWeapon.Call(nullptr);
      if (s == "shown") Events::PlayerShowWeapon.Call();
      if (s == "finished") Events::GameFinished.Call();
      // Goes straight to the player instead of raising an event, so panels already shown are not
      // told. The rows that use it check what a later event makes of the missing gun.
      if (s == "unarmed") player->HideCurrentWeapon();
      // Two frames let a hide finish before the next step is applied.
      Step(2);
    }
    EXPECT_EQ(Shown(), row.shown) << row.situation;
  }
}

TEST_F(MobilePanelsTest, WithoutAPlayerTheConditionalShowsDoNothing) {
  // Destroyed at once, so that the instance is already null when the events below are raised.
  world->DestroyImmediate(player->gameObject());
  ASSERT_EQ(PlayerBehaviour::GetInstance(), nullptr);
  Events::SceneLoaded.Call();
  Events::PlayerShowWeapon.Call();
  Step(2);
  // The permanent and on-foot panels show on loading without asking for a player; the weapon panel
  // does not.
  EXPECT_EQ(Shown(), "1100");
  Events::GamePaused.Call();
  Step(2);
  Events::GameResumed.Call();
  Step(2);
  // A resume has to ask the player whether to show the on-foot or the vehicle panel. With nobody
  // to ask, neither comes back.
  EXPECT_EQ(Shown(), "1000");
}

TEST_F(MobilePanelsTest, TheFirstPressedLookAreaTurnsTheViewAndEachDragTurnsItOnce) {
  Events::SceneLoaded.Call();
  Step(2);
  // A finger on the second area only: it looks.
  Frame({Down(1, {-350, 250})});
  // This short move gets past the drag threshold. The next one is the drag that is measured: 50 x
  // 0.0061 x 20 = 6.1.
  Frame({Move(1, {-330, 250})});
  Frame({Move(1, {-330, 300})});
  EXPECT_NEAR(InputController::VerticalRotation, 50 * 0.0061f * 20, 1e-4f);
  EXPECT_EQ(InputController::HorizontalRotation, 0.0f);
  Frame();  // no drag this frame: the view stops
  EXPECT_EQ(InputController::VerticalRotation, 0.0f);
  // A finger on the first area as well: it wins, even in a frame where only the second one moves.
  Frame({Down(0, {350, 0})});
  Frame({Move(0, {370, 0}), Move(1, {-330, 350})});
  // The first finger's 40 pixels give 40 x 0.0061 x 20 = 4.88, while the 50 upwards of the second
  // finger must leave the vertical rotation at 0.
  Frame({Move(0, {410, 0}), Move(1, {-330, 400})});
  EXPECT_NEAR(InputController::HorizontalRotation, 40 * 0.0061f * 20, 1e-4f);
  EXPECT_EQ(InputController::VerticalRotation, 0.0f);
  // The first finger rests but is still down, so its area keeps the view and the result is no
  // rotation at all.
  Frame({Move(1, {-330, 450})});
  EXPECT_EQ(InputController::VerticalRotation, 0.0f);
  EXPECT_EQ(InputController::HorizontalRotation, 0.0f);
  // The first one lifts: the second looks again.
  Frame({Up(0, {410, 0})});
  Frame({Move(1, {-330, 400})});
  // Just the 50 pixels of this frame count, downwards now. The drags made while the other area had
  // the view must not pile up and arrive here.
  EXPECT_NEAR(InputController::VerticalRotation, -50 * 0.0061f * 20, 1e-4f);
}

TEST_F(MobilePanelsTest, StickLookAndFireWorkAtOnceWithThreeFingers) {
  Events::SceneLoaded.Call();
  Step(2);
  // Finger 0 takes the stick, 1 the right look area and 2 the fire button. Each widget has to
  // follow its own finger through the frames below.
  Frame({Down(0, {-450, -200}), Down(1, {350, 100}), Down(2, {550, -250})});
  Frame({Move(0, {-450, -150}), Move(1, {375, 100})});
  Frame({Move(1, {395, 100})});
  // 50 pixels up on a radius of 100 give 0.5.
  EXPECT_FLOAT_EQ(InputController::VerticalMovement, 0.5f);
  EXPECT_FLOAT_EQ(InputController::HorizontalMovement, 0.0f);
  EXPECT_NEAR(InputController::HorizontalRotation, 20 * 0.0061f * 20, 1e-4f);
  // Finger 2 never moves, yet it is held through three frames, with one request in each.
  EXPECT_EQ(bus.Count("FireRequested"), 3u);
}

TEST_F(MobilePanelsTest, HeldFireRaisesOneRequestPerFrameUntilTheFingerLifts) {
  Events::SceneLoaded.Call();
  Step(2);
  bus.calls.clear();
  Frame({Down(0, {550, -250})});
  for (int i = 0; i < 9; ++i) Frame();
  Frame({Up(0, {550, -250})});
  Frame();
  // One request for the frame of the press and nine for the held frames; the frame of the lift and
  // the one after it add none.
  EXPECT_EQ(bus.Count("FireRequested"), 10u);
}

TEST_F(MobilePanelsTest, TheMouseDrivesTheControlsAsOneFinger) {
  Events::SceneLoaded.Call();
  Step(2);
  Frame({MouseAt({-450, -200})});
  Frame({kx::InputEvent::MouseButton(0, 0, true)});
  // The cursor was put on the stick before the press, so this move of exactly one radius upwards
  // gives 1. The move to 120 above the centre then crosses the top and starts the run.
  Frame({MouseAt({-450, -100})});
  EXPECT_FLOAT_EQ(InputController::VerticalMovement, 1.0f);
  Frame({MouseAt({-450, -80})});
  EXPECT_TRUE(InputController::IsRun);
  Frame({kx::InputEvent::MouseButton(0, 0, false)});
  Step();
  EXPECT_EQ(InputController::VerticalMovement, 0.0f);
  EXPECT_FALSE(InputController::IsRun);
  // Then the look area, then the fire button, as the same single pointer.
  Frame({MouseAt({300, 0})});
  Frame({kx::InputEvent::MouseButton(0, 0, true)});
  // Gets past the drag threshold, so that the following 40 pixels are the ones measured.
  Frame({MouseAt({330, 0})});
  Frame({MouseAt({370, 0})});
  EXPECT_NEAR(InputController::HorizontalRotation, 40 * 0.0061f * 20, 1e-4f);
  Frame({kx::InputEvent::MouseButton(0, 0, false)});
  bus.calls.clear();
  // Both events belong to one frame and apply in list order, so the press lands at the new
  // position. This frame and the held one after it make two requests.
  Frame({MouseAt({550, -250}), kx::InputEvent::MouseButton(0, 0, true)});
  Frame();
  EXPECT_EQ(bus.Count("FireRequested"), 2u);
}

TEST_F(MobilePanelsTest, ButtonsHeldWhileTheirPanelHidesAreLetGo) {
  Events::SceneLoaded.Call();
  Step(2);
  // Stick pushed and grenade held on foot, then into a car: nothing stays pushed or held.
  Frame({Down(0, {-450, -200}), Down(1, {-100, -300})});
  Frame({Move(0, {-450, -120})});
  // The stick is at 80 of 100 here. Together with the next line this makes sure both controls are
  // in use before their panel goes.
  ASSERT_GT(InputController::VerticalMovement, 0.5f);
  ASSERT_EQ(bus.Count("GrenadeStartThrowRequest"), 1u);
  GetIn();
  Step(2);
  EXPECT_EQ(InputController::VerticalMovement, 0.0f);
  // The hiding panel has to send the finish request itself, since finger 1 is still down.
  // Otherwise a throw would be started and not completed.
  EXPECT_EQ(bus.Count("GrenadeFinishThrowRequest"), 1u);
  Frame({Up(0, {-450, -120}), Up(1, {-100, -300})});
  EXPECT_EQ(bus.Count("GrenadeFinishThrowRequest"), 1u);  // the late lift asks for nothing more

  // The accelerator held through a pause: the car does not drive itself after the resume.
  Frame({Down(2, {550, -100})});
  // Checked as a precondition: without it, the zeros below would prove nothing.
  ASSERT_EQ(InputController::VerticalMovement, 1.0f);
  Events::GamePaused.Call();
  Step(2);
  EXPECT_EQ(InputController::VerticalMovement, 0.0f);
  Events::GameResumed.Call();
  // Finger 2 has been on the button all along. The panel's return must not count as a new press.
  Step(3);
  EXPECT_EQ(Shown(), "1001");
  EXPECT_EQ(InputController::VerticalMovement, 0.0f);
  Frame({Up(2, {550, -100})});
  EXPECT_EQ(InputController::VerticalMovement, 0.0f);

  // Fire held through a pause asks for nothing after the resume until pressed again.
  GetOut();
  // The on-foot and weapon panels are back after this, so the fire button can be pressed.
  Step(2);
  Frame({Down(3, {550, -250})});
  Events::GamePaused.Call();
  Step(2);
  Events::GameResumed.Call();
  Step(2);
  // Drops the requests raised before the pause. What is counted comes from the three frames after
  // the resume, with finger 3 still down.
  bus.calls.clear();
  Step(3);
  EXPECT_EQ(bus.Count("FireRequested"), 0u);
}

TEST_F(MobilePanelsTest, TheWholeCanvasHidesWhileAPadIsUsedAndATouchBringsItBackAsItWas) {
  auto* visibility = canvas->AddComponent<TouchControlsVisibility>();
  // The group is hidden and not the canvas, which carries this component; it must stay active to
  // notice the touch that brings the controls back.
  visibility->controls = group;
  Events::SceneLoaded.Call();
  Step(2);
  GetIn();
  Step(2);
  ASSERT_EQ(Shown(), "1001");
  Frame({Down(0, {550, -100})});
  ASSERT_EQ(InputController::VerticalMovement, 1.0f);
  // A gamepad button is what makes the controls leave, even with a finger still on the
  // accelerator.
  Frame({kx::InputEvent::Pad(0, kx::PadButton::A, true)});
  Step();
  EXPECT_FALSE(group->activeSelf());
  EXPECT_TRUE(visibility->ControlsHidden());
  EXPECT_EQ(InputController::VerticalMovement, 0.0f);  // the held accelerator let go
  GetOut();                                            // the panels follow play while away
  Step(2);
  Frame({kx::InputEvent::PadMove(0, kx::PadAxis::LeftX, 0.1f)});  // a resting stick is not play
  EXPECT_FALSE(group->activeSelf());
  // Finger 1 lands at x = 0, between the two look areas and on no button, so a touch anywhere is
  // enough. Finger 0 was down from before and had not brought the controls back.
  Frame({Up(0, {550, -100}), Down(1, {0, 300})});
  Step();
  EXPECT_TRUE(group->activeSelf());
  // Not the 1001 from before the hide: the player got out while the group was away, and the panels
  // show that.
  EXPECT_EQ(Shown(), "1110");
}

}  // namespace
}  // namespace Korvex::test
