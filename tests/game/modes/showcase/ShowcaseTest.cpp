// The demo room's tools as a player tries them, and their edge cases on small builds.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Graphics.h"
#include "game/modes/showcase/Gui.h"
#include "game/modes/showcase/LightingSwitcher.h"
#include "game/modes/showcase/Pointers.h"
#include "game/modes/showcase/SceneTools.h"
#include "tests/game/ui/menu/MenuSceneFixture.h"

namespace Korvex::test {
namespace {

// Loads the real room afresh for every test and plays it with fed input, then reads the components
// behind the scene paths. Two vertical scales meet here: MoveMouse and ClickAt count pixels down
// from the top, while input events and canvas positions count up from the bottom of a 720 pixel
// screen. A value taken from one side has to be turned over as 720 - y before it is used on the
// other. Each input helper also runs a frame, so its effect can be checked right after the call.
class ShowcaseTest : public MenuSceneFixture {
 protected:
  void SetUp() override {
    MenuSceneFixture::SetUp();
    Start("Showcase");
  }
  void MoveMouse(float x, float yFromTop) {
    // The event is stamped for the coming frame, which the Step below runs. Its movement delta is
    // zero, so only the pointer's position changes; anything that follows the mouse here has to
    // work from positions.
    rt->Input().Feed(kx::InputEvent::MouseMove(rt->Input().Frame() + 1, {x, 720.0f - yFromTop}, {0, 0}));
    Step();
  }
  void Button(bool down) {
    rt->Input().Feed(kx::InputEvent::MouseButton(rt->Input().Frame() + 1, 0, down));
    Step();
  }
  bool On(const char* path) { return Active(path); }
};

TEST_F(ShowcaseTest, TheRoomLoadsCleanlyInDaylight) {
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
  EXPECT_TRUE(On("Day Camera"));
  EXPECT_FALSE(On("Dusk Camera"));
  EXPECT_FALSE(On("Night Lights"));
  EXPECT_EQ(kx::RenderSettings::skybox->name, "Day Sky");
}

TEST_F(ShowcaseTest, CyclingGoesDayDuskNightAndBackToDay) {
  auto* sw = Get<LightingSwitcher>("Lighting");
  const char* skies[] = {"Dusk Sky", "Night Sky", "Day Sky"};
  const char* cams[] = {"Dusk Camera", "Night Camera", "Day Camera"};
  for (int i = 0; i < 3; ++i) {
    ClickAt(120, 85);  // the lighting button
    // The index runs 1, 2, 0: the third click wraps from night to day. For each step exactly one
    // camera may be on, so the two others are checked as well.
    EXPECT_EQ(sw->currentIndex, (i + 1) % 3);
    EXPECT_EQ(kx::RenderSettings::skybox->name, skies[i]);
    for (const char* c : cams) EXPECT_EQ(On(c), c == cams[i]) << c;
  }
  // Back at day the sun must have its day angle again, not the one left by the night set-up.
  EXPECT_NEAR(Object("Sun")->transform()->LocalEulerAngles().x, 50.0f, 1e-3f);
}

TEST_F(ShowcaseTest, OneSetUpReactivatesItselfAndNoneLogsTheComponent) {
  auto* sw = Get<LightingSwitcher>("Lighting");
  // With one treatment the next index after 0 is 0 again. The room must not end up dark because
  // the old treatment was switched off after the new one was switched on.
  sw->treatments.resize(1);
  sw->currentIndex = 0;
  sw->CycleTreatments();
  EXPECT_EQ(sw->currentIndex, 0);
  EXPECT_TRUE(On("Day Camera"));
  // An empty list has no next index at all, so cycling has to stop at the log message.
  sw->treatments.clear();
  sw->CycleTreatments();
  EXPECT_TRUE(Logged("LightingSwitcher: no treatments"));
}

TEST_F(ShowcaseTest, TheSkyPickerWrapsBackwardsAndListsTwoLeftAndThreeRight) {
  auto* gui = Get<Gui>("Sky Picker");
  auto* sphere = Get<kx::MeshRenderer>("Room/Sky Sphere");
  ASSERT_EQ(gui->mats.size(), 5u);
  // Going back from 0 lands on 4, the last of five, and the sphere gets that material. Next then
  // goes from 4 to 0.
  ClickAt(30, 20);  // Prev on the first material
  EXPECT_EQ(gui->currentSky, 4);
  EXPECT_EQ(sphere->material, gui->mats[4]);
  ClickAt(1250, 20);  // Next wraps to the first
  EXPECT_EQ(gui->currentSky, 0);
  ClickAt(600, 705);  // the toggle
  // The clicks below mean rows only while the list is open, so the test stops here if it is not.
  ASSERT_TRUE(gui->toggle);
  ClickAt(60, 50);  // left column, second row: material 1
  EXPECT_EQ(gui->currentSky, 1);
  // The left column holds materials 0 and 1 and the right one 2, 3 and 4, so the third row on the
  // right is 2 + 2 = 4.
  ClickAt(1210, 80);  // right column, third row: material 4
  EXPECT_EQ(gui->currentSky, 4);
  ClickAt(60, 80);  // no third row on the left
  EXPECT_EQ(gui->currentSky, 4);
}

TEST_F(ShowcaseTest, AnEmptySkyListLeavesTheSkySphereAloneAndLogsThePicker) {
  auto* gui = Get<Gui>("Sky Picker");
  auto* sphere = Get<kx::MeshRenderer>("Room/Sky Sphere");
  const kx::MaterialPtr before = sphere->material;
  // The room's own picker is switched off so that the clicks below, aimed at the places of its
  // buttons, cannot be answered by it.
  gui->gameObject()->SetActive(false);
  auto* empty = rt->World().CreateGameObject("Empty Picker")->AddComponent<Gui>();
  // The empty picker is given the real sphere, so a wrong write would show as a changed material.
  empty->models.emplace_back(sphere->gameObject());
  Step();
  EXPECT_TRUE(Logged("Gui: no mats on 'Empty Picker'"));
  ClickAt(30, 20);  // where Prev would be
  ClickAt(1250, 20);
  // A direct call skips the buttons: index 3 is out of range for an empty list and must be
  // ignored.
  empty->Select(3);
  EXPECT_EQ(sphere->material, before);
}

TEST_F(ShowcaseTest, ClickingACubeRecoloursItAndTheSlidersSetOneChannel) {
  auto* cube = Get<kx::MeshRenderer>("Room/Lamp Cube");
  auto* cc = Get<ChangeColor>("Room/Lamp Cube");
  auto* other = Get<kx::MeshRenderer>("Room/Click Cube");
  const kx::Color otherBefore = other->material->color;
  // Only green may change; red is read too, to show that the rest of the colour is kept.
  cc->SetGreen(0.25f);
  EXPECT_FLOAT_EQ(cube->material->color.g, 0.25f);
  EXPECT_FLOAT_EQ(cube->material->color.r, 1.0f);
  // The cube's place on screen is measured from the bottom, so y is turned over for ClickAt.
  const kx::Vec3 at = kx::Camera::Main()->WorldToScreenPoint(cube->transform()->Position());
  ClickAt(at.x, 720.0f - at.y);
  EXPECT_NE(cube->material->color.g, 0.25f);  // a fresh random colour
  EXPECT_FLOAT_EQ(cube->material->color.a, 1.0f);
  EXPECT_EQ(other->material->color.r, otherBefore.r);  // its own material, not a shared one

  // A changer on a light tints the light; on a bare object it does nothing.
  kx::GameObject* lamp = rt->World().CreateGameObject("Lamp");
  auto* light = lamp->AddComponent<kx::Light>();
  lamp->AddComponent<ChangeColor>()->SetBlue(0.5f);
  EXPECT_FLOAT_EQ(light->color.b, 0.5f);
  kx::GameObject* bare = rt->World().CreateGameObject("Bare");
  // With neither a renderer nor a light there is nothing to tint, and the click must pass without
  // logging an error.
  bare->AddComponent<ChangeColor>()->OnClick();
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ShowcaseTest, OnlyTheTaggedTileCanBeDraggedAndItStaysWhereDropped) {
  kx::Transform* tile = Object("Canvas/Drag Tile")->transform();
  kx::Transform* fixed = Object("Canvas/Fixed Tile")->transform();
  const kx::Vec3 fixedAt = fixed->Position();
  // The fixed tile is grabbed 420 pixels above the bottom and the drag tile, further down, 300
  // above it. The same press and pull is tried on both, and the first must not move.
  MoveMouse(1100, 720 - 420);
  Button(true);
  MoveMouse(700, 300);
  Button(false);
  EXPECT_EQ(fixed->Position().x, fixedAt.x);
  MoveMouse(1100, 720 - 300);
  Button(true);
  auto* dragger = Get<UIElementDragger>("Demo");
  EXPECT_TRUE(dragger->dragging);
  // While dragged, the tile takes no raycasts, so the pointer can reach what lies under it. The
  // drop must turn this back on, or the tile could not be picked up a second time.
  EXPECT_FALSE(Get<kx::Image>("Canvas/Drag Tile")->raycastTarget);
  MoveMouse(500, 200);
  Button(false);
  // The mouse moves on after the release. The tile has to stay at the drop point: x 500, and y 720
  // - 200 = 520.
  MoveMouse(900, 100);
  EXPECT_FALSE(dragger->dragging);
  EXPECT_NEAR(tile->Position().x, 500.0f, 1.0f);
  EXPECT_NEAR(tile->Position().y, 520.0f, 1.0f);
  EXPECT_TRUE(Get<kx::Image>("Canvas/Drag Tile")->raycastTarget);
}

TEST_F(ShowcaseTest, TheTouchFieldFollowsTheMouseWithoutTouchesAndReadsZeroOnceLifted) {
  auto* field = Get<FixedTouchField>("Canvas/Look Area");
  MoveMouse(1000, 400);
  Button(true);
  ASSERT_TRUE(field->Pressed);
  MoveMouse(1030, 400);
  // The distance is that of one frame, 1030 - 1000 = 30, and not a total since the press. That is
  // why a still frame reads zero below.
  EXPECT_NEAR(field->TouchDist.x, 30.0f, 1e-3f);
  Step();
  EXPECT_EQ(field->TouchDist.x, 0.0f);  // no movement this frame
  Button(false);
  EXPECT_FALSE(field->Pressed);
  EXPECT_EQ(field->TouchDist.x, 0.0f);
}

TEST_F(ShowcaseTest, TheTouchFieldReadsItsOwnFingerWhenTouched) {
  auto* field = Get<FixedTouchField>("Canvas/Look Area");
  int64_t f = rt->Input().Frame() + 1;
  // Touch events are fed directly, so their y already counts from the bottom: 300 to 340 is 40
  // upwards, without turning over.
  rt->Input().Feed(kx::InputEvent::TouchEvent(f, kx::InputEventKind::TouchBegan, 0, {1000, 300}));
  Step();
  ASSERT_TRUE(field->Pressed);
  // The field remembers the id of the finger that pressed it and reads its movement through that
  // id.
  EXPECT_EQ(field->PointerId, 0);
  rt->Input().Feed(
      kx::InputEvent::TouchEvent(rt->Input().Frame() + 1, kx::InputEventKind::TouchMoved, 0, {1000, 340}));
  Step();
  EXPECT_NEAR(field->TouchDist.y, 40.0f, 1e-3f);
  rt->Input().Feed(
      kx::InputEvent::TouchEvent(rt->Input().Frame() + 1, kx::InputEventKind::TouchEnded, 0, {1000, 340}));
  Step(2);
  EXPECT_FALSE(field->Pressed);
  EXPECT_EQ(field->TouchDist.y, 0.0f);
}

TEST_F(ShowcaseTest, TheJumpButtonAndStickDriveTheWalker) {
  kx::Transform* walker = Object("Room/Walker")->transform();
  const kx::Vec3 start = walker->Position();
  MoveMouse(1150, 720 - 150);
  Button(true);
  Step(5);
  EXPECT_TRUE(Get<FixedButton>("Canvas/Jump Button")->Pressed);
  EXPECT_GT(walker->Position().y, start.y);
  Button(false);
  EXPECT_FALSE(Get<FixedButton>("Canvas/Jump Button")->Pressed);
  // The stick is pressed at 380 above the bottom and pulled 80 pixels up to 460. The press has to
  // come first, since the pull is measured as a drag.
  MoveMouse(130, 720 - 380);
  Button(true);
  MoveMouse(130, 720 - 460);  // pushed forward (up the screen)
  Step(30);
  Button(false);
  EXPECT_GT(walker->Position().z, start.z + 0.5f);
}

TEST_F(ShowcaseTest, F1HidesTheHelpAndTReloadsTheRoom) {
  auto* help = Get<kx::Text>("Canvas/Help");
  auto press = [&](kx::KeyCode k) {
    // Both events are queued before any frame runs, one for the next frame and one for the frame
    // after, so the two steps below see a full tap.
    rt->Input().Feed(kx::InputEvent::Key(rt->Input().Frame() + 1, k, true));
    rt->Input().Feed(kx::InputEvent::Key(rt->Input().Frame() + 2, k, false));
    Step(2);
  };
  EXPECT_TRUE(help->enabled());
  press(kx::KeyCode::F1);
  EXPECT_FALSE(help->enabled());
  // The handle is taken from the old room, so it reads as none once the reload has destroyed that
  // room. The scene's name alone could not tell a reload from nothing happening.
  kx::Handle<kx::GameObject> before(Object("Room"));
  press(kx::KeyCode::T);
  Step();
  EXPECT_FALSE(before);
  EXPECT_EQ(kx::SceneManager::GetActiveScene().name, "Showcase");
  // The text is fetched again because the pointer in help belonged to the old room. The new one is
  // visible, so F1's choice does not outlast a reload.
  EXPECT_TRUE(Get<kx::Text>("Canvas/Help")->enabled());
}

TEST_F(ShowcaseTest, TheSignsFaceWhicheverCameraIsOnMirrored) {
  // The order has to match the lighting cycle: the room starts by day and each pass ends with one
  // change, so the dusk camera is on for the second pass.
  for (const char* cam : {"Day Camera", "Dusk Camera"}) {
    for (const char* sign : {"Room/Billboard", "Room/Reacher Sign"}) {
      kx::Transform* b = Object(sign)->transform();
      EXPECT_EQ(b->LocalScale().x, -1.0f);
      kx::Vec3 toCam = Object(cam)->transform()->Position() - b->Position();
      // A dot product above 0.99 allows about eight degrees between the sign's forward and the
      // line to the camera.
      EXPECT_GT(kx::Vec3::Dot(b->Forward(), toCam.Normalized()), 0.99f) << sign << " and " << cam;
    }
    Get<LightingSwitcher>("Lighting")->CycleTreatments();
    Step();
  }
}

TEST_F(ShowcaseTest, TheMouseFollowerSitsUnderThePointer) {
  MoveMouse(321, 654);
  const kx::Vec3 p = Object("Canvas/Mouse Follower")->transform()->Position();
  EXPECT_FLOAT_EQ(p.x, 321.0f);
  EXPECT_FLOAT_EQ(p.y, 720.0f - 654.0f);
}

TEST_F(ShowcaseTest, TheReacherPutsItsLeftHandGoalOnTheTargetAndLetsGoWhenOff) {
  auto* a = Get<kx::Animator>("Room/Reacher");
  auto* ik = Get<IK>("Room/Reacher");
  Step(2);
  EXPECT_EQ(a->GetIKPositionWeight(kx::AvatarIKGoal::LeftHand), 1.0f);
  EXPECT_NEAR(
      (a->GetIKPosition(kx::AvatarIKGoal::LeftHand) - Object("Room/Hand Target")->transform()->Position())
          .Magnitude(),
      0.0f, 1e-4f);
  // Switching off must bring both weights to zero; a weight left at 1 would keep the hand tied to
  // the target.
  ik->ikActive = false;
  Step(2);
  EXPECT_EQ(a->GetIKPositionWeight(kx::AvatarIKGoal::LeftHand), 0.0f);
  EXPECT_EQ(a->GetIKRotationWeight(kx::AvatarIKGoal::LeftHand), 0.0f);
}

TEST_F(ShowcaseTest, EnteringTheWatchedStatePlaysTheClip) {
  auto* source = Get<kx::AudioSource>("Room/Reacher");
  EXPECT_FALSE(source->isPlaying());
  // The sound is never started by the test itself. The click moves the animator into the watched
  // state, and entering that state sets off the clip.
  ClickAt(120, 205);  // the swing button
  ASSERT_NE(source->clip, nullptr);
  EXPECT_TRUE(source->isPlaying());
}

}  // namespace
}  // namespace Korvex::test
