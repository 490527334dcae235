#pragma once
// On the player: the level starts with the gun chosen in the menu, when the player carries one of
// that kind.
#include <string_view>

#include "engine/scene/Component.h"

namespace Korvex {

class PlayerMenuWeapon : public kx::Component {
 public:
  std::string_view TypeName() const override { return "PlayerMenuWeapon"; }

  void Start() override;
};

}  // namespace Korvex
