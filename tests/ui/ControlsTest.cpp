/*
 * Sliders, toggles, buttons, bound callbacks and the immediate-mode Gui are driven here by
 * simulated pointer frames and direct setters. A typical test makes a canvas, puts an image on it
 * as the hit area, adds the control and records its notifications in a local list. It then checks
 * the value, the visuals and that list together, so a change that is applied but not reported, or
 * reported twice, is noticed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ui/Gui.h"
#include "tests/ui/UIFixture.h"

namespace kx::test {
namespace {

using ::testing::ElementsAre;

class UIControls : public UIFixture {};

struct ClampCase {
  float min, max;
  bool whole;
  float set;
  float expected;
};

TEST_F(UIControls, SliderValueIsClampedAndRounded) {
  // Values outside the range take the nearer bound, whole numbers round to the nearest (41.6 to
  // 42, 41.4 to 41), and NAN, which compares false with both bounds, must end on the minimum.
  const ClampCase cases[] = {
      {0, 1, false, 0.25f, 0.25f}, {0, 1, false, -3, 0},      {0, 1, false, 7, 1},
      {0, 100, true, 41.6f, 42},   {0, 100, true, 41.4f, 41}, {0, 100, true, 150, 100},
      {-5, 5, false, NAN, -5},
  };
  GameObject* canvas = MakeCanvas();
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " whole " << c.whole << " set " << c.set);
    // A new slider for each case, so no range or value carries over from the one before.
    Slider* s = MakeRect(canvas, "Slider", {0, 0}, {200, 20})->AddComponent<Slider>();
    s->SetMinValue(c.min);
    s->SetMaxValue(c.max);
    s->SetWholeNumbers(c.whole);
    // Set last, because the value is clamped and rounded by the range and mode in force at this
    // moment.
    s->SetValue(c.set);
    EXPECT_FLOAT_EQ(s->value(), c.expected);
  }
}

TEST_F(UIControls, SliderNotifiesOncePerChange) {
  GameObject* canvas = MakeCanvas();
  Slider* s = MakeRect(canvas, "Slider", {0, 0}, {200, 20})->AddComponent<Slider>();
  std::vector<float> seen;
  s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  s->SetValue(0.5f);
  s->SetValue(0.5f);
  // Clamped to 1, which differs from 0.5 and so gives the second notification.
  s->SetValue(3.0f);
  s->SetValue(5.0f);  // still 1 after clamping
  s->SetValueWithoutNotify(0.2f);
  EXPECT_THAT(seen, ElementsAre(0.5f, 1.0f));
  EXPECT_FLOAT_EQ(s->value(), 0.2f);
}

TEST_F(UIControls, DraggingTheSliderSetsItsValueAndMovesFillAndHandle) {
  GameObject* canvas = MakeCanvas();
  GameObject* go = MakeImage(canvas, "Slider", {0, 0}, {200, 20})->gameObject();
  Slider* s = go->AddComponent<Slider>();
  GameObject* fill = MakeRect(go, "Fill", {0, 0}, {0, 0});
  fill->rectTransform()->anchorMin = {0, 0};
  // Zero width at full height to begin with; the slider shows its value by moving anchorMax.x.
  fill->rectTransform()->anchorMax = {0, 1};
  GameObject* handle = MakeRect(go, "Handle", {0, 0}, {10, 20});
  s->fillRect = fill->rectTransform();
  s->handleRect = handle->rectTransform();
  s->SetMaxValue(100);
  s->SetWholeNumbers(true);
  std::vector<float> seen;
  s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

  // The slider is centred on x = 640 and 200 wide, so it starts at 540, and 50 pixels in is 50 /
  // 200 of 100 = 25. The flags after the position are held, pressed this frame and released this
  // frame.
  Frame({Mouse({540 + 50, 360}, true, true)});
  EXPECT_FLOAT_EQ(s->value(), 25);
  Frame({Mouse({540 + 150, 365}, true)});
  EXPECT_FLOAT_EQ(s->value(), 75);
  Frame({Mouse({900, 365}, true)});  // past the end
  EXPECT_FLOAT_EQ(s->value(), 100);
  // The release frame repeats the value 100, so it must add no fourth notification.
  Frame({Mouse({900, 365}, false, false, true)});
  EXPECT_THAT(seen, ElementsAre(25, 75, 100));
  EXPECT_FLOAT_EQ(fill->rectTransform()->anchorMax.x, 1.0f);
  s->SetValue(40);
  EXPECT_FLOAT_EQ(fill->rectTransform()->anchorMax.x, 0.4f);
  Rect h = ScreenRectOf(handle);
  // The handle's centre follows the value: 40 of 100 along 200 pixels is 80.
  EXPECT_NEAR(h.Center().x, 540 + 80, 1e-3f);
}

TEST_F(UIControls, NonInteractableSliderIgnoresThePointer) {
  GameObject* canvas = MakeCanvas();
  GameObject* go = MakeImage(canvas, "Slider", {0, 0}, {200, 20})->gameObject();
  Slider* s = go->AddComponent<Slider>();
  s->interactable = false;
  // On an interactable slider this press would give (600 - 540) / 200 = 0.3.
  Frame({Mouse({600, 360}, true, true)});
  EXPECT_FLOAT_EQ(s->value(), 0);
}

TEST_F(UIControls, ToggleClickFlipsStateAndGraphic) {
  GameObject* canvas = MakeCanvas();
  GameObject* go = MakeImage(canvas, "Toggle", {0, 0}, {40, 40})->gameObject();
  Image* check = MakeImage(go, "Check", {0, 0}, {20, 20});
  // Takes the check out of hit testing, so the clicks land on the toggle's own image.
  check->raycastTarget = false;
  Toggle* t = go->AddComponent<Toggle>();
  t->graphic = check;
  t->SetIsOnWithoutNotify(true);
  std::vector<bool> seen;
  t->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
  Click({640, 360});
  EXPECT_FALSE(t->isOn());
  EXPECT_FALSE(check->enabled());
  Step();
  EXPECT_EQ(ui.DrawList().vertices.size(), 4u);  // only the toggle's own image
  Click({640, 360});
  EXPECT_TRUE(t->isOn());
  EXPECT_TRUE(check->enabled());
  t->interactable = false;
  Click({640, 360});
  EXPECT_TRUE(t->isOn());
  // The third click came while the toggle was not interactable, so it leaves no entry.
  EXPECT_THAT(seen, ElementsAre(false, true));
}

TEST_F(UIControls, ButtonClicksOnlyWhenInteractable) {
  GameObject* canvas = MakeCanvas();
  GameObject* go = MakeImage(canvas, "Button", {0, 0}, {100, 40})->gameObject();
  Button* b = go->AddComponent<Button>();
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  Click({640, 360});
  EXPECT_EQ(clicks, 1);
  b->interactable = false;
  Click({640, 360});
  EXPECT_EQ(clicks, 1);
  // Switched back on first, so that the group alone is what blocks the next click.
  b->interactable = true;
  go->AddComponent<CanvasGroup>()->interactable = false;
  Click({640, 360});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(b->IsInteractable());
}

// Content-bound entries call named operations through the installed invoker.
struct Calls {
  // Static because the invoker is a plain function without captures; a test has to clear it before
  // use.
  static inline std::vector<std::string> log;
};
// Handles two operation names and returns false for others, which the event then reports as an
// error. A handled call is logged as object, operation and argument.
bool TestInvoker(Component* target, std::string_view op, const OperationArg& arg) {
  if (op != "SetRed" && op != "Ping") return false;
  std::string entry = std::string(target->gameObject()->Name()) + "." + std::string(op);
  // std::to_string(0.5f) is "0.500000", and the first four characters give "0.50".
  if (arg.kind == OperationArg::Kind::Float) entry += "(" + std::to_string(arg.f).substr(0, 4) + ")";
  if (arg.kind == OperationArg::Kind::Bool) entry += arg.b ? "(true)" : "(false)";
  Calls::log.push_back(entry);
  return true;
}

TEST_F(UIControls, BoundCallbacksCallNamedOperations) {
  Calls::log.clear();
  SetOperationInvoker(&TestInvoker);
  GameObject* target = Create("Cube");
  Component* comp = target->AddComponent<EventRecorder>(nullptr);
  UIEvent<float> changed;
  // The dynamic listener passes on the invoked value, 0.25, while the next one passes its own
  // stored 0.5.
  changed.AddDynamicPersistentListener(comp, "SetRed");
  changed.AddPersistentListener(comp, "SetRed", OperationArg::Float(0.5f));
  changed.AddPersistentListener(comp, "Missing");
  changed.Invoke(0.25f);
  EXPECT_THAT(Calls::log, ElementsAre("Cube.SetRed(0.25)", "Cube.SetRed(0.50)"));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("'Missing'"), std::string::npos);
  EXPECT_NE(Errors()[0].find("Cube"), std::string::npos);

  UIEvent<bool> toggled;
  toggled.AddDynamicPersistentListener(comp, "Ping");
  world->DestroyImmediate(target);
  toggled.Invoke(true);
  // With the target destroyed the call is not made, and a second error is logged instead.
  EXPECT_EQ(Calls::log.size(), 2u);
  EXPECT_EQ(Errors().size(), 2u);
  // Uninstalled again so that later tests do not reach TestInvoker.
  SetOperationInvoker(nullptr);
}

TEST_F(UIControls, ListenersCanBeRemovedWhileInvoking) {
  UIEvent<> ev;
  int first = 0, second = 0;
  // Declared ahead of the lambda, which reads it through a reference only once Invoke runs and the
  // real id is stored.
  ListenerId id = 0;
  id = ev.AddListener([&] {
    ++first;
    ev.RemoveListener(id);
  });
  ev.AddListener([&] { ++second; });
  ev.Invoke();
  ev.Invoke();
  EXPECT_EQ(first, 1);
  // Removing the first listener in mid-call must not make the event skip the one after it.
  EXPECT_EQ(second, 2);
}

// The immediate-mode Gui.
class GuiUser : public Component {
 public:
  void OnGUI() override {
    Gui::SetColor(Color(1, 0.75f, 0.5f));
    if (Gui::Button(Rect{10, 10, 100, 30}, "Next")) ++clicks;
    // Toggle takes the current state and returns the next, so the result has to be stored or a
    // click would be lost.
    toggle = Gui::Toggle(Rect{10, 50, 200, 30}, toggle, "Toogle buttons");
    Gui::Label(Rect{300, 10, 200, 30}, "Skysphere : Day");
  }
  int clicks = 0;
  bool toggle = false;
};

TEST_F(UIControls, GuiButtonClicksOnReleaseInside) {
  GuiUser* user = Create("Gui")->AddComponent<GuiUser>();
  // Top-left (50, 25) is bottom-left (50, 695) on a 720-pixel screen.
  Click({50, 695});
  EXPECT_EQ(user->clicks, 1);
  Frame({Mouse({50, 695}, true, true)});
  // 500 from the bottom is 220 from the top, well below the button, which ends at 40.
  Frame({Mouse({50, 500}, false, false, true)});  // released outside
  EXPECT_EQ(user->clicks, 1);
  Frame({Mouse({50, 500}, true, true)});  // pressed outside, released inside
  Frame({Mouse({50, 695}, false, false, true)});
  EXPECT_EQ(user->clicks, 1);
  // 655 from the bottom is 65 from the top, inside the toggle's 50 to 80.
  Click({50, 655});
  EXPECT_TRUE(user->toggle);
  Click({50, 655});
  EXPECT_FALSE(user->toggle);
}

TEST_F(UIControls, GuiDrawsIntoTheDrawListWithItsColour) {
  Create("Gui")->AddComponent<GuiUser>();
  Step();
  const UIDrawList& dl = ui.DrawList();
  ASSERT_FALSE(dl.vertices.empty());
  bool sawText = false;
  for (const UIDrawCmd& c : dl.commands) sawText = sawText || c.alphaTexture;
  EXPECT_TRUE(sawText);
  // The label is white-tinted orange: every glyph vertex carries the current colour.
  const UIVertex& last = dl.vertices.back();
  EXPECT_FLOAT_EQ(last.color.g, 0.75f);
  // The label is drawn last and spans 10 to 40 from the top, which is 710 down to 680 from the
  // bottom.
  EXPECT_GT(last.pos.y, 680.0f);  // near the top of the screen
}

}  // namespace
}  // namespace kx::test
