#pragma once
// A wrapper of the text element on the same object, with its tweens for sequences.
#include <string>
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/ui/Graphics.h"
#include "game/core/Base.h"

namespace Nimbra::UI {

class BaseText : public Core::Base {
 public:
  std::string_view TypeName() const override { return "BaseText"; }

  kx::Handle<kx::Text> textComponent;  // looked up on creation

  void Awake() override;

  // None (logged once) when the object has no text.
  kx::Text* GetTextComponent();
  void SetText(const std::string& text);
  void SetText(int number);
  // Inactive tweens when there is no text.
  kx::Tween TweenColor(kx::Color to, float duration);
  kx::Tween TweenFade(float to, float duration);
  // Types the new text over the current one; rich-text tags stay whole.
  kx::Tween TweenText(const std::string& to, float duration);

 private:
  bool reportedNoText_ = false;
};

}  // namespace Nimbra::UI
