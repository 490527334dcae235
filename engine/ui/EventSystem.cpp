/*
 * Turns the frame's pointer list into handler calls on scene objects. Process takes the list from
 * the source, the last SetPointers call or the previous state, retires pointers that vanished,
 * then raycasts for each listed one and runs hover, press, drag and release in that order. Each
 * pointer keeps its own PointerState between frames, while currentHit_, hits_ and chain_ are
 * scratch shared by all pointers and describe only the one being handled. Handlers receive the
 * state's data, which Fill rebuilds before events go out.
 */
#include "engine/ui/EventSystem.h"

#include "engine/ui/Gui.h"

namespace kx {

EventSystem::~EventSystem() = default;

void EventSystem::Attach(World& world, UISystem& ui) {
  Detach();
  world_ = &world;
  ui_ = &ui;
  world.AddSubsystem(this);
  world.SetService<EventSystem>(this);
}

void EventSystem::Detach() {
  if (!world_) return;
  world_->RemoveSubsystem(this);
  // The service slot is cleared only while it still holds this object; a system registered later
  // keeps its place.
  if (world_->Service<EventSystem>() == this) world_->SetService<EventSystem>(nullptr);
  world_ = nullptr;
  ui_ = nullptr;
}

void EventSystem::SetPointers(std::span<const PointerInput> pointers) {
  input_.assign(pointers.begin(), pointers.end());
  hasInput_ = true;
}

void EventSystem::RaycastAll(Vec2 p, std::vector<RaycastResult>& results) {
  // UI hits come first and Process uses only the front one, so an appended raycaster result counts
  // only where the UI reports none.
  results.clear();
  if (ui_) ui_->RaycastAll(p, results);
  for (auto& r : raycasters_) r(p, results);
}

EventSystem::PointerState* EventSystem::Find(int id) {
  for (auto& s : pointers_)
    if (s.id == id) return &s;
  return nullptr;
}

bool EventSystem::IsPointerOverGameObject(int id) const {
  for (const auto& s : pointers_)
    if (s.id == id) return !s.hovered.empty() && s.hovered.front().Get() != nullptr;
  return false;
}

GameObject* EventSystem::HoveredObject(int id) const {
  for (const auto& s : pointers_)
    if (s.id == id) return s.hovered.empty() ? nullptr : s.hovered.front().Get();
  return nullptr;
}

void EventSystem::Fill(PointerState& s) {
  // Refreshes everything except delta, which callers set themselves, and clears used so that one
  // handler's mark does not carry into the next event.
  PointerEventData& d = s.data;
  d.pointerId = s.id;
  d.position = s.position;
  d.pressPosition = s.pressPosition;
  d.button = s.button;
  d.pressEventCamera = nullptr;
  d.enterEventCamera = nullptr;
  d.pointerEnter = s.hovered.empty() ? nullptr : s.hovered.front().Get();
  d.pointerPress = s.press.Get();
  d.pointerDrag = s.drag.Get();
  d.pointerCurrentRaycast = currentHit_;
  d.pointerPressRaycast = s.pressRaycast;
  d.dragging = s.dragging;
  d.eligibleForClick = s.eligibleForClick;
  d.used = false;
}

void EventSystem::UpdateHover(PointerState& s, GameObject* current) {
  chain_.clear();
  for (Transform* t = current ? current->transform() : nullptr; t; t = t->Parent())
    chain_.push_back(t->gameObject());
  // An unchanged chain sends nothing. Moving from child C to sibling D under the same parent gives
  // C an exit and D an enter, while the parent, being in both chains, hears nothing.
  if (chain_.size() == s.hovered.size()) {
    bool same = true;
    for (size_t i = 0; i < chain_.size() && same; ++i) same = chain_[i] == s.hovered[i];
    if (same) return;
  }
  auto inChain = [](const std::vector<Handle<GameObject>>& v, GameObject* g) {
    for (auto& h : v)
      if (h.Get() == g) return true;
    return false;
  };
  // Leaving objects hear it first, deepest first; the common ancestors hear nothing.
  std::vector<Handle<GameObject>> old = std::move(s.hovered);
  s.hovered = chain_;
  Fill(s);
  for (auto& h : old) {
    GameObject* g = h.Get();
    if (!g || inChain(chain_, g)) continue;
    Execute<IPointerExitHandler>(g, [&](IPointerExitHandler& x) { x.OnPointerExit(s.data); });
  }
  for (auto& h : chain_) {
    GameObject* g = h.Get();
    if (!g || inChain(old, g)) continue;
    Execute<IPointerEnterHandler>(g, [&](IPointerEnterHandler& x) { x.OnPointerEnter(s.data); });
  }
}

void EventSystem::Press(PointerState& s, GameObject* current) {
  s.down = true;
  s.pressPosition = s.position;
  s.pressRaycast = currentHit_;
  s.eligibleForClick = true;
  s.dragging = false;
  GameObject* target = GetEventHandler<IPointerDownHandler>(current);
  s.press = target;
  s.drag = GetEventHandler<IDragHandler>(current);
  Fill(s);
  s.data.delta = {};
  if (target) {
    Execute<IPointerDownHandler>(target, [&](IPointerDownHandler& h) { h.OnPointerDown(s.data); });
  } else {
    // Without a down handler the click handler is the pressed object.
    s.press = GetEventHandler<IPointerClickHandler>(current);
  }
}

void EventSystem::Drag(PointerState& s, Vec2 delta) {
  GameObject* drag = s.drag.Get();
  if (!drag) return;
  if (!s.dragging) {
    // Squared lengths avoid a root. With the threshold at 10, a move of (6, 7) gives 85 < 100 and
    // waits, while (6, 8) gives 100 and starts the drag.
    if ((s.position - s.pressPosition).SqrMagnitude() < dragThreshold * dragThreshold) return;
    s.dragging = true;
    Fill(s);
    s.data.delta = delta;
    Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(s.data); });
    // Dragging something else than the pressed object cancels the press.
    if (GameObject* press = s.press.Get(); press && press != drag) {
      Fill(s);
      Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(s.data); });
      s.press = nullptr;
    }
    // Only a press on the dragged object itself can still end in a click; a press that was
    // cancelled or never existed cannot.
    s.eligibleForClick = s.eligibleForClick && s.press.Get() == drag;
  }
  if (delta.SqrMagnitude() > 0.0f) {
    Fill(s);
    s.data.delta = delta;
    Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(s.data); });
  }
}

