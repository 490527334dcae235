#pragma once
// The bar over a zombie's head (see ActorHealthBar).
#include <string_view>

#include "game/actors/ActorHealthBar.h"
#include "game/ai/zombie/ZombieBehaviour.h"

namespace Korvex {

class ZombieHealthBar final : public ActorHealthBar<ZombieBehaviour> {
 public:
  std::string_view TypeName() const override { return "ZombieHealthBar"; }
};

}  // namespace Korvex
