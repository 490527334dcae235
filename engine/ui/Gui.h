#pragma once
// Immediate-mode controls for small tools, called from a component's OnGUI during the UI's Render phase.
// Rectangles are in screen pixels with the origin at the top-left; they draw into the UI draw list and
// read the first pointer the event system was fed.
#include <string_view>

#include "engine/ui/DrawList.h"
#include "engine/ui/Font.h"

namespace kx {

class ImmediateGui {
 public:
  void SetPointer(Vec2 position, bool down, bool pressed, bool released);
  void BeginPass(UIDrawList& list, Vec2 screenSize, FontSet fonts);
  void EndPass();
  bool InPass() const { return list_ != nullptr; }

  void Label(Rect r, std::string_view text);
  bool Button(Rect r, std::string_view text);
  bool Toggle(Rect r, bool value, std::string_view text);

  Color color = Color::White();
  int fontSize = 14;

  // The immediate-mode context of the running pass, or none outside one.
  static ImmediateGui* Current();

 private:
  Rect ToScreen(Rect r) const { return {r.x, screen_.y - r.y - r.height, r.width, r.height}; }
  void Fill(Rect screenRect, Color c);
  void DrawText(Rect screenRect, std::string_view text, TextAnchor align, Color c);
  bool Clickable(Rect screenRect, int id, bool& held);

  UIDrawList* list_ = nullptr;
  Vec2 screen_{1280.0f, 720.0f};
  FontSet fonts_;
  TextLayout layout_;
  int nextId_ = 0;
  int activeId_ = -1;  // the control the pointer went down on
  Vec2 pointer_;
  bool down_ = false, pressed_ = false, released_ = false;
  bool pressConsumed_ = false;
  ImmediateGui* previous_ = nullptr;
};

// The calls of a component's OnGUI; outside a pass they do nothing and return false / the value.
namespace Gui {
void SetColor(Color c);
Color GetColor();
void Label(Rect r, std::string_view text);
bool Button(Rect r, std::string_view text);
bool Toggle(Rect r, bool value, std::string_view text);
}  // namespace Gui

}  // namespace kx
