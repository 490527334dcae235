#pragma once
// The weapon-choice panel: one button per slot with the gun's icon and all its rounds. The desktop
// panel is open while the choose key is held and asks to swap to the gun under the pointer when it
// closes; the touch panel toggles, and its buttons ask to swap on a tap or to drop on a long hold.
#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/ui/UIEvent.h"
#include "game/core/ui/CanvasElement.h"
#include "game/ui/hud/WeaponIcons.h"

namespace Korvex::UI {

class WeaponChooseButton;

class WeaponChoose : public Nimbra::UI::CanvasElement {
 public:
  std::string_view TypeName() const override { return "WeaponChoose"; }

  std::vector<kx::Handle<WeaponChooseButton>> buttons;  // button i stands for slot i
  std::shared_ptr<WeaponIcons> weaponIcons;
  int selectedButtonId = -1;

  void Subscribe() override;
  void Unsubscribe() override;
  void OnStartShowing() override;

  virtual void UpdateButtonsInfo();
  void OnButtonSelected(int buttonID);
  void OnButtonDeselected(int weaponID);

 private:
  struct Joined {
    kx::Handle<WeaponChooseButton> button;
    kx::ListenerId selected = 0;
    kx::ListenerId deselected = 0;
  };
  std::vector<Joined> joined_;
};

class WeaponChooseDesktop : public WeaponChoose {
 public:
  std::string_view TypeName() const override { return "WeaponChooseDesktop"; }

  void Subscribe() override;
  void Unsubscribe() override;
  void OnStartHiding() override;
};

class WeaponChooseMobile : public WeaponChoose {
 public:
  std::string_view TypeName() const override { return "WeaponChooseMobile"; }

  void Subscribe() override;
  void Unsubscribe() override;

  virtual void TryShow();
  virtual void OnRequestSwap();
  virtual void OnRequestDrop();

 private:
  struct Joined {
    kx::Handle<WeaponChooseButton> button;
    kx::ListenerId swap = 0;
    kx::ListenerId drop = 0;
  };
  std::vector<Joined> requests_;
};

}  // namespace Korvex::UI
