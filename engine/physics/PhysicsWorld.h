#pragma once
// The physics world: owns the simulation, steps it at the fixed step, answers queries and
// delivers contacts and trigger calls after each step.
//
// Register it on a World before creating physics components:
//   world.AddSubsystem(&physics); world.SetService<PhysicsWorld>(&physics);
// and let it outlive that World (declare it first).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/scene/World.h"

namespace kx {

class CharacterController;
class Collider2D;
class Rigidbody;
class Rigidbody2D;
class WheelCollider;
class CharacterJoint;

class PhysicsWorld : public Subsystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // AddSubsystem and SetService in one.
  void Attach(World& world);

  void FixedStep(World& world, float dt) override;
  void OnComponentDestroyed(Component* c) override;

  Vec3 Gravity() const { return gravity_; }
  void SetGravity(Vec3 g);
  Vec2 Gravity2D() const { return {gravity_.x, gravity_.y}; }
  // Whether queries report trigger colliders.
  bool queriesHitTriggers = true;
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;

  // Queries. A shape that starts inside a collider does not hit it. Directions need not be unit.
  // New colliders are seen at once; moved ones where they were at the last physics step.
  std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance = Mathf::Infinity,
                                    uint32_t mask = 0xFFFFFFFBu) const;
  std::optional<RaycastHit> Linecast(Vec3 from, Vec3 to, uint32_t mask = 0xFFFFFFFBu) const;
  std::optional<RaycastHit> SphereCast(Vec3 origin, float radius, Vec3 direction,
                                       float maxDistance = Mathf::Infinity,
                                       uint32_t mask = 0xFFFFFFFBu) const;
  // Every hit along the way, nearest first; `out` is cleared and reused.
  size_t SphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance, uint32_t mask,
                       std::vector<RaycastHit>& out) const;
  size_t RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask,
                    std::vector<RaycastHit>& out) const;
  // Colliders touching or inside the sphere; `out` is cleared and reused.
  size_t OverlapSphere(Vec3 center, float radius, uint32_t mask, std::vector<Collider*>& out) const;

  // A hash of every body's pose and velocity, to check that reruns match.
  uint64_t StateHash() const;

  // The Bullet side, defined in PhysicsInternal.h.
  struct Impl;

 private:
  // The physics components join, leave and mark changes through PhysicsAccess.
  friend struct PhysicsAccess;
  void Register(Collider* c);
  void Unregister(Collider* c);
  void Register(Rigidbody* b);
  void Unregister(Rigidbody* b);
  void Register(WheelCollider* w);
  void Unregister(WheelCollider* w);
  void Register(CharacterJoint* j);
  void Unregister(CharacterJoint* j);
  void Register(Collider2D* c);
  void Unregister(Collider2D* c);
  void Register(Rigidbody2D* b);
  void Unregister(Rigidbody2D* b);
  // Brings the simulation in line with the scene (new, moved or switched components).
  void Sync();
  void SyncIfDirty() {
    if (dirty_) Sync();
  }
  void MarkDirty() { dirty_ = true; }

  std::unique_ptr<Impl> impl_;
  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  bool dirty_ = true;
};

// Game-facing shorthands acting on the current world's physics.
namespace Physics {
PhysicsWorld* Current();
Vec3 Gravity();
void SetGravity(Vec3 g);
bool QueriesHitTriggers();
void SetQueriesHitTriggers(bool hit);
void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool GetIgnoreLayerCollision(int layerA, int layerB);

// How two touching colliders' materials combine, as the simulation does it.
inline float CombinedBounciness(float a, float b) { return a > b ? a : b; }
inline float CombinedFriction(float a, float b) { return a * b; }
// Below this speed into a surface nothing bounces.
inline constexpr float BounceThreshold = 0.2f;

inline constexpr uint32_t DefaultRaycastLayers = 0xFFFFFFFBu;  // all but ignore-raycast
inline constexpr uint32_t AllLayers = 0xFFFFFFFFu;

std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance = Mathf::Infinity,
                                  uint32_t mask = DefaultRaycastLayers);
// The out-parameter form; returns whether something was hit.
bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = Mathf::Infinity,
             uint32_t mask = DefaultRaycastLayers);
std::optional<RaycastHit> Linecast(Vec3 from, Vec3 to, uint32_t mask = DefaultRaycastLayers);
bool Linecast(Vec3 from, Vec3 to, RaycastHit& hit, uint32_t mask = DefaultRaycastLayers);
std::optional<RaycastHit> SphereCast(Vec3 origin, float radius, Vec3 direction,
                                     float maxDistance = Mathf::Infinity,
                                     uint32_t mask = DefaultRaycastLayers);
bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                float maxDistance = Mathf::Infinity, uint32_t mask = DefaultRaycastLayers);
size_t SphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance, uint32_t mask,
                     std::vector<RaycastHit>& out);
std::vector<RaycastHit> SphereCastAll(Vec3 origin, float radius, Vec3 direction,
                                      float maxDistance = Mathf::Infinity, uint32_t mask = AllLayers);
// Every hit along the ray, nearest first; `out` is cleared and reused.
size_t RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask,
                  std::vector<RaycastHit>& out);
size_t OverlapSphere(Vec3 center, float radius, uint32_t mask, std::vector<Collider*>& out);
std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t mask = AllLayers);
}  // namespace Physics

}  // namespace kx
