/*
 * Writes the player's hit points into a text once in Start and again on each PlayerChangedHP. The
 * subscribed_ flag lets OnDestroy skip the removal when Start has not run.
 */
#include "game/ui/hud/HitPointsText.h"

#include <cmath>

#include "engine/ui/Graphics.h"
#include "game/core/Events.h"
#include "game/player/PlayerBehaviour.h"

namespace Korvex::UI {

using Nimbra::Events;

void HitPointsText::Start() {
  if (!text) text = GetComponent<kx::Text>();
  Events::PlayerChangedHP.Subscribe(this, &HitPointsText::Refresh);
  subscribed_ = true;
  Refresh();
}

void HitPointsText::OnDestroy() {
  if (subscribed_) Events::PlayerChangedHP.Unsubscribe(this, &HitPointsText::Refresh);
  subscribed_ = false;
}

void HitPointsText::Refresh() {
  kx::Text* t = text.Get();
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  if (!t || !p) return;
  // Rounding up keeps a sliver of life from reading as zero: 0.2 left shows as 1.
  t->text = prefix + std::to_string(static_cast<int>(std::ceil(p->GetCurrentHP())));
}

}  // namespace Korvex::UI
