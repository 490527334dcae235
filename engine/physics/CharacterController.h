#pragma once
// The capsule character mover: collide-and-slide with steps and a slope limit.
#include <string_view>

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"

namespace kx {

enum CollisionFlags : unsigned {
  CollisionNone = 0,
  CollisionSides = 1,
  CollisionAbove = 2,
  CollisionBelow = 4,
};

// Moves only when told, never by forces, and pushes nothing. It stays upright whatever the
// object's rotation. It sets off triggers it overlaps, and touching a rigid body delivers a
// collision enter and exit to both sides, as between two bodies (there is no separate
// controller-hit call). Both are detected in the physics step after the move.
class CharacterController : public Collider {
 public:
  std::string_view TypeName() const override { return "CharacterController"; }

  float height = 2.0f;
  float radius = 0.5f;
  Vec3 center;               // in local space; crouching sets height 1.2 and center (0, 0.6, 0)
  float stepOffset = 0.3f;   // highest step climbed without jumping
  float slopeLimit = 45.0f;  // degrees; steeper surfaces are walls
  float skinWidth = 0.08f;   // touching within this distance counts as contact
  float minMoveDistance = 0.0f;
  // When off, bodies and queries pass through the capsule and it sets off nothing; it still
  // collides when moved.
  bool detectCollisions = true;

  // Moves by `displacement`, sliding along what it hits. Returns where it was blocked.
  unsigned Move(Vec3 displacement);
  bool isGrounded() const { return grounded_; }
  // The displacement actually made by the last move, over the step's delta time.
  Vec3 Velocity() const { return velocity_; }
  unsigned collisionFlags() const { return flags_; }
  // The capsule's centre in world space.
  Vec3 WorldCenter() const;

 protected:
  btCollisionShape* BuildShape(Vec3 lossyScale) override;
  Vec3 LocalCenter() const override { return center; }
  bool CanBeDynamic() const override { return false; }

 private:
  friend class PhysicsWorld;
  void EnsureShapes(bool markWorldShape);
  bool grounded_ = false;
  Vec3 velocity_;
  unsigned flags_ = CollisionNone;
  float builtRadius_ = 0.0f, builtHeight_ = 0.0f, builtSkin_ = 0.0f;
};

}  // namespace kx
