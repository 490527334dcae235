#pragma once
// Puts the whole touch interface away while a game controller is being played, and brings it back
// at the next touch (or mouse press). It switches the group that holds the panels, so each panel
// keeps its own shown or hidden state underneath and comes back as it was.
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Korvex::UI {

class TouchControlsVisibility : public kx::Component {
 public:
  std::string_view TypeName() const override { return "TouchControlsVisibility"; }

  kx::Handle<kx::GameObject> controls;  // the group of panels; must not hold this component

  bool ControlsHidden() const { return hidden_; }

  void Update() override;

 private:
  bool hidden_ = false;
};

}  // namespace Korvex::UI
