/*
 * Listens to the global death event from Awake to OnDestroy and drops the radar marker when the
 * dead soldier is its own.
 */
#include "game/ai/enemy/EnemyRadarableObject.h"

#include "game/ai/enemy/EnemyBehaviour.h"
#include "game/core/Events.h"

namespace Korvex {

using Nimbra::Events;

void EnemyRadarableObject::Awake() {
  enemy = GetComponent<EnemyBehaviour>();
  Events::EnemyKilled.Subscribe(this, &EnemyRadarableObject::OnEnemyKilled);
  subscribed_ = true;
}

void EnemyRadarableObject::OnDestroy() {
  if (subscribed_) Events::EnemyKilled.Unsubscribe(this, &EnemyRadarableObject::OnEnemyKilled);
  subscribed_ = false;
  RadarableObject::OnDestroy();
}

void EnemyRadarableObject::OnEnemyKilled(EnemyBehaviour* killed) {
  // The event fires for every soldier's death, so without the comparison one kill would clear all
  // markers.
  if (killed && killed == enemy.Get()) DestroyRadarableObject();
}

}  // namespace Korvex
