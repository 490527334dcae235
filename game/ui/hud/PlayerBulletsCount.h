#pragma once
// The rounds counter, "{reserve}/{magazine}": shown while the player holds a gun on foot.
#include <string>

#include "engine/core/Handle.h"
#include "game/core/ui/CanvasElement.h"

namespace kx {
class Text;
}

namespace Korvex {
class PlayerWeapon;
}

namespace Korvex::UI {

class PlayerBulletsCount : public Nimbra::UI::CanvasElement {
 public:
  std::string_view TypeName() const override { return "PlayerBulletsCount"; }

  kx::Handle<kx::Text> bulletsCountText;

  static std::string CountText(int reserve, int magazine);

  void Subscribe() override;
  void Unsubscribe() override;
  void OnStartShowing() override;
  void TryShow();
  void PlayerDropWeapon(PlayerWeapon* weapon);
  void UpdateWeaponCountText();
};

}  // namespace Korvex::UI
