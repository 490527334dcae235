/*
 * Drives the health bar's fill from the player's hit points. OnPlayerChangedHP reads the player
 * afresh on each change, while the scene, pause and death events show or hide the whole element
 * without touching the fill.
 */
#include "game/ui/hud/PlayerHP.h"

#include "engine/ui/Graphics.h"
#include "game/core/Events.h"
#include "game/player/PlayerBehaviour.h"

namespace Korvex::UI {

using Nimbra::Bind;
using Nimbra::Events;
using Nimbra::UI::CanvasElement;

void PlayerHP::Subscribe() {
  CanvasElement::Subscribe();
  Events::SceneLoaded += Bind(this, &CanvasElement::Show);
  Events::GamePaused += Bind(this, &CanvasElement::Hide);
  Events::GameResumed += Bind(this, &CanvasElement::Show);
  Events::PlayerDied += Bind(this, &CanvasElement::Hide);
  Events::PlayerChangedHP += Bind(this, &PlayerHP::OnPlayerChangedHP);
}

void PlayerHP::Unsubscribe() {
  CanvasElement::Unsubscribe();
  Events::SceneLoaded -= Bind(this, &CanvasElement::Show);
  Events::GamePaused -= Bind(this, &CanvasElement::Hide);
  Events::GameResumed -= Bind(this, &CanvasElement::Show);
  Events::PlayerDied -= Bind(this, &CanvasElement::Hide);
  Events::PlayerChangedHP -= Bind(this, &PlayerHP::OnPlayerChangedHP);
}

void PlayerHP::OnPlayerChangedHP() {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  kx::Image* bar = healthBar.Get();
  if (!p || !bar) return;
  // The fill is a share of the maximum, so 75 points of 100 give 0.75, and a change of the maximum
  // alters the bar at the next event.
  bar->SetFillAmount(p->hp / p->GetMaxHP());
}

}  // namespace Korvex::UI
