/*
 * Draws labels, buttons and toggles and reports clicks from the same call, keeping no object per
 * control. Pointer state is set first, then BeginPass opens a pass, the controls run and EndPass
 * closes it. A control is known only by its place in the call order, which links a press in one
 * pass to a release in a later one. The Gui functions forward to the pass that is running.
 */
#include "engine/ui/Gui.h"

namespace kx {

namespace {
ImmediateGui* current = nullptr;
}

ImmediateGui* ImmediateGui::Current() { return current; }

void ImmediateGui::SetPointer(Vec2 position, bool down, bool pressed, bool released) {
  pointer_ = position;
  down_ = down;
  pressed_ = pressed;
  released_ = released;
  // Each new pointer sample lets one control claim its press.
  pressConsumed_ = false;
}

void ImmediateGui::BeginPass(UIDrawList& list, Vec2 screenSize, FontSet fonts) {
  list_ = &list;
  screen_ = screenSize;
  fonts_ = fonts;
  // Numbering restarts so that the same sequence of calls gets the same ids; a control added or
  // dropped ahead of a held one would shift its id.
  nextId_ = 0;
  color = Color::White();
  // The outer pass is remembered so that EndPass can restore it when passes nest.
  previous_ = current;
  current = this;
}

void ImmediateGui::EndPass() {
  // Runs after the controls, which need activeId_ to recognise the release.
  if (released_ || !down_) activeId_ = -1;
  // Edges are for one pass only.
  pressed_ = released_ = false;
  list_ = nullptr;
  current = previous_;
  previous_ = nullptr;
}

void ImmediateGui::Fill(Rect r, Color c) {
  const Vec2 p[4] = {
      {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
  const Vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  list_->AddQuad(p, uv, c);
}

void ImmediateGui::DrawText(Rect r, std::string_view text, TextAnchor align, Color c) {
  TextStyle style;
  style.fontSize = fontSize;
  style.color = c;
  style.alignment = align;
  style.wrap = true;
  style.truncateVertical = false;
  // Tags in the text are shown as typed.
  style.richText = false;
  LayoutText(fonts_, text, style, r, 1.0f, layout_);
  for (const GlyphQuad& q : layout_.quads) list_->AddQuad(q.corners, q.uvs, q.color, q.texture, true);
}

// A click needs press and release inside the same control. The first overlapping control called
// takes the press, and a press and release within one pass still count.
bool ImmediateGui::Clickable(Rect r, int id, bool& held) {
  bool inside = r.Contains(pointer_);
  if (pressed_ && inside && !pressConsumed_) {
    activeId_ = id;
    pressConsumed_ = true;
  }
  held = activeId_ == id && down_;
  return released_ && activeId_ == id && inside;
}

void ImmediateGui::Label(Rect r, std::string_view text) {
  if (!list_) return;
  // Labels use up an id too, so adding one shifts the controls after it.
  ++nextId_;
  DrawText(ToScreen(r), text, TextAnchor::UpperLeft, color);
}

bool ImmediateGui::Button(Rect r, std::string_view text) {
  if (!list_) return false;
  int id = nextId_++;
  Rect s = ToScreen(r);
  bool held = false;
  bool clicked = Clickable(s, id, held);
  float shade = held ? 0.55f : (s.Contains(pointer_) ? 0.4f : 0.3f);
  Fill(s, Color(color.r * shade, color.g * shade, color.b * shade, 0.85f * color.a));
  DrawText(s, text, TextAnchor::MiddleCenter, color);
  return clicked;
}

bool ImmediateGui::Toggle(Rect r, bool value, std::string_view text) {
  if (!list_) return value;
  int id = nextId_++;
  Rect s = ToScreen(r);
  bool held = false;
  // The value flips before the mark is drawn, so the new state shows in the same pass.
  if (Clickable(s, id, held)) value = !value;
  // In a 20 pixel high row the box is 14, raised by 3 to centre it, with an 8 pixel mark inside.
  float box = std::min(14.0f, s.height);
  Rect boxRect{s.x, s.y + (s.height - box) * 0.5f, box, box};
  Fill(boxRect, Color(color.r * 0.3f, color.g * 0.3f, color.b * 0.3f, 0.85f * color.a));
  if (value) Fill({boxRect.x + 3, boxRect.y + 3, box - 6, box - 6}, color);
  DrawText({s.x + box + 4, s.y, std::max(0.0f, s.width - box - 4), s.height}, text, TextAnchor::MiddleLeft,
           color);
  return value;
}

namespace Gui {
// The colour lasts until it is set again or the next BeginPass resets it to white.
void SetColor(Color c) {
  if (current) current->color = c;
}
Color GetColor() { return current ? current->color : Color::White(); }
void Label(Rect r, std::string_view text) {
  if (current) current->Label(r, text);
}
bool Button(Rect r, std::string_view text) { return current ? current->Button(r, text) : false; }
bool Toggle(Rect r, bool value, std::string_view text) {
  return current ? current->Toggle(r, value, text) : value;
}
}  // namespace Gui

}  // namespace kx
