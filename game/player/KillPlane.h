#pragma once
// The floor of the world: a player who falls below its height dies, and the level's finish runs.
#include "engine/core/Handle.h"
#include "game/core/Base.h"

namespace kx::content {
class Registry;
}

namespace Korvex {

class PlayerBehaviour;

class KillPlane : public Nimbra::Core::Base {
 public:
  std::string_view TypeName() const override { return "KillPlane"; }

  void Update() override;

  float height = -50.0f;  // world y

 private:
  kx::Handle<PlayerBehaviour> player_;
  int searchIn_ = 0;  // frames until the next look for a player
};

}  // namespace Korvex
