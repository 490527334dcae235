#pragma once
// Marks a zombie for design-time drawing of its sight; it does nothing while the game runs.
#include "game/core/Base.h"

namespace Korvex {

class ZombieBehaviourDebug : public Nimbra::Core::Base {
 public:
  std::string_view TypeName() const override { return "ZombieBehaviourDebug"; }
};

}  // namespace Korvex
