#pragma once
// Chasers that always face the player and walk straight at it: Enemy at 5 m/s, EnemyHard at 10.
// They step through their capsule mover when they have one, so they press against what they meet.
#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace kx {
class GameObject;
}

class Enemy : public kx::Component {
 public:
  Enemy() = default;
  kx::Handle<kx::GameObject> Player;  // set in the level data

  int MoveSpeed() const { return moveSpeed_; }
  int MinDist() const { return minDist_; }

  void Update() override;

 protected:
  explicit Enemy(int moveSpeed) : moveSpeed_(moveSpeed) {}

 private:
  int moveSpeed_ = 5;  // metres per second; not editable
  int minDist_ = 0;    // moves while at least this far, so always
};

class EnemyHard : public Enemy {
 public:
  EnemyHard() : Enemy(10) {}
};
