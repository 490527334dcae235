#pragma once
// Targets of the score levels: shootable drones and boxes with health that explode and score, and
// trigger targets that explode (and, for the drone, score) when anything touches them.
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

class ShootableTarget : public kx::Component {
 public:
  int currentHealth = 1;
  kx::Handle<kx::GameObject> explode;  // template
  // Takes the damage; at 0 or below explodes, goes and scores one point.
  void Damage(int damageAmount);
  bool Destroyed() const { return destroyed_; }

 protected:
  virtual void Score() = 0;

 private:
  bool destroyed_ = false;  // gone at the end of the frame; later hits in this frame do nothing
};

class ShootableDrone : public ShootableTarget {
 public:
  std::string_view TypeName() const override { return "ShootableDrone"; }
  ShootableDrone() { currentHealth = 1; }

 protected:
  void Score() override;
};

class ShootableBox : public ShootableTarget {
 public:
  std::string_view TypeName() const override { return "ShootableBox"; }
  ShootableBox() { currentHealth = 3; }

 protected:
  void Score() override;
};

class DroneDeath : public kx::Component {
 public:
  std::string_view TypeName() const override { return "DroneDeath"; }
  kx::Handle<kx::GameObject> explode;
  void OnTriggerEnter(kx::Collider* other) override;

 private:
  bool done_ = false;
};

// Explodes and takes the entering collider with it: the object that entered stays, without it.
class TargetBoom : public kx::Component {
 public:
  std::string_view TypeName() const override { return "TargetBoom"; }
  kx::Handle<kx::GameObject> explode;
  void OnTriggerEnter(kx::Collider* other) override;

 private:
  bool done_ = false;
};

class Destructible : public kx::Component {
 public:
  std::string_view TypeName() const override { return "Destructible"; }
  kx::Handle<kx::GameObject> destroyedVersion;
  void OnTriggerEnter(kx::Collider* other) override;

 private:
  bool done_ = false;
};

// What a shot does to a collider tagged "Target": one point of damage to its box, then its drone.
void DamageTarget(kx::Collider* hit, int damage);
