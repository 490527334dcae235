/*
 * Keeps the rounds counter in step with the weapon in the player's hand. Events drive it: some
 * hide or show the element outright, others go through TryShow, which looks at the player's state
 * first, and firing or reloading rewrites the text. The numbers are read from the gun at that
 * moment and not stored here.
 */
#include "game/ui/hud/PlayerBulletsCount.h"

#include "engine/ui/Graphics.h"
#include "game/core/Events.h"
#include "game/player/PlayerBehaviour.h"
#include "game/player/PlayerWeapon.h"

namespace Korvex::UI {

using Nimbra::Bind;
using Nimbra::Events;
using Nimbra::UI::CanvasElement;

// The reserve comes first: 90 spare rounds and 30 in the magazine give "90/30".
std::string PlayerBulletsCount::CountText(int reserve, int magazine) {
  return std::to_string(reserve) + "/" + std::to_string(magazine);
}

void PlayerBulletsCount::Subscribe() {
  CanvasElement::Subscribe();
  Events::GamePaused += Bind(this, &CanvasElement::Hide);
  Events::PlayerDied += Bind(this, &CanvasElement::Hide);
  Events::PlayerGetInVehicle += Bind(this, &CanvasElement::Hide);
  Events::PlayerHideWeapon += Bind(this, &CanvasElement::Hide);
  Events::PlayerShowWeapon += Bind(this, &CanvasElement::Show);
  Events::PlayerDropWeapon += Bind(this, &PlayerBulletsCount::PlayerDropWeapon);
  Events::PlayerGetOutVehicle += Bind(this, &PlayerBulletsCount::TryShow);
  Events::GameResumed += Bind(this, &PlayerBulletsCount::TryShow);
  Events::PlayerReloaded += Bind(this, &PlayerBulletsCount::UpdateWeaponCountText);
  Events::PlayerFire += Bind(this, &PlayerBulletsCount::UpdateWeaponCountText);
}

// Mirrors Subscribe entry for entry; a handler added there needs its removal here with the same
// method.
void PlayerBulletsCount::Unsubscribe() {
  CanvasElement::Unsubscribe();
  Events::GamePaused -= Bind(this, &CanvasElement::Hide);
  Events::PlayerDied -= Bind(this, &CanvasElement::Hide);
  Events::PlayerGetInVehicle -= Bind(this, &CanvasElement::Hide);
  Events::PlayerHideWeapon -= Bind(this, &CanvasElement::Hide);
  Events::PlayerShowWeapon -= Bind(this, &CanvasElement::Show);
  Events::PlayerDropWeapon -= Bind(this, &PlayerBulletsCount::PlayerDropWeapon);
  Events::PlayerGetOutVehicle -= Bind(this, &PlayerBulletsCount::TryShow);
  Events::GameResumed -= Bind(this, &PlayerBulletsCount::TryShow);
  Events::PlayerReloaded -= Bind(this, &PlayerBulletsCount::UpdateWeaponCountText);
  Events::PlayerFire -= Bind(this, &PlayerBulletsCount::UpdateWeaponCountText);
}

// The gun may have changed while the counter was hidden, so the text is rewritten as showing
// starts.
void PlayerBulletsCount::OnStartShowing() { UpdateWeaponCountText(); }

// Leaving a vehicle or resuming the game does not mean a gun is in hand, so the player is asked
// before the counter returns.
void PlayerBulletsCount::TryShow() {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  if (!p || p->IsDrivingVehicle() || !p->CurrentWeaponBehaviour())
    Hide();
  else
    Show();
}

void PlayerBulletsCount::PlayerDropWeapon(PlayerWeapon* weapon) {
  // A gun dropped from another slot leaves the one in the hand, and its count stays up.
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  PlayerWeapon* inHand = p ? p->CurrentWeaponBehaviour() : nullptr;
  // Comparing with the dropped weapon covers a drop reported while that gun still counts as the
  // current one. An inactive counter goes on to Hide.
  if (inHand && inHand != weapon && gameObject()->activeSelf()) return;
  Hide();
}

void PlayerBulletsCount::UpdateWeaponCountText() {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  PlayerWeapon* gun = p ? p->CurrentWeaponBehaviour() : nullptr;
  kx::Text* t = bulletsCountText.Get();
  if (!gun || !t) return;
  t->text = CountText(gun->BulletsAmount, gun->BulletsInMag);
}

}  // namespace Korvex::UI
