#pragma once
// A plain readout of the player's hit points ("HP 100") on a text, refreshed when they change.
#include <string>

#include "engine/core/Handle.h"
#include "game/core/Base.h"

namespace kx {
class Text;
}

namespace Korvex::UI {

class HitPointsText : public Nimbra::Core::Base {
 public:
  std::string_view TypeName() const override { return "HitPointsText"; }

  kx::Handle<kx::Text> text;
  std::string prefix = "HP ";

  void Start() override;
  void OnDestroy() override;
  void Refresh();

 private:
  bool subscribed_ = false;
};

}  // namespace Korvex::UI
