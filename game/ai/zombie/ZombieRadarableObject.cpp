/*
 * Listens for zombie deaths from Awake to OnDestroy and takes the radar marker away when its own
 * zombie is killed.
 */
#include "game/ai/zombie/ZombieRadarableObject.h"

#include "game/ai/zombie/ZombieBehaviour.h"
#include "game/core/Events.h"

namespace Korvex {

using Nimbra::Events;

void ZombieRadarableObject::Awake() {
  zombie = GetComponent<ZombieBehaviour>();
  Events::ZobmieKilled.Subscribe(this, &ZombieRadarableObject::OnEnemyKilled);
  subscribed_ = true;
}

void ZombieRadarableObject::OnDestroy() {
  if (subscribed_) Events::ZobmieKilled.Unsubscribe(this, &ZombieRadarableObject::OnEnemyKilled);
  subscribed_ = false;
  RadarableObject::OnDestroy();
}

// The event is shared by all zombies, so the marker reacts only when the killed one is its own.
void ZombieRadarableObject::OnEnemyKilled(ZombieBehaviour* killed) {
  if (killed && killed == zombie.Get()) DestroyRadarableObject();
}

}  // namespace Korvex
