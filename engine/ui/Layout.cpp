/*
 * Places UI elements on screen by working down from a root canvas: the root is laid out from the
 * screen size, then each descendant from its parent's ElementLayout, which carries the transform,
 * alpha, hit flags and scale down by value. ComputeElementLayout does this for one element by
 * collecting its ancestors and replaying them top down. LayoutCanvasRoot also writes to the canvas
 * and its RectTransform, so asking for a layout can move the root object. The RectTransformUtility
 * queries rebuild the chain on each call and cache nothing.
 */
#include "engine/ui/Layout.h"

#include "engine/scene/World.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UISystem.h"

namespace kx {

Affine2 Affine2::operator*(const Affine2& o) const {
  Affine2 r;
  r.a = a * o.a + c * o.b;
  r.b = b * o.a + d * o.b;
  r.c = a * o.c + c * o.d;
  r.d = b * o.c + d * o.d;
  r.tx = a * o.tx + c * o.ty + tx;
  r.ty = b * o.tx + d * o.ty + ty;
  return r;
}

// The linear part is inverted first, because the new translation is the old one sent through it
// and negated: scale 2 with tx 100 gives scale 0.5 with tx -50. `out` must be another object than
// this one, since a is still read after out.a is written.
bool Affine2::Invert(Affine2& out) const {
  float det = a * d - b * c;
  // NaN fails the less-than test, so isfinite has to catch it. `out` is untouched on failure.
  if (std::fabs(det) < 1e-12f || !std::isfinite(det)) return false;
  float inv = 1.0f / det;
  out.a = d * inv;
  out.b = -b * inv;
  out.c = -c * inv;
  out.d = a * inv;
  out.tx = -(out.a * tx + out.c * ty);
  out.ty = -(out.b * tx + out.d * ty);
  return true;
}

Affine2 Affine2::FromTRS(Vec2 t, Quat r, Vec3 s) {
  Affine2 m;
  if (r == Quat::Identity()) {
    m.a = s.x;
    m.d = s.y;
  } else {
    // Dropping z from the rotated axes gives the front view: a 60 degree turn about the vertical
    // axis leaves a = 0.5, half the width.
    Vec3 xAxis = r * Vec3::Right();
    Vec3 yAxis = r * Vec3::Up();
    m.a = xAxis.x * s.x;
    m.b = xAxis.y * s.x;
    m.c = yAxis.x * s.y;
    m.d = yAxis.y * s.y;
  }
  m.tx = t.x;
  m.ty = t.y;
  return m;
}

void ElementLayout::ScreenCorners(Vec2 out[4]) const {
  out[0] = toScreen.Apply({rect.x, rect.y});
  out[1] = toScreen.Apply({rect.x, rect.y + rect.height});
  out[2] = toScreen.Apply({rect.x + rect.width, rect.y + rect.height});
  out[3] = toScreen.Apply({rect.x + rect.width, rect.y});
}

// The point is brought back into the element's own space, where a plain rectangle test also holds
// for rotated elements.
bool ElementLayout::Contains(Vec2 p) const {
  Affine2 inv;
  if (!toScreen.Invert(inv)) return false;
  return rect.Contains(inv.Apply(p));
}

float CanvasScale(const Canvas& canvas, Vec2 screen) {
  const CanvasScaler* scaler = canvas.GetComponent<CanvasScaler>();
  return scaler ? scaler->ComputeScale(screen) : 1.0f;
}

Canvas* RootCanvasOf(const Transform* t) {
  Canvas* root = nullptr;
  // The walk does not stop at the first canvas, so a nested canvas yields to the outermost one.
  for (; t; t = t->Parent())
    if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) root = c;
  return root;
}

// `out` must already hold the inherited values. Under a parent alpha of 0.5, a group of 0.5 gives
// 0.25, or 0.5 if it ignores parent groups.
static void ApplyGroup(const GameObject& go, ElementLayout& out) {
  if (const CanvasGroup* g = go.GetComponent<CanvasGroup>(); g && g->isActiveAndEnabled()) {
    if (g->ignoreParentGroups) {
      out.alpha = g->alpha;
      out.blocksRaycasts = g->blocksRaycasts;
      out.interactable = g->interactable;
    } else {
      out.alpha *= g->alpha;
      out.blocksRaycasts = out.blocksRaycasts && g->blocksRaycasts;
      out.interactable = out.interactable && g->interactable;
    }
  }
}

