/*
 * Chooses between two crosshair images by what the player aims at. Start stores the player, and
 * Update polls it, calling UpdateAim while the player is alive. UpdateAim first rules out the
 * states that hide both images, then lets IsHostile pick one. The subscribed events act on the
 * whole element instead.
 */
#include "game/ui/hud/PlayerCrosshair.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Graphics.h"
#include "game/core/Events.h"
#include "game/player/PlayerBehaviour.h"
#include "game/player/PlayerWeapon.h"

namespace Korvex::UI {

using Nimbra::Bind;
using Nimbra::Events;
using Nimbra::UI::CanvasElement;

namespace {
// Runs every frame, so it calls SetEnabled just when the state differs; an unset image is skipped.
void Enable(const kx::Handle<kx::Image>& image, bool on) {
  if (kx::Image* i = image.Get(); i && i->enabled() != on) i->SetEnabled(on);
}
}  // namespace

void PlayerCrosshair::Subscribe() {
  CanvasElement::Subscribe();
  Events::SceneLoaded += Bind(this, &CanvasElement::Show);
  Events::GamePaused += Bind(this, &CanvasElement::Hide);
  Events::GameResumed += Bind(this, &CanvasElement::Show);
  Events::PlayerDied += Bind(this, &CanvasElement::Hide);
}

void PlayerCrosshair::Unsubscribe() {
  CanvasElement::Unsubscribe();
  Events::SceneLoaded -= Bind(this, &CanvasElement::Show);
  Events::GamePaused -= Bind(this, &CanvasElement::Hide);
  Events::GameResumed -= Bind(this, &CanvasElement::Show);
  Events::PlayerDied -= Bind(this, &CanvasElement::Hide);
}

void PlayerCrosshair::Start() { _player = PlayerBehaviour::GetInstance(); }

void PlayerCrosshair::Update() {
  PlayerBehaviour* p = _player.Get();
  if (p && p->IsAlive()) UpdateAim();
}

// Climbs from the hit transform to the root, so a hit on a child object counts for its owner. The
// names must match exactly what TypeName returns. Null, when nothing is hit, gives false.
bool PlayerCrosshair::IsHostile(const kx::Transform* t) {
  // The soldiers and zombies sit above the HUD in the build, so they are known by their type names.
  for (; t; t = t->Parent())
    for (const auto& c : t->gameObject()->Components()) {
      std::string_view name = c->TypeName();
      if (name == "EnemyBehaviour" || name == "ZombieBehaviour") return true;
    }
  return false;
}

void PlayerCrosshair::UpdateAim() {
  PlayerBehaviour* p = _player.Get();
  if (!p) return;
  PlayerWeapon* gun = p->CurrentWeaponBehaviour();
  // Aiming alone does not hide the crosshair; it takes a gun whose ScopeSettings.IsFPS is set.
  bool hidden = (!showCrosshairWhileRunning && p->IsRunning()) || p->IsUnarmedMode() ||
                p->IsThrowingGrenade() || p->IsDrivingVehicle() ||
                (p->IsAiming() && gun && gun->ScopeSettings.IsFPS);
  if (hidden) {
    Enable(peacefulCrosshair, false);
    Enable(enemyCrosshair, false);
    return;
  }
  bool enemy = IsHostile(p->FireHitObject());
  Enable(enemyCrosshair, enemy);
  Enable(peacefulCrosshair, !enemy);
}

}  // namespace Korvex::UI
