/*
 * Gives each UI test a world with a UI system and an event system attached, so that Step() runs
 * layout, drawing and input as one frame. Pointer input goes in through Frame(), which hands it to
 * the event system before stepping. What the elements receive comes back through EventRecorder, a
 * component that writes to a log owned by the test.
 */
#pragma once
// A headless world with the UI and its event system, and small builders for canvases and elements.
#include <string>
#include <vector>

#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UISystem.h"
#include "tests/support/TestWorld.h"

namespace kx::test {

class UIFixture : public TestWorld {
 protected:
  void SetUp() override {
    // The world has to exist before the systems attach to it, and events also needs ui. TearDown
    // undoes this in reverse, so both are detached before the world's own teardown.
    TestWorld::SetUp();
    ui.Attach(*world);
    events.Attach(*world, ui);
  }
  void TearDown() override {
    events.Detach();
    ui.Detach();
    TestWorld::TearDown();
  }

  GameObject* MakeCanvas(int sortingOrder = 0, const std::string& name = "Canvas") {
    GameObject* go = Create(name, true);
    go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return go;
  }
  // A rectangle of `size` with its pivot at `pos` from the parent's centre.
  GameObject* MakeRect(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size) {
    // A test may move the anchors afterwards, and the position then counts from the new ones:
    // {-10, -10} with anchors at {1, 1} lies inwards from the parent's top-right corner.
    GameObject* go = Create(name, true);
    go->transform()->SetParent(parent->transform(), false);
    RectTransform* rt = go->rectTransform();
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(pos);
    return go;
  }
  Image* MakeImage(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size) {
    return MakeRect(parent, name, pos, size)->AddComponent<Image>();
  }
  Rect ScreenRectOf(GameObject* go) { return RectTransformUtility::ScreenRect(go->rectTransform()); }

  // One frame with the given pointers.
  void Frame(std::vector<PointerInput> pointers) {
    events.SetPointers(pointers);
    Step();
  }
  static PointerInput Mouse(Vec2 p, bool down = false, bool pressed = false, bool released = false) {
    return {kMousePointerId, p, down, pressed, released, PointerButton::Left};
  }
  void Click(Vec2 p) {
    // A click takes two frames at the same point: the press with the button down, then the release
    // with it up. pressed and released are each set for one frame only.
    Frame({Mouse(p, true, true)});
    Frame({Mouse(p, false, false, true)});
  }

  UISystem ui;
  EventSystem events;
};

// Records every pointer event its object receives as "kind:object".
class EventRecorder : public Component,
                      public IPointerDownHandler,
                      public IPointerUpHandler,
                      public IPointerClickHandler,
                      public IPointerEnterHandler,
                      public IPointerExitHandler,
                      public IBeginDragHandler,
                      public IDragHandler,
                      public IEndDragHandler {
 public:
  // The log is borrowed: it must not be null and must outlive the use of this component. Recorders
  // that share one log give a common order of events across objects.
  explicit EventRecorder(std::vector<std::string>* log) : log_(log) {}
  void OnPointerDown(PointerEventData& e) override { Add("down", e); }
  void OnPointerUp(PointerEventData& e) override { Add("up", e); }
  void OnPointerClick(PointerEventData& e) override { Add("click", e); }
  void OnPointerEnter(PointerEventData& e) override { Add("enter", e); }
  void OnPointerExit(PointerEventData& e) override { Add("exit", e); }
  void OnBeginDrag(PointerEventData& e) override { Add("begin", e); }
  void OnDrag(PointerEventData& e) override {
    Add("drag", e);
    deltas.push_back(e.delta);
  }
  void OnEndDrag(PointerEventData& e) override { Add("end", e); }
  std::vector<Vec2> deltas;
  // Gets an entry for each event, whereas deltas grows on drags only, so the two do not share
  // indexes.
  std::vector<int> pointerIds;

 private:
  void Add(const char* kind, PointerEventData& e) {
    log_->push_back(std::string(kind) + ":" + gameObject()->Name());
    pointerIds.push_back(e.pointerId);
  }
  std::vector<std::string>* log_;
};

}  // namespace kx::test
