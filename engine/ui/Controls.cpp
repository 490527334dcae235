/*
 * Turns pointer events into control state. The base class records hovering and left-button
 * presses, while the button, toggle and slider act on left-button input only when IsInteractable
 * allows it. The toggle and slider store the new state, bring their graphics in line and then
 * notify, so listeners see a finished control. Slider input goes from a screen point to a
 * fraction, then to a value within the range, and back to anchors on the fill and handle.
 */
#include "engine/ui/Controls.h"

namespace kx {

bool Selectable::IsInteractable() const {
  if (!interactable || !isActiveAndEnabled()) return false;
  for (Transform* t = transform(); t; t = t->Parent()) {
    const CanvasGroup* g = t->gameObject()->GetComponent<CanvasGroup>();
    if (!g || !g->isActiveAndEnabled()) continue;
    if (!g->interactable) return false;
    // This group's own flag has been tested already; only the groups above it are left out.
    if (g->ignoreParentGroups) break;
  }
  return true;
}

void Selectable::OnPointerDown(PointerEventData& e) {
  if (e.button == PointerButton::Left) pointerDown_ = true;
}
void Selectable::OnPointerUp(PointerEventData& e) {
  if (e.button == PointerButton::Left) pointerDown_ = false;
}
void Selectable::OnPointerEnter(PointerEventData&) { pointerInside_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { pointerInside_ = false; }
// Clears both flags so that the control does not come back hovered or pressed when it is enabled
// again.
void Selectable::OnDisable() {
  pointerInside_ = false;
  pointerDown_ = false;
}

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  onClick.Invoke();
}

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  ApplyGraphic();
  onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ApplyGraphic();
}

void Toggle::ApplyGraphic() {
  if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

// NaN falls to min_, and the bounds are sorted so that a range given as 10 to 0 works as well.
float Slider::Clamp(float v) const {
  if (std::isnan(v)) v = min_;
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = Mathf::Clamp(v, lo, hi);
  if (whole_) v = std::round(v);
  return v;
}

// Compares after clamping, so setting 5 on a 0 to 1 slider already at 1 notifies nobody.
void Slider::Set(float v, bool notify) {
  float nv = Clamp(v);
  if (nv == value_) return;
  value_ = nv;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::SetMinValue(float v) {
  min_ = v;
  Set(value_, true);
  // Set returns early when the value stays, yet its place moves: 5 in 0 to 10 sits at 0.5, and
  // with a minimum of 4 at about 0.17.
  UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
  max_ = v;
  Set(value_, true);
  UpdateVisuals();
}
void Slider::SetWholeNumbers(bool w) {
  whole_ = w;
  if (w) {
    min_ = std::round(min_);
    max_ = std::round(max_);
  }
  Set(value_, true);
  UpdateVisuals();
}

void Slider::OnValidate() {
  value_ = Clamp(value_);
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  if (Mathf::Approximately(min_, max_)) return 0.0f;
  return Mathf::InverseLerp(min_, max_, value_);
}

void Slider::SetNormalizedValue(float t) { SetValue(Mathf::LerpUnclamped(min_, max_, Mathf::Clamp01(t))); }

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  auto axis = [vertical](Vec2& v) -> float& { return vertical ? v.y : v.x; };
  // At 0.3 a reversed fill spans 0.7 to 1 and the handle sits at 0.7.
  if (RectTransform* fill = fillRect.Get()) {
    axis(fill->anchorMin) = reverse ? 1.0f - t : 0.0f;
    axis(fill->anchorMax) = reverse ? 1.0f : t;
  }
  if (RectTransform* handle = handleRect.Get()) {
    float at = reverse ? 1.0f - t : t;
    axis(handle->anchorMin) = at;
    axis(handle->anchorMax) = at;
  }
}

void Slider::UpdateFromPointer(const PointerEventData& e) {
  RectTransform* area = nullptr;
  // Anchors are fractions of the parent's rectangle, so the pointer has to be measured there too.
  if (RectTransform* h = handleRect.Get()) area = dynamic_cast<RectTransform*>(h->Parent());
  if (!area)
    if (RectTransform* f = fillRect.Get()) area = dynamic_cast<RectTransform*>(f->Parent());
  if (!area) area = gameObject()->rectTransform();
  if (!area) return;
  Vec2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, e.position, e.pressEventCamera, local))
    return;
  ElementLayout l;
  if (!ComputeElementLayout(area, CurrentScreenSize(this), l)) return;
  bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  float extent = vertical ? l.rect.height : l.rect.width;
  if (extent <= 0.0f) return;
  // With the rectangle starting at -50 and 200 wide, a local x of 0 gives 0.25, or 0.75 when
  // running right to left.
  float t = vertical ? (local.y - l.rect.y) / extent : (local.x - l.rect.x) / extent;
  t = Mathf::Clamp01(t);
  if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1.0f - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e) {
  // The press is recorded even when the slider is not interactable.
  Selectable::OnPointerDown(e);
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  UpdateFromPointer(e);
}

void Slider::OnDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  UpdateFromPointer(e);
}

}  // namespace kx
