/*
 * Pins down how canvas elements show and hide. Show switches the object on and runs a start hook,
 * then a finish hook once showTime has passed; Hide runs its own pair around hideTime and leaves
 * the object off. The wait depends on the object being active, so separate tests switch the
 * element or its parent off in the middle. A CanvasManager subscribes and hides the elements below
 * it when it wakes, and they are unsubscribed on destruction. HookProbe logs the hooks, and tests
 * compare that log after clearing the entries from setup.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/core/ui/CanvasElement.h"
#include "game/ui/menu/InGameScreens.h"
#include "tests/game/ui/menu/ControlFixture.h"

namespace Korvex::test {
namespace {

using Nimbra::UI::CanvasElement;
using Nimbra::UI::CanvasManager;

// Logs every hook as "<object>.<hook>".
class HookProbe : public CanvasElement {
 public:
  // The log is borrowed and must outlive the probe, which still writes to it while being
  // destroyed.
  explicit HookProbe(std::vector<std::string>* log) : log_(log) {}
  void Awake() override { Add("Awake"); }
  void Subscribe() override {
    // The base runs as well, so the probe subscribes like a real element and merely adds a log
    // entry.
    CanvasElement::Subscribe();
    Add("Subscribe");
  }
  void Unsubscribe() override {
    CanvasElement::Unsubscribe();
    Add("Unsubscribe");
  }
  void OnStartShowing() override { Add("OnStartShowing"); }
  void OnFinishShowing() override { Add("OnFinishShowing"); }
  void OnStartHiding() override { Add("OnStartHiding"); }
  void OnFinishHiding() override { Add("OnFinishHiding"); }

 private:
  // The object's name goes into the entry, which lets several elements share one log and still be
  // told apart.
  void Add(const char* hook) { log_->push_back(gameObject()->Name() + "." + hook); }
  std::vector<std::string>* log_;
};

class CanvasElementTest : public ControlFixture {
 protected:
  // Without a parent the element goes directly below the canvas. Both times default to zero, the
  // case in which a transition ends on the next frame.
  HookProbe* MakeElement(const std::string& name, float showTime = 0.0f, float hideTime = 0.0f,
                         kx::GameObject* parent = nullptr) {
    kx::GameObject* go = MakeChild(parent ? parent : canvas, name);
    auto* e = go->AddComponent<HookProbe>(&log);
    e->showTime = showTime;
    e->hideTime = hideTime;
    return e;
  }
  size_t Count(const std::string& entry) const {
    return static_cast<size_t>(std::count(log.begin(), log.end(), entry));
  }
  void SetUp() override {
    ControlFixture::SetUp();
    canvas = MakeCanvas();
  }

  kx::GameObject* canvas = nullptr;
  std::vector<std::string> log;
};

TEST_F(CanvasElementTest, ShowActivatesAtOnceAndFinishesOneFrameLaterWithZeroTime) {
  HookProbe* e = MakeElement("Panel");
  // Switched off first, so that Show has something to switch on.
  e->gameObject()->SetActive(false);
  Step();
  log.clear();

  e->Show();
  EXPECT_TRUE(e->gameObject()->activeSelf());
  EXPECT_EQ(log, (std::vector<std::string>{"Panel.OnStartShowing"}));
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"Panel.OnStartShowing", "Panel.OnFinishShowing"}));
  // The further frames make sure that the finish hook does not run again.
  Step(5);
  EXPECT_EQ(Count("Panel.OnFinishShowing"), 1u);
}

TEST_F(CanvasElementTest, HideWithZeroTimeStaysActiveForOneMoreFrame) {
  HookProbe* e = MakeElement("Panel");
  Step();
  log.clear();

  e->Hide();
  EXPECT_EQ(log, (std::vector<std::string>{"Panel.OnStartHiding"}));
  // The object has to stay on during the wait, because switching it off would stop the pending
  // routine before its finish hook.
  EXPECT_TRUE(e->gameObject()->activeSelf());
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"Panel.OnStartHiding", "Panel.OnFinishHiding"}));
  EXPECT_FALSE(e->gameObject()->activeSelf());
}

TEST_F(CanvasElementTest, HideTimeRunsInRealTimeWhileTheGameIsPaused) {
  HookProbe* e = MakeElement("Panel", 0.0f, 0.5f);
  Step();
  // Stopping game time shows which clock the wait uses: the 0.5 s hide is still pending at 0.45 s
  // of real time and done by 0.55 s.
  world->time().timeScale = 0.0f;
  log.clear();

  e->Hide();
  EXPECT_EQ(log, (std::vector<std::string>{"Panel.OnStartHiding"}));
  Simulate(0.45f);
  EXPECT_EQ(Count("Panel.OnFinishHiding"), 0u);
  EXPECT_TRUE(e->gameObject()->activeSelf());
  Simulate(0.1f);
  EXPECT_EQ(Count("Panel.OnFinishHiding"), 1u);
  EXPECT_FALSE(e->gameObject()->activeSelf());
}

TEST_F(CanvasElementTest, ShowDuringAPendingHideCancelsTheHide) {
  HookProbe* e = MakeElement("Panel", 0.0f, 0.5f);
  Step();
  e->Hide();
  Simulate(0.2f);
  log.clear();

  e->Show();
  EXPECT_EQ(log, (std::vector<std::string>{"Panel.OnStartShowing"}));
  // The hide had 0.3 s left when Show replaced it. One second goes well past that, so a hide that
  // was still pending would have finished by now.
  Simulate(1.0f);
  EXPECT_EQ(Count("Panel.OnFinishHiding"), 0u);
  EXPECT_EQ(Count("Panel.OnFinishShowing"), 1u);
  EXPECT_TRUE(e->gameObject()->activeSelf());
}

TEST_F(CanvasElementTest, HideDuringAPendingShowCancelsTheFinishOfTheShow) {
  HookProbe* e = MakeElement("Panel", 0.5f, 0.0f);
  e->gameObject()->SetActive(false);
  e->Show();
  Simulate(0.2f);
  // The show is 0.2 s into its 0.5 s here. The hide takes its place and, with a hideTime of zero,
  // ends on the next frame.
  e->Hide();
  Simulate(1.0f);
  EXPECT_EQ(Count("Panel.OnFinishShowing"), 0u);
  EXPECT_EQ(Count("Panel.OnFinishHiding"), 1u);
  EXPECT_FALSE(e->gameObject()->activeSelf());
}

TEST_F(CanvasElementTest, ShowOnAShownElementStartsAgainAndRestartsTheTimer) {
  HookProbe* e = MakeElement("Panel", 0.5f, 0.0f);
  e->Show();
  Simulate(0.3f);
  // The second show starts the 0.5 s again at 0.3 s, which moves the finish to 0.8 s. The checks
  // at 0.6 s and 0.9 s lie on either side of it.
  e->Show();
  EXPECT_EQ(Count("Panel.OnStartShowing"), 2u);
  Simulate(0.3f);
  EXPECT_EQ(Count("Panel.OnFinishShowing"), 0u);  // 0.6 s since the first show, 0.3 s since the second
  Simulate(0.3f);
  EXPECT_EQ(Count("Panel.OnFinishShowing"), 1u);
}

TEST_F(CanvasElementTest, HidingAHiddenElementRunsNoHook) {
  for (bool instant : {false, true}) {
    SCOPED_TRACE(instant ? "InstantHide" : "Hide");
    HookProbe* e = MakeElement(instant ? "A" : "B");
    e->gameObject()->SetActive(false);
    // Creating the element logged its Awake, which has to go before the log can be expected to
    // stay empty.
    log.clear();
    if (instant)
      e->InstantHide();
    else
      e->Hide();
    // Three frames would be enough for a zero-time hide to finish, so a hook that was merely
    // delayed would show up as well.
    Step(3);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(e->gameObject()->activeSelf());
  }
}

TEST_F(CanvasElementTest, InstantShowAndHideRunBothHooksAtOnce) {
  HookProbe* e = MakeElement("Panel", 1.0f, 1.0f);
  e->gameObject()->SetActive(false);
  log.clear();
  // The one-second times do not apply to the instant calls. The two seconds simulated at the end
  // outlast them and would expose a leftover timer.
  e->InstantShow();
  EXPECT_EQ(log, (std::vector<std::string>{"Panel.OnStartShowing", "Panel.OnFinishShowing"}));
  EXPECT_TRUE(e->gameObject()->activeSelf());
  log.clear();
  e->InstantHide();
  EXPECT_EQ(log, (std::vector<std::string>{"Panel.OnStartHiding", "Panel.OnFinishHiding"}));
  EXPECT_FALSE(e->gameObject()->activeSelf());
  Simulate(2.0f);
  EXPECT_EQ(log.size(), 2u);  // nothing pending from either
}

TEST_F(CanvasElementTest, InstantHideStopsAPendingShow) {
  HookProbe* e = MakeElement("Panel", 0.5f, 0.0f);
  e->Show();
  // The 0.5 s show is still waiting at this point, and hiding at once must also cancel that wait.
  e->InstantHide();
  e->gameObject()->SetActive(true);  // back on by other means: the old show must not finish
  Simulate(1.0f);
  EXPECT_EQ(Count("Panel.OnFinishShowing"), 0u);
}

TEST_F(CanvasElementTest, TheManagerSubscribesEveryElementBelowItAndHidesThem) {
  kx::GameObject* root = MakeChild(canvas, "Root");
  root->SetActive(false);  // wakes with the manager, as a loaded tree does
  // Adds a probe below the given parent. Under the inactive root it stays asleep until the root is
  // switched on.
  auto add = [&](kx::GameObject* parent, const std::string& name) {
    kx::GameObject* go = MakeChild(parent, name);
    go->AddComponent<HookProbe>(&log);
    return go;
  };
  kx::GameObject* a = add(root, "A");
  kx::GameObject* b = add(a, "B");
  kx::GameObject* c = add(root, "C");
  // Being off itself, C would not wake along with the root, so the manager has to see to it before
  // subscribing it.
  c->SetActive(false);  // inactive in the level
  kx::GameObject* outside = add(canvas, "Outside");
  auto* manager = root->AddComponent<CanvasManager>();
  log.clear();

  root->SetActive(true);
  EXPECT_EQ(Count("A.Subscribe"), 1u);
  EXPECT_EQ(Count("B.Subscribe"), 1u);
  EXPECT_EQ(Count("C.Subscribe"), 1u);
  EXPECT_EQ(Count("Outside.Subscribe"), 0u);
  // Each element's own creation runs before its subscription.
  for (const char* name : {"A", "B", "C"}) {
    // A missing Awake gives the end of the log, which does not come before Subscribe, so the
    // comparison fails in that case too.
    auto awake = std::find(log.begin(), log.end(), std::string(name) + ".Awake");
    EXPECT_LT(awake, std::find(log.begin(), log.end(), std::string(name) + ".Subscribe")) << name;
  }
  for (kx::GameObject* go : {a, b, c}) EXPECT_FALSE(go->activeSelf()) << go->Name();
  EXPECT_TRUE(outside->activeSelf());
  // The three are A, C and the nested B; Outside hangs on the canvas and not below the manager.
  EXPECT_EQ(manager->canvasElements.size(), 3u);

  log.clear();
  world->DestroyImmediate(root);
  // The elements are hidden by now, so their unsubscription must not depend on being active.
  EXPECT_EQ(Count("A.Unsubscribe"), 1u);
  EXPECT_EQ(Count("B.Unsubscribe"), 1u);
  EXPECT_EQ(Count("C.Unsubscribe"), 1u);
}

TEST_F(CanvasElementTest, NestedElementsAndSwitchedOffGroupsWakeBeforeTheySubscribe) {
  // Woken by switching the interface on, and woken as a loaded tree does (everything on, its
  // components asleep until the load lets them wake, the manager first).
  for (bool loaded : {false, true}) {
    SCOPED_TRACE(loaded ? "loaded" : "switched on");
    log.clear();
    // While waking is held back, the tree can be built switched on without its components waking
    // one by one.
    if (loaded) world->HoldAwake();
    kx::GameObject* root = MakeChild(canvas, loaded ? "LoadedRoot" : "Root");
    if (!loaded) root->SetActive(false);
    auto add = [&](kx::GameObject* parent, const std::string& name) {
      kx::GameObject* go = MakeChild(parent, name);
      go->AddComponent<HookProbe>(&log);
      return go;
    };
    // Added ahead of the elements, so in the loaded case the manager wakes while they are still
    // asleep and has to wake each one before subscribing it.
    root->AddComponent<CanvasManager>();
    kx::GameObject* panel = add(root, "Panel");
    kx::GameObject* inner = add(panel, "Inner");
    inner->SetActive(false);  // off in the level, inside an element that is hidden before it
    kx::GameObject* group = MakeChild(root, "Group");
    kx::GameObject* grouped = add(group, "Grouped");  // a plain object between the manager and it
    kx::GameObject* offGroup = MakeChild(root, "OffGroup");
    // A plain object that is off, so Deep is inactive through its parent. It must still be found,
    // woken, subscribed and switched off itself.
    offGroup->SetActive(false);
    kx::GameObject* deep = add(offGroup, "Deep");

    if (loaded)
      world->ReleaseAwake();
    else
      root->SetActive(true);
    for (const char* name : {"Panel", "Inner", "Grouped", "Deep"}) {
      auto awake = std::find(log.begin(), log.end(), std::string(name) + ".Awake");
      auto subscribe = std::find(log.begin(), log.end(), std::string(name) + ".Subscribe");
      // If Subscribe were missing, the search would give the end of the log and the order check
      // below could pass, so its presence is required first.
      ASSERT_NE(subscribe, log.end()) << name;
      EXPECT_LT(awake, subscribe) << name;
      EXPECT_EQ(Count(std::string(name) + ".Subscribe"), 1u) << name;
    }
    for (kx::GameObject* go : {panel, inner, grouped, deep}) EXPECT_FALSE(go->activeSelf()) << go->Name();
    EXPECT_TRUE(group->activeSelf());
    EXPECT_FALSE(offGroup->activeSelf());  // groups keep their own state

    // Woken elements are destroyed properly: each leaves once.
    log.clear();
    // Removing the tree also clears the canvas for the second round.
    world->DestroyImmediate(root);
    for (const char* name : {"Panel", "Inner", "Grouped", "Deep"})
      EXPECT_EQ(Count(std::string(name) + ".Unsubscribe"), 1u) << name;
  }
  EXPECT_TRUE(Errors().empty());
}

// An element inside a parent that is switched off: the parent is an element (a panel) hidden with
// the element still on, or the element is shown while its panel is hidden.
TEST_F(CanvasElementTest, HideInsideASwitchedOffParentFinishesAtOnceAndStaysHidden) {
  kx::GameObject* panel = MakeChild(canvas, "Panel");
  HookProbe* e = MakeElement("Widget", 0.0f, 0.5f, panel);
  Step();
  // The element's own switch stays on, but nothing can wait on it below an inactive parent. Hide
  // therefore has to run both hooks at once, despite the 0.5 s hideTime.
  panel->SetActive(false);
  log.clear();

  e->Hide();
  EXPECT_EQ(log, (std::vector<std::string>{"Widget.OnStartHiding", "Widget.OnFinishHiding"}));
  EXPECT_FALSE(e->gameObject()->activeSelf());
  // The widget's own switch is off by now, so the returning panel does not bring it back, and the
  // unchanged log shows that the hide does not finish a second time.
  panel->SetActive(true);
  Simulate(1.0f);
  EXPECT_FALSE(e->gameObject()->activeInHierarchy());
  EXPECT_EQ(log.size(), 2u);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CanvasElementTest, ShowInsideASwitchedOffParentFinishesAtOnceAndAppearsWithIt) {
  kx::GameObject* panel = MakeChild(canvas, "Panel");
  HookProbe* e = MakeElement("Widget", 0.5f, 0.0f, panel);
  e->gameObject()->SetActive(false);
  panel->SetActive(false);
  log.clear();

  // Show sets the widget's own switch and ends at once without its 0.5 s wait. The widget becomes
  // visible only when the panel is switched on.
  e->Show();
  EXPECT_EQ(log, (std::vector<std::string>{"Widget.OnStartShowing", "Widget.OnFinishShowing"}));
  panel->SetActive(true);
  Simulate(1.0f);
  EXPECT_TRUE(e->gameObject()->activeInHierarchy());
  EXPECT_EQ(log.size(), 2u);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CanvasElementTest, ATransitionCutShortByItsParentFinishesWhenThePanelComesBack) {
  for (bool hiding : {true, false}) {
    SCOPED_TRACE(hiding ? "hide" : "show");
    kx::GameObject* panel = MakeChild(canvas, hiding ? "HidePanel" : "ShowPanel");
    HookProbe* e = MakeElement("Widget", 0.5f, 0.5f, panel);
    // Lets a frame pass before the transition starts.
    Step();
    if (hiding)
      e->Hide();
    else
      e->Show();
    Simulate(0.2f);
    panel->SetActive(false);  // stops the element's pending routine
    Simulate(1.0f);
    // Cleared just before the panel returns, so the entry compared below can come only from the
    // reactivation.
    log.clear();

    panel->SetActive(true);
    // The finish runs as the panel comes back, without waiting out the 0.3 s that were left, and
    // the following second shows that it does not run twice.
    EXPECT_EQ(log, (std::vector<std::string>{hiding ? "Widget.OnFinishHiding" : "Widget.OnFinishShowing"}));
    EXPECT_EQ(e->gameObject()->activeInHierarchy(), !hiding);
    Simulate(1.0f);
    EXPECT_EQ(log.size(), 1u);
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CanvasElementTest, AnElementSwitchedOffByItselfDropsItsPendingTransition) {
  HookProbe* e = MakeElement("Panel", 0.5f, 0.5f);
  Step();
  e->Hide();
  // Here the element's own switch is used and not its parent's. That drops the transition, whereas
  // a parent going off only postpones its finish.
  e->gameObject()->SetActive(false);
  e->gameObject()->SetActive(true);  // on again by other means: the old hide must not switch it off
  Simulate(1.0f);
  EXPECT_TRUE(e->gameObject()->activeSelf());
  EXPECT_EQ(Count("Panel.OnFinishHiding"), 0u);
}

TEST_F(CanvasElementTest, AHiddenScreenStaysSubscribedAndShowsItselfOnItsEvent) {
  kx::GameObject* root = MakeChild(canvas, "HUD");
  kx::GameObject* pauseGo = MakeChild(root, "Pause");
  auto* pause = pauseGo->AddComponent<UI::Pause>();
  // The tree is already active, so the manager wakes as it is added and subscribes and hides the
  // screen within this call; the checks need no frame in between.
  root->AddComponent<CanvasManager>();
  EXPECT_FALSE(pauseGo->activeSelf());
  EXPECT_TRUE(pause->IsSubscribed());
  Step();

  // The screen's object is off, so the event reaches it through its subscription, which does not
  // depend on being active.
  Nimbra::Events::GamePaused.Call();
  EXPECT_TRUE(pauseGo->activeSelf());
  Nimbra::Events::GameResumed.Call();
  // Hiding ends on a later frame, so the object is checked after a step.
  Step();
  EXPECT_FALSE(pauseGo->activeSelf());
}

TEST_F(CanvasElementTest, AnElementDestroyedBeforeItsManagerLeavesNoCallbackBehind) {
  kx::GameObject* root = MakeChild(canvas, "HUD");
  kx::GameObject* pauseGo = MakeChild(root, "Pause");
  pauseGo->AddComponent<UI::Pause>();
  root->AddComponent<CanvasManager>();
  // Establishes that the screen is the one subscriber; otherwise the zero after its destruction
  // would prove nothing.
  ASSERT_EQ(Nimbra::Events::GamePaused.SubscriberCount(), 1u);

  // The manager is still alive here, so the element must give up its subscriptions in its own
  // destruction and cannot leave that to the manager.
  world->DestroyImmediate(pauseGo);
  EXPECT_EQ(Nimbra::Events::GamePaused.SubscriberCount(), 0u);
  EXPECT_EQ(Nimbra::Events::GameReplay.SubscriberCount(), 0u);
  Nimbra::Events::GamePaused.Call();  // reaches nothing destroyed
  world->DestroyImmediate(root);      // and the manager skips the element that is gone
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
}  // namespace Korvex::test
