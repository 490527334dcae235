#pragma once
// The player's health bar: its fill follows the hit points.
#include "engine/core/Handle.h"
#include "game/core/ui/CanvasElement.h"

namespace kx {
class Image;
}

namespace Korvex::UI {

class PlayerHP : public Nimbra::UI::CanvasElement {
 public:
  std::string_view TypeName() const override { return "PlayerHP"; }

  kx::Handle<kx::Image> healthBar;  // filled, 0 to 1

  void Subscribe() override;
  void Unsubscribe() override;
  void OnPlayerChangedHP();
};

}  // namespace Korvex::UI
