#pragma once
// Screen placement of UI rectangles, computed from their canvas down. Screen pixels, origin bottom-left.
#include "engine/math/Math.h"

namespace kx {

class Canvas;
class Component;
class RectTransform;
class Transform;

// x' = a*x + c*y + tx, y' = b*x + d*y + ty
struct Affine2 {
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine2 operator*(const Affine2& o) const;
  // False when the mapping is degenerate (a zero scale).
  bool Invert(Affine2& out) const;
  // Translation, then the rotation seen from the front (an orthographic view), then scale.
  static Affine2 FromTRS(Vec2 t, Quat r, Vec3 s);
};

struct ElementLayout {
  Rect rect;                   // in the element's own space, origin at its pivot
  Affine2 toScreen;            // own space to screen pixels
  float alpha = 1.0f;          // product of the canvas groups above
  bool blocksRaycasts = true;  // no canvas group above turns hits off
  bool interactable = true;    // no canvas group above turns controls off
  Canvas* canvas = nullptr;    // the root canvas, or none when the element is not under one
  float scaleFactor = 1.0f;    // of that canvas

  // The four corners on screen: bottom-left, top-left, top-right, bottom-right.
  void ScreenCorners(Vec2 out[4]) const;
  bool Contains(Vec2 screenPoint) const;
};

// The canvas's scale for a screen size (1 without a scaler).
float CanvasScale(const Canvas& canvas, Vec2 screenSize);
// The root canvas above or at `t` (the top-most object carrying a Canvas), or none.
Canvas* RootCanvasOf(const Transform* t);

// Layout of the root rectangle of a canvas.
void LayoutCanvasRoot(Canvas& canvas, Vec2 screenSize, ElementLayout& out);
// Layout of a child from its parent's layout.
void LayoutChild(const Transform& child, const ElementLayout& parent, ElementLayout& out);
// Layout of any transform, walking up to its canvas. A rectangle under no canvas is placed as a root
// of the screen. False for none.
bool ComputeElementLayout(const Transform* t, Vec2 screenSize, ElementLayout& out);

// The screen size the UI lays out for: the attached UISystem's, else 1280x720.
Vec2 CurrentScreenSize(const Component* context);

namespace RectTransformUtility {
// The point in the rectangle's own space (relative to its pivot). The camera is that of the press; for
// overlay canvases it is none and is not used. False when the rectangle is degenerate or none.
bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vec2 screenPoint, const Component* camera,
                                        Vec2& localPoint);
bool RectangleContainsScreenPoint(const RectTransform* rect, Vec2 screenPoint,
                                  const Component* camera = nullptr);
// The rectangle's screen bounds.
Rect ScreenRect(const RectTransform* rect);
}  // namespace RectTransformUtility

}  // namespace kx
