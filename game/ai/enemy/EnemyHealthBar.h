#pragma once
// The bar over a soldier's head (see ActorHealthBar).
#include <string_view>

#include "game/actors/ActorHealthBar.h"
#include "game/ai/enemy/EnemyBehaviour.h"

namespace Korvex {

class EnemyHealthBar final : public ActorHealthBar<EnemyBehaviour> {
 public:
  std::string_view TypeName() const override { return "EnemyHealthBar"; }
};

}  // namespace Korvex
