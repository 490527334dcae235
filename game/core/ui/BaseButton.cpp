/*
 * Turns pointer events into press animations and click callbacks, and runs show animations that
 * block input while they play. Input is switched through the raycastTarget flag of the button's
 * own image, so there is no separate enabled state. Show, colour and scale animations call
 * KillSequences before starting a new Sequence, so the latest one replaces what was still running;
 * ButtonImage swaps its sprite at once and uses neither for a press.
 */
#include "game/core/ui/BaseButton.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"

namespace Nimbra::UI {

namespace {

constexpr float kColorPressTime = 0.2f;
constexpr float kScalePressTime = 0.1f;
constexpr float kPressedScale = 0.8f;

std::string NameOf(const kx::Component& c) {
  return c.gameObject() ? c.gameObject()->Name() : std::string("?");
}

}  // namespace

void BaseButton::Awake() {
  image = GetComponent<kx::Image>();
  if (kx::Image* t = target.Get()) t->raycastTarget = false;
  // Set after the target's flag, so a button whose target is its own image still takes input.
  if (kx::Image* own = image.Get())
    own->raycastTarget = true;
  else
    kx::Log::Error("BaseButton: '" + NameOf(*this) + "' has no Image to take pointer input.");
}

bool BaseButton::HasTarget() const {
  if (target) return true;
  if (!reportedNoTarget_) {
    reportedNoTarget_ = true;
    kx::Log::Error("BaseButton: '" + NameOf(*this) + "' has no target to animate.");
  }
  return false;
}

void BaseButton::OnPointerClick(kx::PointerEventData&) { onClick.Invoke(); }
void BaseButton::OnPointerDown(kx::PointerEventData&) { AnimatePress(); }
void BaseButton::OnPointerUp(kx::PointerEventData&) { AnimateUnpress(); }

bool BaseButton::IsInteractable() const {
  const kx::Image* own = image.Get();
  return own && own->raycastTarget;
}

void BaseButton::SetIsInteractable(bool interactable) {
  if (kx::Image* own = image.Get()) own->raycastTarget = interactable;
}

void BaseButton::ShowAnimationUtil(const std::function<void()>& preAction, kx::Tween tween, float delay) {
  KillSequences(false);
  SetIsInteractable(false);
  if (preAction) preAction();
  // A handle instead of a raw pointer, because the button may be destroyed before the sequence
  // ends.
  kx::Handle<BaseButton> self(this);
  // With a delay of 0.5 and a tween of 0.3 seconds, input comes back after 0.8 seconds.
  Sequence({Delay(delay), tween, OnFinish([self] {
              if (BaseButton* b = self.Get()) b->SetIsInteractable(true);
            })});
}

void BaseButton::AnimateFadeShow(float delay, float showTime) {
  if (!HasTarget()) {
    // Without a target, an empty wait of the same length stands in for the fade, so input returns
    // at the same time as it would with one.
    ShowAnimationUtil(nullptr, Delay(showTime), delay);
    return;
  }
  kx::Image* t = target.Get();
  kx::Tween fade = kx::TweenEngine::Global().To([t] { return t->color.a; }, [t](float a) { t->color.a = a; },
                                                1.0f, showTime);
  fade.SetEase(kx::Ease::InSine).SetTarget(t);
  // The pre-action hides the target before the delay starts, so it does not show at its old alpha
  // while waiting.
  ShowAnimationUtil([t] { t->SetAlpha(0.0f); }, fade, delay);
}

void BaseButton::AnimateScaleShow(float delay, float showTime) {
  if (!HasTarget()) {
    ShowAnimationUtil(nullptr, Delay(showTime), delay);
    return;
  }
  kx::Transform* t = target->transform();
  kx::Tween grow = kx::TweenEngine::Global().To(
      [t] { return t->LocalScale(); }, [t](kx::Vec3 s) { t->SetLocalScale(s); }, kx::Vec3::One(), showTime);
  // OutBack overshoots full size slightly before settling at 1.
  grow.SetEase(kx::Ease::OutBack).SetTarget(t);
  ShowAnimationUtil([t] { t->SetLocalScale(kx::Vec3::Zero()); }, grow, delay);
}

// ButtonColor

void ButtonColor::Awake() {
  BaseButton::Awake();
  if (image) normalColor = GetColor();
}

void ButtonColor::AnimatePress() {
  if (!image) return;
  KillSequences(false);
  Sequence({Color(pressedColor, kColorPressTime)});
}

void ButtonColor::AnimateUnpress() {
  if (!image) return;
  KillSequences(false);
  Sequence({Color(normalColor, kColorPressTime)});
}

// ButtonImage

void ButtonImage::Awake() {
  BaseButton::Awake();
  if (HasTarget()) target->sprite = normalImage;
}

void ButtonImage::AnimatePress() {
  if (HasTarget()) target->sprite = pressedImage;
}

void ButtonImage::AnimateUnpress() {
  if (HasTarget()) target->sprite = normalImage;
}

// ButtonScale

void ButtonScale::ScaleTargetTo(float s) {
  if (!HasTarget()) return;
  KillSequences(false);
  kx::Transform* t = target->transform();
  // The getter reads the scale the target has now, so a release in the middle of a press grows
  // back to 1 from wherever the shrink towards 0.8 had got to.
  kx::Tween tween =
      kx::TweenEngine::Global().To([t] { return t->LocalScale(); }, [t](kx::Vec3 v) { t->SetLocalScale(v); },
                                   kx::Vec3(s, s, s), kScalePressTime);
  tween.SetTarget(t);
  Sequence({tween});
}

void ButtonScale::AnimatePress() { ScaleTargetTo(kPressedScale); }
void ButtonScale::AnimateUnpress() { ScaleTargetTo(1.0f); }

}  // namespace Nimbra::UI