void LayoutCanvasRoot(Canvas& canvas, Vec2 screen, ElementLayout& out) {
  float s = CanvasScale(canvas, screen);
  // The negated comparison also catches NaN. The scale is a divisor on the next line, so it has to
  // be positive and finite.
  if (!(s > 0.0f) || !std::isfinite(s)) s = 1.0f;
  Vec2 size = screen / s;
  canvas.scaleFactor_ = s;
  canvas.size_ = size;
  Vec2 pivot{0.5f, 0.5f};
  if (auto* rt = dynamic_cast<RectTransform*>(canvas.transform())) {
    pivot = rt->pivot;
    // Drive the root so that world positions below the canvas are screen pixels.
    Vec2 anchorSpan = rt->anchorMax - rt->anchorMin;
    // The anchors already contribute span times size, so sizeDelta supplies the rest: zero for
    // anchors 0 to 1, the full size for anchors that coincide.
    Vec2 delta{size.x - anchorSpan.x * size.x, size.y - anchorSpan.y * size.y};
    if (!(rt->rootSize == size)) rt->rootSize = size;
    if (!(rt->sizeDelta == delta)) rt->sizeDelta = delta;
    if (rt->Parent() == nullptr) {
      Vec3 pos{pivot.x * screen.x, pivot.y * screen.y, 0.0f};
      if (!(rt->LocalPosition() == pos) || !(rt->LocalScale() == Vec3(s, s, 1.0f))) {
        rt->SetLocalScale({s, s, 1.0f});
        rt->SetLocalPosition(pos);
      }
    }
  }
  out = ElementLayout{};
  out.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  // With a 1920 pixel wide screen, s = 2 and a centred pivot, the rectangle starts at x = -480 and
  // maps to 2 * -480 + 960 = 0, the left edge.
  out.toScreen = {s, 0.0f, 0.0f, s, pivot.x * screen.x, pivot.y * screen.y};
  out.canvas = &canvas;
  out.scaleFactor = s;
  ApplyGroup(*canvas.gameObject(), out);
}

void LayoutChild(const Transform& child, const ElementLayout& parent, ElementLayout& out) {
  out.alpha = parent.alpha;
  out.blocksRaycasts = parent.blocksRaycasts;
  out.interactable = parent.interactable;
  out.canvas = parent.canvas;
  out.scaleFactor = parent.scaleFactor;
  Vec2 localPos;
  if (auto* rt = dynamic_cast<const RectTransform*>(&child)) {
    Vec2 ps{parent.rect.width, parent.rect.height};
    Vec2 size{(rt->anchorMax.x - rt->anchorMin.x) * ps.x + rt->sizeDelta.x,
              (rt->anchorMax.y - rt->anchorMin.y) * ps.y + rt->sizeDelta.y};
    // The reference point lies between the anchors at the pivot's fraction. For a parent 200 wide
    // starting at -100, anchors 0 to 1, pivot 0.5 and sizeDelta -20, the width is 180 and the
    // reference is -100 + 0.5 * 200 = 0.
    Vec2 ref{parent.rect.x + Mathf::LerpUnclamped(rt->anchorMin.x, rt->anchorMax.x, rt->pivot.x) * ps.x,
             parent.rect.y + Mathf::LerpUnclamped(rt->anchorMin.y, rt->anchorMax.y, rt->pivot.y) * ps.y};
    localPos = ref + rt->AnchoredPosition();
    out.rect = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
  } else {
    Vec3 lp = child.LocalPosition();
    localPos = {lp.x, lp.y};
    out.rect = {};
  }
  // The parent is on the left so that the child's own transform is applied first.
  out.toScreen = parent.toScreen * Affine2::FromTRS(localPos, child.LocalRotation(), child.LocalScale());
  ApplyGroup(*child.gameObject(), out);
}

bool ComputeElementLayout(const Transform* t, Vec2 screen, ElementLayout& out) {
  if (!t) return false;
  Canvas* canvas = RootCanvasOf(t);
  const Transform* chain[128];
  int n = 0;
  const Transform* top = canvas ? canvas->transform() : nullptr;
  // The chain runs from `t` upward and leaves the canvas out, as that has its own layout step. For
  // the canvas itself it is empty and the root layout is the answer.
  for (const Transform* p = t; p && p != top && n < 128; p = p->Parent()) chain[n++] = p;
  ElementLayout cur;
  if (canvas) {
    LayoutCanvasRoot(*canvas, screen, cur);
  } else {
    // Not under a canvas: the screen itself is the parent rectangle.
    cur.rect = {0.0f, 0.0f, screen.x, screen.y};
  }
  for (int i = n - 1; i >= 0; --i) {
    ElementLayout next;
    LayoutChild(*chain[i], cur, next);
    cur = next;
  }
  out = cur;
  return true;
}

Vec2 CurrentScreenSize(const Component* context) {
  World* w = context ? context->world() : World::Current();
  if (!w) w = World::Current();
  if (w)
    if (UISystem* ui = w->Service<UISystem>()) return ui->ScreenSize();
  return {1280.0f, 720.0f};
}

namespace RectTransformUtility {

bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vec2 screenPoint, const Component*,
                                        Vec2& localPoint) {
  ElementLayout l;
  if (!rect || !ComputeElementLayout(rect, CurrentScreenSize(rect), l)) return false;
  Affine2 inv;
  if (!l.toScreen.Invert(inv)) return false;
  localPoint = inv.Apply(screenPoint);
  return true;
}

bool RectangleContainsScreenPoint(const RectTransform* rect, Vec2 screenPoint, const Component* camera) {
  Vec2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
  ElementLayout l;
  ComputeElementLayout(rect, CurrentScreenSize(rect), l);
  return l.rect.Contains(local);
}

Rect ScreenRect(const RectTransform* rect) {
  ElementLayout l;
  if (!rect || !ComputeElementLayout(rect, CurrentScreenSize(rect), l)) return {};
  Vec2 c[4];
  l.ScreenCorners(c);
  Vec2 lo = c[0], hi = c[0];
  // For a rotated rectangle these bounds exceed its own size: a 100 by 100 square turned 45
  // degrees spans about 141 each way.
  for (auto& p : c) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace RectTransformUtility

}  // namespace kx
