#pragma once
// A hint line naming the player's keys as they are bound now: its text, as the level gives it, may
// name an action in braces ("{Jump} jump"), and each is shown as the action's key in short ("Space",
// "LMB", "Shift"). It follows a rebinding from the next frame.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/input/InputTypes.h"
#include "engine/scene/Component.h"

namespace Korvex {

class KeyHintText : public kx::Component {
 public:
  std::string_view TypeName() const override { return "KeyHintText"; }

  void Start() override;
  void Update() override;

  // `pattern` with every "{Action}" replaced by that action's key in short; a name that is not an
  // action is left as it stands.
  static std::string Fill(std::string_view pattern);
  // A key as a hint names it: "LMB", "Shift", "Space", "R".
  static std::string ShortName(kx::KeyCode key);

 private:
  std::string pattern_;
  uint32_t version_ = 0;  // of the bindings last filled in; 0 before the first (versions start at 1)
};

}  // namespace Korvex
