/*
 * Finds the text component on the same object, writes to it and builds tweens on it. Awake and
 * GetTextComponent fill the same handle, and the other methods go through GetTextComponent, so
 * they work before Awake and leave things alone when there is no text. The tweens are returned for
 * the caller to place in a sequence.
 */
#include "game/core/ui/BaseText.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"

namespace Nimbra::UI {

void BaseText::Awake() { textComponent = GetComponent<kx::Text>(); }

kx::Text* BaseText::GetTextComponent() {
  // Callers may reach a text whose object has not woken yet.
  if (!textComponent) textComponent = GetComponent<kx::Text>();
  if (!textComponent && !reportedNoText_) {
    reportedNoText_ = true;
    kx::Log::Error("BaseText: '" + (gameObject() ? gameObject()->Name() : std::string("?")) +
                   "' has no Text component.");
  }
  return textComponent.Get();
}

void BaseText::SetText(const std::string& text) {
  if (kx::Text* t = GetTextComponent()) t->SetText(text);
}

void BaseText::SetText(int number) { SetText(std::to_string(number)); }

kx::Tween BaseText::TweenColor(kx::Color to, float duration) {
  kx::Text* t = GetTextComponent();
  if (!t) return {};
  kx::Tween tween = kx::TweenEngine::Global().To([t] { return t->color; }, [t](kx::Color c) { t->color = c; },
                                                 to, duration);
  tween.SetTarget(t);
  return tween;
}

// Writes alpha alone, while TweenColor writes the whole colour including alpha, so running both on
// one text makes them compete for it.
kx::Tween BaseText::TweenFade(float to, float duration) {
  kx::Text* t = GetTextComponent();
  if (!t) return {};
  kx::Tween tween = kx::TweenEngine::Global().To([t] { return t->color.a; }, [t](float a) { t->color.a = a; },
                                                 to, duration);
  tween.SetTarget(t);
  return tween;
}

kx::Tween BaseText::TweenText(const std::string& to, float duration) {
  kx::Text* t = GetTextComponent();
  if (!t) return {};
  // Lets tags in the typed text act as formatting; it stays on after the tween ends.
  t->supportRichText = true;
  kx::Tween tween = kx::TweenEngine::Global().ToText(
      [t] { return t->text; }, [t](const std::string& s) { t->SetText(s); }, to, duration);
  tween.SetTarget(t);
  return tween;
}

}  // namespace Nimbra::UI
