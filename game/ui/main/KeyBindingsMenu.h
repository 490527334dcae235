#pragma once
// The key-bindings tab: one row per action with its key. Clicking a row and then pressing a key or
// mouse button rebinds it (Esc leaves it as it was); keys shared by actions used together show in
// red with a note.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/ui/Graphics.h"

namespace Korvex::UI {

class KeyBindingRow : public kx::Component {
 public:
  std::string_view TypeName() const override { return "KeyBindingRow"; }

  std::string action;  // the id of a KeyBindings action
  kx::Handle<kx::Text> labelText;
  kx::Handle<kx::Text> keyText;
};

class KeyBindingsMenu : public kx::Component {
 public:
  std::string_view TypeName() const override { return "KeyBindingsMenu"; }

  std::vector<kx::Handle<KeyBindingRow>> rows;
  kx::Handle<kx::Text> noteText;  // conflicts, or what to press
  kx::Color keyColor = kx::Color::White();
  kx::Color conflictColor{1.0f, 0.35f, 0.3f, 1.0f};
  kx::Color waitingColor{1.0f, 0.82f, 0.45f, 1.0f};

  void OnEnable() override { Refresh(); }
  void Update() override;

  // Bound to each row's button with the row's action.
  void StartRebind(const std::string& action);
  void ResetToDefaults();
  void Refresh();
  // The action waiting for a key, or empty.
  const std::string& Waiting() const { return waiting_; }

 private:
  std::string waiting_;
  int waitFrame_ = 0;
};

// The Instructions screen's keyboard-and-mouse list, written from the current bindings of the
// shooter levels' desktop input.
class ControlsText : public kx::Component {
 public:
  std::string_view TypeName() const override { return "ControlsText"; }
  kx::Handle<kx::Text> keyboardText;
  void Start() override;
};

}  // namespace Korvex::UI
