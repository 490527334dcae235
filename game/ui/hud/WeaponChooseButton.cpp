/*
 * Reports pointer enter and exit with the button's id and swaps the background to match. The touch
 * variant also times the hold in Update and sends either one drop or one swap request, with isUsed
 * shared by both paths.
 */
#include "game/ui/hud/WeaponChooseButton.h"

#include "engine/core/Time.h"

namespace Korvex::UI {

void WeaponChooseButton::Awake() { buttonImage = GetComponent<kx::Image>(); }

void WeaponChooseButton::SetBackground(const kx::SpritePtr& sprite) {
  if (kx::Image* img = buttonImage.Get()) img->sprite = sprite;
}

void WeaponChooseButton::SetWeaponIcon(const kx::SpritePtr& icon) {
  kx::Image* img = imageWeapon.Get();
  if (!img) return;
  img->sprite = icon;
  // An empty slot makes the image fully transparent.
  img->SetAlpha(icon ? 1.0f : 0.0f);
}

void WeaponChooseButton::SetInfo(std::string_view text) {
  if (kx::Text* t = textInfo.Get()) t->SetText(text);
}

void WeaponChooseButton::OnPointerEnter(kx::PointerEventData&) {
  SetBackground(spriteButtonSelected);
  onSelected.Invoke(buttonID);
}

void WeaponChooseButton::OnPointerExit(kx::PointerEventData&) {
  SetBackground(spriteButton);
  onDeselected.Invoke(buttonID);
}

// Touch

void WeaponChooseButtonMobile::OnEnable() {
  // The panel can close under a finger without a pointer exit, so each enabling starts from a
  // clean state.
  WeaponChooseButton::OnEnable();
  pressedTime = 0.0f;
  isPressed = false;
  isUsed = false;
  SetBackground(spriteButton);
}

void WeaponChooseButtonMobile::OnPointerEnter(kx::PointerEventData& e) {
  WeaponChooseButton::OnPointerEnter(e);
  isPressed = true;
}

void WeaponChooseButtonMobile::OnPointerExit(kx::PointerEventData& e) {
  WeaponChooseButton::OnPointerExit(e);
  isPressed = false;
  // Only an unbroken hold counts: 0.6 s, a slip off the button and another 0.6 s do not drop.
  pressedTime = 0.0f;
}

void WeaponChooseButtonMobile::Update() {
  if (!isPressed || isUsed) return;
  pressedTime += kx::Time::DeltaTime();
  if (pressedTime >= timeToDrop) {
    requestWeaponDrop.Invoke();
    isUsed = true;
  }
}

void WeaponChooseButtonMobile::OnPointerClick(kx::PointerEventData&) {
  // The click that ends a long hold must not add a swap to the drop.
  if (isUsed) return;
  isUsed = true;
  requestWeaponSwap.Invoke();
}

}  // namespace Korvex::UI
