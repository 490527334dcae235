#pragma once
// On the player: fires by itself while the crosshair rests on a living soldier. The player's own
// fire rules decide whether a shot leaves.
#include <functional>
#include <string_view>

#include "engine/scene/Component.h"

namespace kx {
class GameObject;
}

namespace Korvex {

class PlayerAutoshoot : public kx::Component {
 public:
  std::string_view TypeName() const override { return "PlayerAutoshoot"; }

  bool isEnabled = true;
  bool useSavedData = true;  // take isEnabled from the stored "AutoShot" setting on creation

  // Whether the root of a hit hierarchy is a soldier not in its death state. The soldiers' module
  // installs it, since it builds on the player.
  static inline std::function<bool(kx::GameObject* root)> isLivingEnemy;

  void Awake() override;
  void Update() override;
};

}  // namespace Korvex
