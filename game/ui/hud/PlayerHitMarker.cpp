/*
 * Turns each hit on the player into a short-lived marker that points at its source. The two hit
 * handlers find the attacker's world position, and CreateHitMarkerObject converts it to the
 * player's space, spawns a copy of the prefab and turns it by MarkerAngle.
 */
#include "game/ui/hud/PlayerHitMarker.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/core/Events.h"
#include "game/player/PlayerBehaviour.h"
#include "game/projectiles/EnemyBullet.h"

namespace Korvex::UI {

using Nimbra::Bind;
using Nimbra::Events;
using Nimbra::UI::CanvasElement;

void PlayerHitMarker::Subscribe() {
  CanvasElement::Subscribe();
  Events::SceneLoaded += Bind(this, &CanvasElement::Show);
  Events::GamePaused += Bind(this, &CanvasElement::Hide);
  Events::GameResumed += Bind(this, &CanvasElement::Show);
  Events::PlayerDied += Bind(this, &CanvasElement::Hide);
  Events::PlayerBulletHit += Bind(this, &PlayerHitMarker::OnPlayerBulletHit);
  Events::PlayerZombieHit += Bind(this, &PlayerHitMarker::OnPlayerZombieHit);
}

void PlayerHitMarker::Unsubscribe() {
  CanvasElement::Unsubscribe();
  Events::SceneLoaded -= Bind(this, &CanvasElement::Show);
  Events::GamePaused -= Bind(this, &CanvasElement::Hide);
  Events::GameResumed -= Bind(this, &CanvasElement::Show);
  Events::PlayerDied -= Bind(this, &CanvasElement::Hide);
  Events::PlayerBulletHit -= Bind(this, &PlayerHitMarker::OnPlayerBulletHit);
  Events::PlayerZombieHit -= Bind(this, &PlayerHitMarker::OnPlayerZombieHit);
}

void PlayerHitMarker::Start() { player = PlayerBehaviour::GetInstance(); }

// The height is ignored. A shooter to the right at (1, 0, 0) gives -90, one to the left 90, and
// one straight behind a half turn.
float PlayerHitMarker::MarkerAngle(kx::Vec3 local) { return -std::atan2(local.x, local.z) * 57.29578f; }

// The marker points at whoever fired, not at the bullet; with no master there is no marker.
void PlayerHitMarker::OnPlayerBulletHit(EnemyBullet* bullet) {
  kx::Transform* master = bullet ? bullet->MasterOfBullet() : nullptr;
  if (master) CreateHitMarkerObject(master->Position());
}

void PlayerHitMarker::OnPlayerZombieHit(ZombieBehaviour* zombie) {
  if (zombie && zombiePosition) CreateHitMarkerObject(zombiePosition(zombie));
}

kx::GameObject* PlayerHitMarker::CreateHitMarkerObject(kx::Vec3 enemyPos) {
  PlayerBehaviour* p = player.Get();
  kx::GameObject* prefab = hitMarkerPrefab.Get();
  if (!p || !prefab) return nullptr;
  // The direction is worked out once, so the marker does not follow if the player turns during its
  // life.
  kx::Vec3 local = p->transform()->InverseTransformPoint(enemyPos);
  kx::GameObject* marker = kx::Instantiate(prefab, transform(), false);
  marker->SetActive(true);
  marker->transform()->SetRotation(kx::Quat::Euler(0.0f, 0.0f, MarkerAngle(local)));
  // Destruction is put off by MarkerLifeTime, so callers must not keep the returned pointer beyond
  // that.
  kx::Destroy(marker, MarkerLifeTime);
  return marker;
}

}  // namespace Korvex::UI
