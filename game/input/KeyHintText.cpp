/*
 * Turns a text with action names in braces into one with key names, and rewrites it whenever the
 * bindings' version moves. Start keeps the level's text as the pattern, and Update fills that
 * pattern afresh each time, since the shown text no longer has the braces.
 */
#include "game/input/KeyHintText.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphics.h"
#include "game/input/KeyBindings.h"

namespace Korvex {

std::string KeyHintText::ShortName(kx::KeyCode key) {
  switch (key) {
    case kx::KeyCode::Mouse0:
      return "LMB";
    case kx::KeyCode::Mouse1:
      return "RMB";
    case kx::KeyCode::Mouse2:
      return "MMB";
    case kx::KeyCode::LeftShift:
    case kx::KeyCode::RightShift:
      return "Shift";
    case kx::KeyCode::LeftControl:
    case kx::KeyCode::RightControl:
      return "Ctrl";
    case kx::KeyCode::LeftAlt:
    case kx::KeyCode::RightAlt:
      return "Alt";
    default:
      return KeyBindings::DisplayName(key);
  }
}

// Copies plain text up to each brace pair, then the key. For "{Jump} jump" with Space bound, open
// is 0, close is 5 and the id is "Jump"; the scan goes on at 6, finds no more braces, and the rest
// is added after the loop, giving "Space jump".
std::string KeyHintText::Fill(std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size());
  size_t at = 0;
  while (at < pattern.size()) {
    size_t open = pattern.find('{', at);
    size_t close = open == std::string_view::npos ? open : pattern.find('}', open + 1);
    if (close == std::string_view::npos) break;
    out.append(pattern.substr(at, open - at));
    std::string_view id = pattern.substr(open + 1, close - open - 1);
    if (KeyBindings::Find(id))
      out += ShortName(KeyBindings::Get(id));
    else
      out.append(pattern.substr(open, close - open + 1));
    at = close + 1;
  }
  out.append(pattern.substr(at));
  return out;
}

void KeyHintText::Start() {
  kx::Text* text = GetComponent<kx::Text>();
  if (!text) {
    kx::Log::Error("KeyHintText: Text is not found on " + gameObject()->Name() + ".");
    return;
  }
  pattern_ = text->text;
  // Fills the text at once, so the braces are not left showing until the next Update.
  Update();
}

void KeyHintText::Update() {
  if (version_ == KeyBindings::Version()) return;
  kx::Text* text = GetComponent<kx::Text>();
  if (!text) return;
  version_ = KeyBindings::Version();
  text->text = Fill(pattern_);
}

}  // namespace Korvex
