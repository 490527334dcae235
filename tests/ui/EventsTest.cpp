/*
 * Pointer frames go through the event system here, and the tests check which object gets which
 * event and in what order. Two recording images write to one shared log, so the order between
 * objects can be compared as well as the order within one. Most tests send a short run of press,
 * hold and release frames and match the whole log, which also catches extra events.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/ui/UIFixture.h"

namespace kx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class UIEvents : public UIFixture {
 protected:
  // Two side-by-side images, A left of centre and B right of it, each recording its events.
  void SetUp() override {
    UIFixture::SetUp();
    canvas = MakeCanvas();
    a = MakeImage(canvas, "A", {-100, 0}, {100, 100})->gameObject();
    b = MakeImage(canvas, "B", {100, 0}, {100, 100})->gameObject();
    recA = a->AddComponent<EventRecorder>(&log);
    recB = b->AddComponent<EventRecorder>(&log);
  }
  // The canvas centre is (640, 360), so these are the centres of the two images, 50 pixels from
  // their edges; kNone lies outside both.
  static constexpr Vec2 kA{540, 360};
  static constexpr Vec2 kB{740, 360};
  static constexpr Vec2 kNone{100, 100};

  GameObject* canvas = nullptr;
  GameObject* a = nullptr;
  GameObject* b = nullptr;
  EventRecorder* recA = nullptr;
  EventRecorder* recB = nullptr;
  std::vector<std::string> log;
};

TEST_F(UIEvents, DownAndUpOnTheSameObjectClick) {
  Frame({Mouse(kA)});
  // The first frame only hovers; clearing here leaves the press sequence without its enter event.
  log.clear();
  Frame({Mouse(kA, true, true)});
  Frame({Mouse(kA, true)});
  Frame({Mouse(kA, false, false, true)});
  EXPECT_THAT(log, ElementsAre("down:A", "up:A", "click:A"));
}

TEST_F(UIEvents, UpElsewhereGoesToThePressedObjectWithoutClick) {
  // Far above the 200 pixels between A and B, so the move does not turn into a drag.
  events.dragThreshold = 1000.0f;
  Frame({Mouse(kA, true, true)});
  Frame({Mouse(kB, true)});
  Frame({Mouse(kB, false, false, true)});
  EXPECT_THAT(log, ElementsAre("enter:A", "down:A", "exit:A", "enter:B", "up:A"));
}

TEST_F(UIEvents, EnterAndExitFollowThePointer) {
  Frame({Mouse(kNone)});
  Frame({Mouse(kA)});
  // Still inside A, so there must be no second enter.
  Frame({Mouse(kA + Vec2{10, 0})});
  Frame({Mouse(kB)});
  Frame({Mouse(kNone)});
  EXPECT_THAT(log, ElementsAre("enter:A", "exit:A", "enter:B", "exit:B"));
  EXPECT_EQ(events.HoveredObject(), nullptr);
}

TEST_F(UIEvents, ParentKeepsHoverWhileMovingBetweenItsChildren) {
  GameObject* panel = MakeImage(canvas, "Panel", {0, -250}, {400, 100})->gameObject();
  panel->AddComponent<EventRecorder>(&log);
  MakeImage(panel, "Left", {-100, 0}, {100, 100})->gameObject()->AddComponent<EventRecorder>(&log);
  MakeImage(panel, "Right", {100, 0}, {100, 100})->gameObject()->AddComponent<EventRecorder>(&log);
  // The panel's centre is at y = 360 - 250 = 110, and its two children are centred on x = 540 and
  // 740.
  Frame({Mouse({540, 110})});
  Frame({Mouse({740, 110})});
  // The child is entered before its parent, and the panel gets no exit because the pointer stays
  // within its hierarchy.
  EXPECT_THAT(log, ElementsAre("enter:Left", "enter:Panel", "exit:Left", "enter:Right"));
}

TEST_F(UIEvents, EventsGoToTheFirstHandlerAboveTheHitObject) {
  // A label without handlers on top of A: A takes the events.
  MakeImage(a, "Label", {0, 0}, {50, 20});
  Click(kA);
  EXPECT_THAT(log, ElementsAre("enter:A", "down:A", "up:A", "click:A"));
}

TEST_F(UIEvents, DragBeginsPastTheThresholdAndReportsDeltas) {
  Frame({Mouse(kA, true, true)});
  // Five pixels stay within the threshold, so the press is not a drag yet.
  Frame({Mouse(kA + Vec2{5, 0}, true)});
  EXPECT_THAT(log, ElementsAre("enter:A", "down:A"));
  Frame({Mouse(kA + Vec2{20, 0}, true)});
  Frame({Mouse(kA + Vec2{20, 0}, true)});  // no movement: no drag call
  Frame({Mouse(kA + Vec2{20, -30}, true)});
  Frame({Mouse(kA + Vec2{20, -30}, false, false, true)});
  EXPECT_THAT(log,
              ElementsAre("enter:A", "down:A", "begin:A", "drag:A", "drag:A", "up:A", "click:A", "end:A"));
  // Deltas count from the previous frame, not from the press: 20 - 5 = 15. The five pixels moved
  // before the drag began are not added.
  EXPECT_THAT(recA->deltas, ElementsAre(Vec2{15, 0}, Vec2{0, -30}));
}

TEST_F(UIEvents, DragKeepsGoingToThePressedObjectOutsideIt) {
  Frame({Mouse(kA, true, true)});
  // One frame does it all: the hover moves to B, while begin and the first drag go to A. The
  // release is then over B, so A gets up and end but no click.
  Frame({Mouse(kB, true)});
  Frame({Mouse(kB + Vec2{0, 10}, true)});
  Frame({Mouse(kB + Vec2{0, 10}, false, false, true)});
  EXPECT_THAT(log, ElementsAre("enter:A", "down:A", "exit:A", "enter:B", "begin:A", "drag:A", "drag:A",
                               "up:A", "end:A"));
}

TEST_F(UIEvents, TwoTouchesAtOnceAreRoutedSeparately) {
  // The fields are id, position, held, pressed this frame and released this frame.
  Frame({{0, kA, true, true}, {1, kB, true, true}});
  Frame({{0, kA, true}, {1, kB, false, false, true}});
  EXPECT_THAT(log, ElementsAre("enter:A", "down:A", "enter:B", "down:B", "up:B", "click:B"));
  // Touch 1 is no longer listed, and only now does B get its exit, one frame after its up and
  // click.
  Frame({{0, kA, false, false, true}});
  EXPECT_THAT(log, ElementsAre("enter:A", "down:A", "enter:B", "down:B", "up:B", "click:B", "exit:B", "up:A",
                               "click:A"));
  EXPECT_THAT(recB->pointerIds, ElementsAre(1, 1, 1, 1, 1));
  EXPECT_THAT(recA->pointerIds, ElementsAre(0, 0, 0, 0));
}

TEST_F(UIEvents, AVanishedTouchReleasesWithoutClick) {
  Frame({{3, kA, true, true}});
  // An empty list says the touch is gone, which counts as a release and an exit but never as a
  // click.
  Frame({});
  EXPECT_THAT(log, ElementsAre("enter:A", "down:A", "up:A", "exit:A"));
}

TEST_F(UIEvents, HeldPointerStaysHeldWithoutNewInput) {
  Frame({Mouse(kA, true, true)});
  // Steps without pointer input differ from an empty list: the last known state stays, so no up is
  // sent.
  Step(3);
  EXPECT_THAT(log, ElementsAre("enter:A", "down:A"));
  Frame({Mouse(kA, false, false, true)});
  EXPECT_THAT(log, ElementsAre("enter:A", "down:A", "up:A", "click:A"));
}

TEST_F(UIEvents, ImageThatTakesNoHitsGetsNoEvents) {
  a->GetComponent<Image>()->raycastTarget = false;
  Click(kA);
  EXPECT_THAT(log, IsEmpty());
  a->GetComponent<Image>()->raycastTarget = true;
  // The image can be hit again, but its only handler is disabled, so the events find no receiver.
  recA->SetEnabled(false);
  Click(kA);
  EXPECT_THAT(log, IsEmpty());
}

TEST_F(UIEvents, EventDataCarriesPositions) {
  struct Probe : Component, IPointerUpHandler, IPointerDownHandler {
    PointerEventData down, up;
    void OnPointerDown(PointerEventData& e) override { down = e; }
    void OnPointerUp(PointerEventData& e) override { up = e; }
  };
  Probe* p = b->AddComponent<Probe>();
  Frame({Mouse(kB, true, true)});
  // Released 3 and 4 pixels away, so the current position differs while pressPosition must still
  // be kB.
  Frame({Mouse(kB + Vec2{3, 4}, false, false, true)});
  EXPECT_EQ(p->down.position, kB);
  EXPECT_EQ(p->down.pointerPress, b);
  EXPECT_EQ(p->up.pressPosition, kB);
  EXPECT_EQ(p->up.position, kB + Vec2(3, 4));
  EXPECT_EQ(p->up.pressEventCamera, nullptr);
  EXPECT_EQ(p->up.pointerId, kMousePointerId);
  EXPECT_EQ(p->up.pointerCurrentRaycast.gameObject, b);
}

TEST_F(UIEvents, PointerSourceFeedsEachFrame) {
  int frame = 0;
  events.SetPointerSource([&](std::vector<PointerInput>& out) {
    ++frame;
    // Pressed in the first frame, released in the second and merely hovering in the third, which
    // must add no event.
    out.push_back(Mouse(kB, frame == 1, frame == 1, frame == 2));
  });
  Step(3);
  EXPECT_THAT(log, ElementsAre("enter:B", "down:B", "up:B", "click:B"));
}

TEST_F(UIEvents, ExtraRaycasterHitsBelowTheUI) {
  GameObject* cube = Create("Cube");
  cube->AddComponent<EventRecorder>(&log);
  // Reports the cube for every position, so the click on A shows that a UI hit wins over it.
  events.AddRaycaster([cube](Vec2, std::vector<RaycastResult>& out) {
    RaycastResult r;
    r.gameObject = cube;
    out.push_back(r);
  });
  Click(kNone);
  Click(kA);
  EXPECT_THAT(log, ElementsAre("enter:Cube", "down:Cube", "up:Cube", "click:Cube", "exit:Cube", "enter:A",
                               "down:A", "up:A", "click:A"));
}

TEST_F(UIEvents, DestroyedPressedObjectIsForgotten) {
  Frame({Mouse(kA, true, true)});
  world->DestroyImmediate(a);
  // A is gone when the release arrives, so up, click and exit have no receiver and no error may be
  // logged.
  Frame({Mouse(kA, false, false, true)});
  EXPECT_THAT(log, ElementsAre("enter:A", "down:A"));
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
}  // namespace kx::test
