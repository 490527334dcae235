#pragma once
// A short line of key hints at the start of a level: shown when the level has loaded, it fades
// out after a few seconds and stays away.
#include "engine/core/Handle.h"
#include "game/core/ui/CanvasElement.h"

namespace Korvex::UI {

class StartHint : public Nimbra::UI::CanvasElement {
 public:
  std::string_view TypeName() const override { return "StartHint"; }

  kx::Handle<Nimbra::Core::Base> info;  // the hint, on an image or a text
  float visibleTime = 6.0f;             // seconds at full strength
  float fadeTime = 1.0f;

  void Subscribe() override;
  void Unsubscribe() override;
  void OnStartShowing() override;
  void OnValidate() override;
};

}  // namespace Korvex::UI
