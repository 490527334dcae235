#pragma once
// A button of the weapon-choice panel: one slot's icon and ammunition, lit while the pointer is on
// it. The touch variant turns a tap into a swap and a one-second hold into a drop, once per press.
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UIEvent.h"
#include "game/core/Base.h"

namespace Korvex::UI {

class WeaponChooseButton : public Nimbra::Core::Base,
                           public kx::IPointerEnterHandler,
                           public kx::IPointerExitHandler {
 public:
  std::string_view TypeName() const override { return "WeaponChooseButton"; }

  int buttonID = -1;
  kx::SpritePtr spriteButton;
  kx::SpritePtr spriteButtonSelected;
  kx::Handle<kx::Image> imageWeapon;
  kx::Handle<kx::Text> textInfo;
  kx::UIEvent<int> onSelected;
  kx::UIEvent<int> onDeselected;

  void Awake() override;
  void SetWeaponIcon(const kx::SpritePtr& icon);
  void SetInfo(std::string_view text);
  void OnPointerEnter(kx::PointerEventData& e) override;
  void OnPointerExit(kx::PointerEventData& e) override;

 protected:
  void SetBackground(const kx::SpritePtr& sprite);
  kx::Handle<kx::Image> buttonImage;
};

class WeaponChooseButtonMobile : public WeaponChooseButton, public kx::IPointerClickHandler {
 public:
  std::string_view TypeName() const override { return "WeaponChooseButtonMobile"; }

  static constexpr float timeToDrop = 1.0f;

  float pressedTime = 0.0f;
  bool isPressed = false;
  bool isUsed = false;
  kx::UIEvent<> requestWeaponSwap;
  kx::UIEvent<> requestWeaponDrop;

  void OnEnable() override;
  void Update() override;
  void OnPointerEnter(kx::PointerEventData& e) override;
  void OnPointerExit(kx::PointerEventData& e) override;
  void OnPointerClick(kx::PointerEventData& e) override;
};

}  // namespace Korvex::UI
