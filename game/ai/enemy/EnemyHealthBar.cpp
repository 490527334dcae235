/*
 * Ties a soldier's hit points to a fill image and turns the bar toward the player each frame.
 * Start finds both parties and registers listeners, which OnDestroy must take back because they
 * capture this object.
 */
#include "game/ai/enemy/EnemyHealthBar.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Graphics.h"
#include "game/ai/enemy/EnemyBehaviour.h"
#include "game/core/CustomExtensions.h"
#include "game/player/PlayerBehaviour.h"

namespace Korvex {

void EnemyHealthBar::Start() {
  if (PlayerBehaviour* p = PlayerBehaviour::GetInstance()) player = p->gameObject();
  enemy = GetComponent<EnemyBehaviour>();
  if (EnemyBehaviour* e = enemy.Get()) {
    hpListener_ = e->AddHpChanged([this] { OnHpChanged(); });
    diedListener_ = e->AddDied([this] { OnDied(); });
  }
  // Draws the starting value, as no change notice has arrived yet.
  UpdateHP();
}

void EnemyHealthBar::OnDestroy() {
  if (EnemyBehaviour* e = enemy.Get()) {
    e->RemoveHpChanged(hpListener_);
    e->RemoveDied(diedListener_);
  }
}

void EnemyHealthBar::Update() {
  kx::GameObject* h = holder.Get();
  kx::GameObject* p = player.Get();
  if (!h || !p) return;
  h->transform()->LookAt(p->transform()->Position());
  // Keeps only the turn about Y, so the bar stays upright when the player is higher or lower.
  CustomExtensions::AnulateRotationExceptY(h->transform());
}

void EnemyHealthBar::UpdateHP() {
  kx::Image* fill = fillImage.Get();
  EnemyBehaviour* e = enemy.Get();
  // Full is 100 hit points, so 75 gives a fill of 0.75.
  if (fill && e) fill->SetFillAmount(e->hp / 100.0f);
}

void EnemyHealthBar::OnDied() {
  if (kx::GameObject* h = holder.Get()) h->SetActive(false);
}

}  // namespace Korvex
