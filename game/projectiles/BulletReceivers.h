#pragma once
// Where bullets hand their hits. The modules that own the receivers (soldier and zombie hit zones,
// shootable targets, the player) install them when they register their types, so this library
// needs none of them and they may all build on it:
//
//   BulletReceivers::enemyDamagable = BulletReceivers::Calls(&EnemyDamagable::OnBulletHit);
//   BulletReceivers::player = BulletReceivers::Calls(&PlayerBehaviour::OnBulletHit);
//   BulletReceivers::shootableBox = BulletReceivers::Target(&ShootableBox::Damage);
#include <functional>

#include "engine/scene/GameObject.h"

namespace Korvex {

class PlayerBullet;
class EnemyBullet;

struct BulletReceivers {
  BulletReceivers() = delete;

  // True when the object carries the receiver, which has then been handed the bullet.
  template <class Bullet>
  using Receiver = std::function<bool(kx::GameObject* hitObject, Bullet& bullet)>;
  // Called on the hit collider's own object when its tag is "Target".
  using TargetReceiver = std::function<void(kx::GameObject* colliderObject, int damageAmount)>;

  static inline Receiver<PlayerBullet> enemyDamagable;   // EnemyDamagable, heads included
  static inline Receiver<PlayerBullet> zombieDamagable;  // ZombieDamagable, heads included
  static inline TargetReceiver shootableBox;
  static inline TargetReceiver shootableDrone;
  static inline Receiver<EnemyBullet> player;  // PlayerBehaviour

  // A receiver that calls `fn` on the component of type R of the hit object, if it has one.
  template <class R, class Bullet>
  static Receiver<Bullet> Calls(void (R::*fn)(Bullet*)) {
    return [fn](kx::GameObject* object, Bullet& bullet) {
      R* r = object ? object->GetComponent<R>() : nullptr;
      if (!r) return false;
      (r->*fn)(&bullet);
      return true;
    };
  }
  template <class R>
  static TargetReceiver Target(void (R::*fn)(int)) {
    return [fn](kx::GameObject* object, int amount) {
      if (R* r = object ? object->GetComponent<R>() : nullptr) (r->*fn)(amount);
    };
  }

  // Uninstalls every receiver (tests).
  static void Reset() {
    enemyDamagable = nullptr;
    zombieDamagable = nullptr;
    shootableBox = nullptr;
    shootableDrone = nullptr;
    player = nullptr;
  }
};

}  // namespace Korvex
