#pragma once
// Damage-direction markers round the centre of the screen: one per hit, turned towards the shooter
// (up is ahead of the player), each gone after a second.
#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "game/core/ui/CanvasElement.h"

namespace kx {
class GameObject;
}

namespace Korvex {
class EnemyBullet;
class PlayerBehaviour;
class ZombieBehaviour;
}  // namespace Korvex

namespace Korvex::UI {

class PlayerHitMarker : public Nimbra::UI::CanvasElement {
 public:
  std::string_view TypeName() const override { return "PlayerHitMarker"; }

  static constexpr float MarkerLifeTime = 1.0f;

  kx::Handle<kx::GameObject> hitMarkerPrefab;  // points up when unrotated

  // The marker's turn about the screen's z axis, degrees, for a shooter at `local` in the
  // player's own space: 0 ahead, negative (clockwise) to the right.
  static float MarkerAngle(kx::Vec3 local);
  // Where a zombie stands. The zombies are built above the HUD, so they supply it; without it a
  // zombie's blow shows no marker.
  static inline kx::Vec3 (*zombiePosition)(const ZombieBehaviour*) = nullptr;

  void Subscribe() override;
  void Unsubscribe() override;
  void Start() override;
  void OnPlayerBulletHit(EnemyBullet* bullet);
  void OnPlayerZombieHit(ZombieBehaviour* zombie);
  kx::GameObject* CreateHitMarkerObject(kx::Vec3 enemyPos);

 private:
  kx::Handle<PlayerBehaviour> player;
};

}  // namespace Korvex::UI
