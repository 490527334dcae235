/*
 * Requests a shot on each frame in which the player's hit object belongs to a living enemy.
 */
#include "game/player/PlayerAutoshoot.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/core/Events.h"
#include "game/input/SaveLoad.h"
#include "game/player/PlayerBehaviour.h"

namespace Korvex {

void PlayerAutoshoot::Awake() {
  if (useSavedData) isEnabled = SaveLoad::IsAutoShoot();
}

void PlayerAutoshoot::Update() {
  // Calling an empty std::function would throw, so nothing happens until the check is installed.
  if (!isEnabled || !isLivingEnemy) return;
  const PlayerBehaviour* player = GetComponent<PlayerBehaviour>();
  kx::Transform* hit = player ? player->FireHitObject() : nullptr;
  if (!hit) return;
  // The hit may be a body part, so its root is tested.
  if (isLivingEnemy(hit->Root()->gameObject())) Nimbra::Events::FireRequested.Call();
}

}  // namespace Korvex
