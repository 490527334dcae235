/*
 * Fills one button per weapon slot when the panel opens and tracks which button is selected.
 * Buttons report selection through their own events, and the panel turns the stored id into a
 * global swap or drop request. The desktop variant sends its request as it starts to hide, the
 * touch variant when a button asks for it. Listener ids are kept from Subscribe to Unsubscribe, so
 * the two must run in pairs.
 */
#include "game/ui/hud/WeaponChoose.h"

#include <string>

#include "engine/scene/GameObject.h"
#include "game/core/Events.h"
#include "game/player/PlayerBehaviour.h"
#include "game/player/PlayerWeapon.h"
#include "game/ui/hud/WeaponChooseButton.h"

namespace Korvex::UI {

using Nimbra::Bind;
using Nimbra::Events;
using Nimbra::UI::CanvasElement;

void WeaponChoose::Subscribe() {
  CanvasElement::Subscribe();
  joined_.clear();
  for (const auto& h : buttons) {
    WeaponChooseButton* b = h.Get();
    if (!b) continue;
    Joined j{h};
    // The listeners are lambdas, so the returned ids are what Unsubscribe uses to take them off
    // again.
    j.selected = b->onSelected.AddListener([this](int id) { OnButtonSelected(id); });
    j.deselected = b->onDeselected.AddListener([this](int id) { OnButtonDeselected(id); });
    joined_.push_back(j);
  }
}

void WeaponChoose::Unsubscribe() {
  CanvasElement::Unsubscribe();
  // Walks the recorded buttons, not the public list, which content may have changed since; a
  // button that is gone is skipped.
  for (const Joined& j : joined_)
    if (WeaponChooseButton* b = j.button.Get()) {
      b->onSelected.RemoveListener(j.selected);
      b->onDeselected.RemoveListener(j.deselected);
    }
  joined_.clear();
}

void WeaponChoose::OnStartShowing() {
  // A choice from the last opening must not carry over; -1 means that no gun is chosen.
  selectedButtonId = -1;
  UpdateButtonsInfo();
}

void WeaponChoose::OnButtonSelected(int buttonID) { selectedButtonId = buttonID; }
void WeaponChoose::OnButtonDeselected(int) { selectedButtonId = -1; }

// Button i takes gun i. With no player, no such slot or an empty slot, the button gets empty text,
// no icon and id -1, so selecting it is the same as selecting nothing.
void WeaponChoose::UpdateButtonsInfo() {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  for (size_t i = 0; i < buttons.size(); ++i) {
    WeaponChooseButton* b = buttons[i].Get();
    if (!b) continue;
    PlayerWeapon* gun = nullptr;
    if (p && i < p->weaponSettings.AllWeapons.size()) gun = p->weaponSettings.AllWeapons[i].Get();
    std::string text;
    kx::SpritePtr icon;
    int id = -1;
    if (gun) {
      // Magazine and reserve are added: 30 loaded and 90 spare show as 120.
      text = std::to_string(gun->BulletsInMag + gun->BulletsAmount);
      if (weaponIcons) icon = weaponIcons->GetIconByGameObjectTag(gun->gameObject()->Tag());
      id = static_cast<int>(i);
    }
    b->SetInfo(text);
    b->SetWeaponIcon(icon);
    b->buttonID = id;
  }
}

// Desktop

void WeaponChooseDesktop::Subscribe() {
  WeaponChoose::Subscribe();
  Events::WeaponChooseStartRequest += Bind(this, &CanvasElement::Show);
  Events::WeaponChooseFinishRequest += Bind(this, &CanvasElement::Hide);
}

void WeaponChooseDesktop::Unsubscribe() {
  WeaponChoose::Unsubscribe();
  Events::WeaponChooseStartRequest -= Bind(this, &CanvasElement::Show);
  Events::WeaponChooseFinishRequest -= Bind(this, &CanvasElement::Hide);
}

// Closing the panel is the confirmation. The id goes out even when it is -1, so listeners must
// accept that value.
void WeaponChooseDesktop::OnStartHiding() { Events::SwapWeaponRequested.Call(selectedButtonId); }

// Touch

void WeaponChooseMobile::Subscribe() {
  WeaponChoose::Subscribe();
  Events::WeaponChooseStartRequest += Bind(this, &WeaponChooseMobile::TryShow);
  requests_.clear();
  for (const auto& h : buttons) {
    // Plain buttons have no swap or drop events, so only the touch kind is joined here; the base
    // class has already joined the selection events of both kinds.
    auto* b = dynamic_cast<WeaponChooseButtonMobile*>(h.Get());
    if (!b) continue;
    Joined j{h};
    j.swap = b->requestWeaponSwap.AddListener([this] { OnRequestSwap(); });
    j.drop = b->requestWeaponDrop.AddListener([this] { OnRequestDrop(); });
    requests_.push_back(j);
  }
}

void WeaponChooseMobile::Unsubscribe() {
  WeaponChoose::Unsubscribe();
  Events::WeaponChooseStartRequest -= Bind(this, &WeaponChooseMobile::TryShow);
  for (const Joined& j : requests_)
    if (auto* b = dynamic_cast<WeaponChooseButtonMobile*>(j.button.Get())) {
      b->requestWeaponSwap.RemoveListener(j.swap);
      b->requestWeaponDrop.RemoveListener(j.drop);
    }
  requests_.clear();
}

// The same request opens and closes the touch panel, depending on whether its object is on.
void WeaponChooseMobile::TryShow() {
  if (gameObject()->activeSelf())
    Hide();
  else
    Show();
}

// The button's event carries no id; the slot is the one its pointer-enter stored earlier through
// OnButtonSelected.
void WeaponChooseMobile::OnRequestSwap() {
  Events::SwapWeaponRequested.Call(selectedButtonId);
  Hide();
}

void WeaponChooseMobile::OnRequestDrop() {
  Events::DropWeaponRequested.Call(selectedButtonId);
  Hide();
}

}  // namespace Korvex::UI
