#pragma once
// Pointer events for the UI: down, up, click, drag and enter/exit, delivered to the top-most element
// under each pointer whose graphic takes hits.
//
// Wiring by the app: events.Attach(world, ui) after the input subsystem is attached, so that its
// BeginFrame runs after input; either SetPointerSource(fn) to pull the pointers each frame, or
// SetPointers(list) before each world.Step().
#include <functional>
#include <span>
#include <vector>

#include "engine/ui/UISystem.h"

namespace kx {

// The mouse's pointer id; touches use their own ids (0, 1, ...).
inline constexpr int kMousePointerId = -1;

enum class PointerButton { Left, Right, Middle };

// One pointer's state this frame. A touch pointer is listed while the finger is on the screen and in
// the frame it lifts (released); the mouse is listed all the time. A pointer missing from the list has
// left: it gets its up (without a click) and exit events.
struct PointerInput {
  int id = kMousePointerId;
  Vec2 position;          // pixels, origin bottom-left
  bool down = false;      // held now
  bool pressed = false;   // went down this frame
  bool released = false;  // went up this frame
  PointerButton button = PointerButton::Left;
};

struct PointerEventData {
  int pointerId = kMousePointerId;
  Vec2 position;
  Vec2 delta;  // movement since the previous frame, pixels
  Vec2 pressPosition;
  PointerButton button = PointerButton::Left;
  // The camera of the press; none for overlay canvases.
  const Component* pressEventCamera = nullptr;
  const Component* enterEventCamera = nullptr;
  // Objects involved, valid during the call only.
  GameObject* pointerEnter = nullptr;  // the object under the pointer
  GameObject* pointerPress = nullptr;  // the object that took the down
  GameObject* pointerDrag = nullptr;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  bool dragging = false;
  bool eligibleForClick = false;
  bool used = false;
  void Use() { used = true; }
  bool IsPointerMoving() const { return delta.SqrMagnitude() > 0.0f; }
};

// A component implements the interfaces of the events it wants.
struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IPointerEnterHandler {
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};

class EventSystem : public Subsystem {
 public:
  EventSystem() = default;
  ~EventSystem() override;

  // Adds itself to the world's subsystems and services. Detach before destroying either.
  void Attach(World& world, UISystem& ui);
  void Detach();

  // The pointers for the next processing (replacing the previous set). Without a new list the
  // pointers stay where they were, held ones still held, with no new presses or releases.
  void SetPointers(std::span<const PointerInput> pointers);
  // Called at the start of each processing to fill the pointer list.
  void SetPointerSource(std::function<void(std::vector<PointerInput>&)> source) {
    source_ = std::move(source);
  }

  // Further hit tests appended after the UI's (for example 3D objects under the pointer).
  using Raycaster = std::function<void(Vec2 screenPoint, std::vector<RaycastResult>& results)>;
  void AddRaycaster(Raycaster raycaster) { raycasters_.push_back(std::move(raycaster)); }

  void RaycastAll(Vec2 screenPoint, std::vector<RaycastResult>& results);
  // Whether the pointer is over an element that takes hits.
  bool IsPointerOverGameObject(int pointerId = kMousePointerId) const;
  GameObject* HoveredObject(int pointerId = kMousePointerId) const;

  // Pixels a pressed pointer moves before a drag begins.
  float dragThreshold = 10.0f;

  // Delivers this frame's events; run by BeginFrame.
  void Process();
  void BeginFrame(World&) override { Process(); }

  // The first object at or above `go` with an enabled component implementing T.
  template <class T>
  static GameObject* GetEventHandler(GameObject* go);
  // Calls fn on every enabled component of `go` implementing T; false when there is none.
  template <class T, class Fn>
  static bool Execute(GameObject* go, Fn&& fn);

 private:
  struct PointerState {
    int id = 0;
    Vec2 position;
    bool down = false;
    PointerButton button = PointerButton::Left;
    Vec2 pressPosition;
    Handle<GameObject> press;
    Handle<GameObject> drag;
    bool dragging = false;
    bool eligibleForClick = false;
    std::vector<Handle<GameObject>> hovered;  // the object under the pointer and its ancestors
    RaycastResult pressRaycast;
    PointerEventData data;
  };
  PointerState* Find(int id);
  void Fill(PointerState& s);
  void UpdateHover(PointerState& s, GameObject* current);
  void Press(PointerState& s, GameObject* current);
  void Release(PointerState& s, GameObject* current);
  void Drag(PointerState& s, Vec2 delta);
  void Leave(PointerState& s);

  World* world_ = nullptr;
  UISystem* ui_ = nullptr;
  std::function<void(std::vector<PointerInput>&)> source_;
  std::vector<PointerInput> input_;
  bool hasInput_ = false;
  std::vector<PointerState> pointers_;
  std::vector<RaycastResult> hits_;
  std::vector<Handle<GameObject>> chain_;
  std::vector<Raycaster> raycasters_;
  RaycastResult currentHit_;
};

template <class T>
GameObject* EventSystem::GetEventHandler(GameObject* go) {
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->Parent()) {
    GameObject* g = t->gameObject();
    if (!g->activeInHierarchy()) continue;
    for (const auto& c : g->Components())
      if (dynamic_cast<T*>(c.get()) && c->isActiveAndEnabled()) return g;
  }
  return nullptr;
}

template <class T, class Fn>
bool EventSystem::Execute(GameObject* go, Fn&& fn) {
  if (!go || !go->activeInHierarchy()) return false;
  // A handler may add components or switch objects off; work from a copy and re-check each.
  Handle<Component> targets[16];
  size_t n = 0;
  for (const auto& c : go->Components())
    if (n < 16 && dynamic_cast<T*>(c.get()) && c->isActiveAndEnabled()) targets[n++] = c.get();
  bool any = false;
  for (size_t i = 0; i < n; ++i) {
    Component* c = targets[i].Get();
    if (!c || !c->isActiveAndEnabled()) continue;
    fn(*dynamic_cast<T*>(c));
    any = true;
  }
  return any;
}

}  // namespace kx
