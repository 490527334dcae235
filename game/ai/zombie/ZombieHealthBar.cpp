/*
 * Shows a zombie's hit points on a bar that turns toward the player. It listens to the zombie's
 * notices from Start to OnDestroy, and hides the holder at death.
 */
#include "game/ai/zombie/ZombieHealthBar.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Graphics.h"
#include "game/ai/zombie/ZombieBehaviour.h"
#include "game/core/CustomExtensions.h"
#include "game/player/PlayerBehaviour.h"

namespace Korvex {

void ZombieHealthBar::Start() {
  if (PlayerBehaviour* p = PlayerBehaviour::GetInstance()) player = p->gameObject();
  zombie = GetComponent<ZombieBehaviour>();
  if (ZombieBehaviour* z = zombie.Get()) {
    hpListener_ = z->AddHpChanged([this] { OnHpChanged(); });
    diedListener_ = z->AddDied([this] { OnDied(); });
  }
  // Draws the starting value, since no change has been announced yet.
  UpdateHP();
}

void ZombieHealthBar::OnDestroy() {
  // The zombie may be gone first; its listener lists went with it.
  if (ZombieBehaviour* z = zombie.Get()) {
    z->RemoveHpChanged(hpListener_);
    z->RemoveDied(diedListener_);
  }
}

void ZombieHealthBar::Update() {
  kx::GameObject* h = holder.Get();
  kx::GameObject* p = player.Get();
  if (!h || !p) return;
  h->transform()->LookAt(p->transform()->Position());
  // Works on the rotation LookAt has just written, so it must follow it.
  CustomExtensions::AnulateRotationExceptY(h->transform());
}

void ZombieHealthBar::UpdateHP() {
  kx::Image* fill = fillImage.Get();
  ZombieBehaviour* z = zombie.Get();
  // A full bar is 100 hit points, whatever hp the zombie started with: 45 gives 0.45.
  if (fill && z) fill->SetFillAmount(z->hp / 100.0f);
}

void ZombieHealthBar::OnDied() {
  if (kx::GameObject* h = holder.Get()) h->SetActive(false);
}

}  // namespace Korvex
