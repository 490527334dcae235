/*
 * Shows the hint when a scene loads, or hides it at once if the player dies; otherwise a timed
 * sequence hides it.
 */
#include "game/ui/hud/StartHint.h"

#include <algorithm>

#include "game/core/Events.h"

namespace Korvex::UI {

using Nimbra::Bind;
using Nimbra::Events;
using Nimbra::UI::CanvasElement;

void StartHint::Subscribe() {
  CanvasElement::Subscribe();
  Events::SceneLoaded += Bind(this, &CanvasElement::Show);
  Events::PlayerDied += Bind(this, &CanvasElement::Hide);
}

void StartHint::Unsubscribe() {
  CanvasElement::Unsubscribe();
  Events::SceneLoaded -= Bind(this, &CanvasElement::Show);
  Events::PlayerDied -= Bind(this, &CanvasElement::Hide);
}

void StartHint::OnValidate() {
  CanvasElement::OnValidate();
  visibleTime = std::max(visibleTime, 0.0f);
  fadeTime = std::max(fadeTime, 0.0f);
}

void StartHint::OnStartShowing() {
  Nimbra::Core::Base* i = info.Get();
  if (!i) return;
  // A sequence left from an earlier showing could otherwise fade or hide the new one.
  i->KillSequences(false);
  i->SetFade(1.0f);
  // By default: 6 s at full strength, 1 s of fading, then Hide.
  i->Sequence({i->Delay(visibleTime), i->Fade(0.0f, fadeTime), i->OnFinish([this] { Hide(); })});
}

}  // namespace Korvex::UI
