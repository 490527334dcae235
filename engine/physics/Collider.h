#pragma once
// Colliders: the shapes scene objects collide with and queries hit.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

class btCollisionShape;
class btStridingMeshInterface;

namespace kx {

class GameObject;
class PhysicsWorld;
class Rigidbody;
class Terrain;
struct ColliderState;

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;
  std::string_view TypeName() const override { return "Collider"; }
  bool IsBehaviour() const override { return false; }

  // Triggers report entries and exits instead of pushing back.
  bool IsTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  // The surface material's name; game code matches it by substring ("Metal", "Wood_Planks").
  std::string surfaceMaterial;
  // How much of the speed into a surface comes back out (0..1), and the sliding friction. Two
  // touching colliders bounce with the larger bounciness and rub with the product of frictions
  // (Physics::CombinedBounciness, CombinedFriction). A rigid body takes its first collider's values.
  float bounciness = 0.0f;
  float friction = 0.5f;

  // The nearest rigid body on this object or its parents that this collider is part of.
  Rigidbody* attachedRigidbody() const;
  // The object a hit on this collider stands for: the rigid body's object, else the collider's.
  GameObject* HitObject() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Rebuilds the shape after a change of its size fields.
  void MarkShapeDirty();

 protected:
  friend class PhysicsWorld;
  friend struct PhysicsAccess;
  // Builds the collision shape at the object's current scale; null when the shape is unusable.
  virtual btCollisionShape* BuildShape(Vec3 lossyScale) = 0;
  // The shape's centre in the object's local space.
  virtual Vec3 LocalCenter() const { return Vec3::Zero(); }
  // Whether this shape can join a moving rigid body.
  virtual bool CanBeDynamic() const { return true; }
  // Whether data the shape was built from has changed since.
  virtual bool ShapeOutdated() const { return false; }

  std::unique_ptr<ColliderState> state_;
  PhysicsWorld* physics_ = nullptr;
  bool isTrigger_ = false;
};

class BoxCollider : public Collider {
 public:
  std::string_view TypeName() const override { return "BoxCollider"; }
  Vec3 center;
  Vec3 size{1.0f, 1.0f, 1.0f};

 protected:
  btCollisionShape* BuildShape(Vec3 lossyScale) override;
  Vec3 LocalCenter() const override { return center; }
};

class SphereCollider : public Collider {
 public:
  std::string_view TypeName() const override { return "SphereCollider"; }
  Vec3 center;
  float radius = 0.5f;

 protected:
  btCollisionShape* BuildShape(Vec3 lossyScale) override;
  Vec3 LocalCenter() const override { return center; }
};

class CapsuleCollider : public Collider {
 public:
  std::string_view TypeName() const override { return "CapsuleCollider"; }
  Vec3 center;
  float radius = 0.5f;
  float height = 2.0f;  // end to end, caps included
  int direction = 1;    // 0 = x, 1 = y, 2 = z

 protected:
  btCollisionShape* BuildShape(Vec3 lossyScale) override;
  Vec3 LocalCenter() const override { return center; }
};

// A triangle mesh in the object's local space. Static or kinematic only.
class MeshCollider : public Collider {
 public:
  std::string_view TypeName() const override { return "MeshCollider"; }
  // Returns false (and logs) when an index is out of range or the count is not a multiple of 3.
  MeshCollider();
  ~MeshCollider() override;
  bool SetMesh(std::vector<Vec3> vertices, std::vector<int> indices);
  const std::vector<Vec3>& Vertices() const { return vertices_; }
  const std::vector<int>& Indices() const { return indices_; }

 protected:
  btCollisionShape* BuildShape(Vec3 lossyScale) override;
  bool CanBeDynamic() const override { return false; }

 private:
  std::vector<Vec3> vertices_;
  std::vector<int> indices_;
  std::vector<float> scaled_;  // vertices at the object's scale, kept alive for the shape
  std::unique_ptr<btStridingMeshInterface> meshData_;
  std::unique_ptr<btStridingMeshInterface> retired_;
};

// The heightfield of the Terrain component on the same object.
class TerrainCollider : public Collider {
 public:
  std::string_view TypeName() const override { return "TerrainCollider"; }

 protected:
  btCollisionShape* BuildShape(Vec3 lossyScale) override;
  Vec3 LocalCenter() const override;
  bool CanBeDynamic() const override { return false; }
  bool ShapeOutdated() const override;

 private:
  std::vector<float> heights_;  // world units, kept alive for the shape
  std::vector<float> retired_;
  uint32_t builtVersion_ = 0;
};

struct RaycastHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0.0f;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;

  GameObject* gameObject() const;  // the collider's object
  GameObject* hitObject() const;   // the rigid body's object, else the collider's
  const std::string& Tag() const;
  const std::string& SurfaceMaterial() const;
};

struct ContactPoint {
  Vec3 point;
  Vec3 normal;  // points from the other collider towards this one
  float separation = 0.0f;
};

// What a collision call receives: everything is about the other side.
struct Collision {
  static constexpr int kMaxContacts = 4;
  Collider* collider = nullptr;      // the other collider
  GameObject* gameObject = nullptr;  // the other collider's hit object
  Rigidbody* rigidbody = nullptr;    // the other collider's rigid body, if any
  Collider* thisCollider = nullptr;
  Vec3 relativeVelocity;  // this side's velocity minus the other's
  ContactPoint contacts[kMaxContacts];
  int contactCount = 0;
  Transform* transform() const;
};

}  // namespace kx
