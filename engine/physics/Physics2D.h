#pragma once
// Minimal 2D contacts on the XY plane: boxes and circles, notified on first touch. No response.
#include <string_view>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace kx {

class PhysicsWorld;
class Rigidbody2D;

class Collider2D : public Component {
 public:
  ~Collider2D() override;
  bool IsBehaviour() const override { return false; }
  Vec2 offset;
  bool isTrigger = false;
  Rigidbody2D* attachedRigidbody() const;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* physics_ = nullptr;
};

class BoxCollider2D : public Collider2D {
 public:
  std::string_view TypeName() const override { return "BoxCollider2D"; }
  Vec2 size{1.0f, 1.0f};
};

class CircleCollider2D : public Collider2D {
 public:
  std::string_view TypeName() const override { return "CircleCollider2D"; }
  float radius = 0.5f;
};

// Moves its object on the XY plane by its velocity and the 2D gravity.
class Rigidbody2D : public Component {
 public:
  ~Rigidbody2D() override;
  std::string_view TypeName() const override { return "Rigidbody2D"; }
  bool IsBehaviour() const override { return false; }
  Vec2 velocity;
  float gravityScale = 1.0f;
  bool isKinematic = false;  // kinematic bodies ignore gravity
  void OnEnable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* physics_ = nullptr;
};

struct Collision2D {
  Collider2D* collider = nullptr;       // the other collider
  Collider2D* otherCollider = nullptr;  // this side's collider
  GameObject* gameObject = nullptr;     // the other collider's object
  Rigidbody2D* rigidbody = nullptr;     // the other side's body, if any
  Vec2 relativeVelocity;
  Vec2 normal;  // points from the other collider towards this one
};

}  // namespace kx