void EventSystem::Release(PointerState& s, GameObject* current) {
  s.down = false;
  Fill(s);
  if (GameObject* press = s.press.Get()) {
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(s.data); });
    // A click needs the release over the same object: the nearest click handler there must be the
    // pressed one. A pressed object without a click handler gets only its up event.
    GameObject* clickTarget = GetEventHandler<IPointerClickHandler>(current);
    if (s.eligibleForClick && clickTarget == press) {
      Fill(s);
      Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(s.data); });
    }
  }
  if (s.dragging)
    if (GameObject* drag = s.drag.Get()) {
      Fill(s);
      Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(s.data); });
    }
  s.press = nullptr;
  s.drag = nullptr;
  s.dragging = false;
  s.eligibleForClick = false;
}

void EventSystem::Leave(PointerState& s) {
  // Clearing the shared hit first keeps another pointer's raycast out of these last events.
  currentHit_ = {};
  if (s.down) {
    s.eligibleForClick = false;
    Release(s, nullptr);
  }
  UpdateHover(s, nullptr);
}

void EventSystem::Process() {
  if (source_) {
    input_.clear();
    source_(input_);
    hasInput_ = true;
  }
  if (!hasInput_) {
    // Nothing new: every pointer stays as it was.
    input_.clear();
    for (const auto& s : pointers_) input_.push_back({s.id, s.position, s.down, false, false, s.button});
  }
  hasInput_ = false;

  for (size_t i = 0; i < pointers_.size();) {
    bool listed = false;
    for (const auto& p : input_) listed = listed || p.id == pointers_[i].id;
    if (!listed) {
      Leave(pointers_[i]);
      // Erasing shifts the next pointer into slot i, so i advances only when nothing is removed.
      pointers_.erase(pointers_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }

  bool guiFed = false;
  for (const PointerInput& in : input_) {
    PointerState* s = Find(in.id);
    if (!s) {
      pointers_.push_back({});
      s = &pointers_.back();
      s->id = in.id;
      // Starting at the reported position makes the first delta zero instead of a jump from the
      // origin.
      s->position = in.position;
    }
    Vec2 delta = in.position - s->position;
    s->position = in.position;
    s->button = in.button;
    bool wasDown = s->down;
    bool press = in.pressed || (in.down && !wasDown);
    // A tap that begins and ends within one frame arrives with pressed set and down false; press
    // and release both become true, so it gets its down and up in this pass.
    bool release = in.released || (!in.down && (wasDown || press));

    RaycastAll(in.position, hits_);
    currentHit_ = hits_.empty() ? RaycastResult{} : hits_.front();
    GameObject* current = currentHit_.gameObject;
    PointerState& st = *s;
    UpdateHover(st, current);
    if (press) Press(st, current);
    if (st.down) Drag(st, delta);
    if (release) Release(st, current);
    if (ui_ && !guiFed) {
      ui_->Immediate().SetPointer(in.position, in.down, press, release);
      guiFed = true;
    }
  }
  if (ui_ && !guiFed) ui_->Immediate().SetPointer({-1.0f, -1.0f}, false, false, false);
}

}  // namespace kx
