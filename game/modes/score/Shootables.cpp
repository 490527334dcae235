/*
 * Turns damage or contact into a spawned copy, the object's removal and, for some targets, a
 * point. Shots reach Damage through DamageTarget, while the trigger types act on their first entry
 * and ignore later ones by their done_ flag.
 */
#include "game/modes/score/Shootables.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/modes/score/ScoreManagers.h"
#include "game/modes/score/ScoreTriggers.h"

void ShootableTarget::Damage(int damageAmount) {
  if (destroyed_) return;
  currentHealth -= damageAmount;
  // A box at 3 taking 1 per hit goes to 2, 1 and 0, and gets past this line on the third.
  if (currentHealth > 0) return;
  destroyed_ = true;
  SpawnCopy(explode, transform());
  kx::Destroy(gameObject());
  // Works after Destroy because the object lasts until the end of the frame.
  Score();
}

void ShootableDrone::Score() { ScorePoint<WhiteCityHighScoreManager>(*this); }
void ShootableBox::Score() { ScorePoint<HighScoreManager>(*this); }

void DroneDeath::OnTriggerEnter(kx::Collider*) {
  if (done_) return;
  done_ = true;
  ScorePoint<WhiteCityHighScoreManager>(*this);
  SpawnCopy(explode, transform());
  kx::Destroy(gameObject());
}

void TargetBoom::OnTriggerEnter(kx::Collider* other) {
  if (done_) return;
  done_ = true;
  SpawnCopy(explode, transform());
  kx::Destroy(gameObject());
  // Only the collider goes, at the end of the frame with everything else; handles to it then read
  // as none, so nothing is left using it.
  if (other) kx::Destroy(static_cast<kx::Component*>(other));
}

void Destructible::OnTriggerEnter(kx::Collider*) {
  if (done_) return;
  done_ = true;
  SpawnCopy(destroyedVersion, transform());
  kx::Destroy(gameObject());
}

void DamageTarget(kx::Collider* hit, int damage) {
  if (!hit || !hit->gameObject()->CompareTag("Target")) return;
  // Both components are tried, so an object carrying both takes the damage once on each.
  if (auto* box = hit->GetComponent<ShootableBox>()) box->Damage(damage);
  if (auto* drone = hit->GetComponent<ShootableDrone>()) drone->Damage(damage);
}
