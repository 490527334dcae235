/*
 * Flashes one notice for headshots on soldiers and zombies alike: both events lead to OnHeadshot,
 * which replays a fade on info. OnStartShowing sets the fade to 0, so the notice stays unseen
 * until the first hit.
 */
#include "game/ui/hud/EnemyHeadshot.h"

#include "game/core/Events.h"

namespace Korvex::UI {

using Nimbra::Bind;
using Nimbra::Events;
using Nimbra::UI::CanvasElement;

void EnemyHeadshot::Subscribe() {
  CanvasElement::Subscribe();
  Events::SceneLoaded += Bind(this, &CanvasElement::Show);
  Events::EnemyHeadshot += Bind(this, &EnemyHeadshot::OnHeadshot);
  Events::ZombieHeadshot += Bind(this, &EnemyHeadshot::OnHeadshot);
}

void EnemyHeadshot::Unsubscribe() {
  CanvasElement::Unsubscribe();
  Events::SceneLoaded -= Bind(this, &CanvasElement::Show);
  Events::EnemyHeadshot -= Bind(this, &EnemyHeadshot::OnHeadshot);
  Events::ZombieHeadshot -= Bind(this, &EnemyHeadshot::OnHeadshot);
}

void EnemyHeadshot::OnStartShowing() {
  if (Nimbra::Core::Base* i = info.Get()) i->SetFade(0.0f);
}

void EnemyHeadshot::OnHeadshot() {
  Nimbra::Core::Base* i = info.Get();
  if (!i) return;
  // The old sequence must go first, or it would go on fading the notice against the new one. Rise,
  // hold and fall add up to 0.3 + 1.5 + 0.3 = 2.1.
  i->KillSequences(false);
  i->SetFade(0.0f);
  i->Sequence({i->Fade(1.0f, FadeTime).SetEase(kx::Ease::InSine), i->Delay(HoldTime),
               i->Fade(0.0f, FadeTime).SetEase(kx::Ease::InSine)});
}

}  // namespace Korvex::UI
