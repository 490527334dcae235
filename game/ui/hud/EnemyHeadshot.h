#pragma once
// The headshot notice: fades in, stays a moment and fades out; a new headshot restarts it.
#include "engine/core/Handle.h"
#include "game/core/ui/CanvasElement.h"

namespace Korvex::UI {

class EnemyHeadshot : public Nimbra::UI::CanvasElement {
 public:
  std::string_view TypeName() const override { return "EnemyHeadshot"; }

  static constexpr float FadeTime = 0.3f;
  static constexpr float HoldTime = 1.5f;

  kx::Handle<Nimbra::Core::Base> info;  // the notice, on an image or a text

  void Subscribe() override;
  void Unsubscribe() override;
  void OnStartShowing() override;
  void OnHeadshot();
};

}  // namespace Korvex::UI
