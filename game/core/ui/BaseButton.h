#pragma once
// Buttons with a press animation and two show animations, for screens and panels. The button's own
// image is its hit area; `target` is the visual part the animations act on.
#include <functional>
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UIEvent.h"
#include "game/core/Base.h"

namespace Nimbra::UI {

class BaseButton : public Core::Base,
                   public kx::IPointerClickHandler,
                   public kx::IPointerDownHandler,
                   public kx::IPointerUpHandler {
 public:
  std::string_view TypeName() const override { return "BaseButton"; }

  kx::Handle<kx::Image> target;  // never takes pointer input
  kx::UIEvent<> onClick;
  kx::Handle<kx::Image> image;  // looked up on creation

  void Awake() override;
  void OnPointerClick(kx::PointerEventData& e) override;
  void OnPointerDown(kx::PointerEventData& e) override;
  void OnPointerUp(kx::PointerEventData& e) override;

  // Input is off from the start of a show animation until its sequence ends.
  virtual void AnimateFadeShow(float delay, float showTime);
  virtual void AnimateScaleShow(float delay, float showTime);
  virtual void AnimatePress() = 0;
  virtual void AnimateUnpress() = 0;

  bool IsInteractable() const;
  void SetIsInteractable(bool interactable);
  void ShowAnimationUtil(const std::function<void()>& preAction, kx::Tween tween, float delay);

 protected:
  // Logs once per button when `target` is missing; true when it is there.
  bool HasTarget() const;

 private:
  mutable bool reportedNoTarget_ = false;
};

class ButtonColor : public BaseButton {
 public:
  std::string_view TypeName() const override { return "ButtonColor"; }

  kx::Color pressedColor{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1.0f};
  kx::Color normalColor = kx::Color::White();  // captured on creation

  void Awake() override;
  void AnimatePress() override;
  void AnimateUnpress() override;
};

class ButtonImage : public BaseButton {
 public:
  std::string_view TypeName() const override { return "ButtonImage"; }

  kx::SpritePtr normalImage;
  kx::SpritePtr pressedImage;

  void Awake() override;
  void AnimatePress() override;
  void AnimateUnpress() override;
};

class ButtonScale : public BaseButton {
 public:
  std::string_view TypeName() const override { return "ButtonScale"; }

  void AnimatePress() override;
  void AnimateUnpress() override;

 private:
  void ScaleTargetTo(float s);
};

}  // namespace Nimbra::UI
