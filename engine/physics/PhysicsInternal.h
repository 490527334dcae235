#pragma once
// Private to engine/physics: the Bullet side of the components and the world.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace kx {

class CharacterController;
class CharacterJoint;

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

// The layer a collider's Bullet objects are filtered by.
inline int LayerOf(const Collider* c) { return c->gameObject() ? c->gameObject()->Layer() & 31 : 0; }

// What a Bullet object's user pointer leads to: a lone collider or a rigid body.
struct ObjectTag {
  Collider* collider = nullptr;
  Rigidbody* body = nullptr;
};

struct ColliderState {
  ObjectTag tag;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // when the collider stands alone
  Rigidbody* owner = nullptr;                 // the attached body, if any
  bool inBody = false;                        // part of the owner's compound shape
  bool inWorld = false;                       // the lone object is in the Bullet world
  bool shapeDirty = true;
  bool registered = false;
  CharacterController* controller = nullptr;  // set when the collider is a character mover
  uint32_t seenVersion = ~0u;
  Vec3 builtScale{0.0f, 0.0f, 0.0f};
  int layer = 0;
  // The character mover's slightly larger capsule for trigger and contact detection.
  std::unique_ptr<btCollisionShape> sensorShape;
  std::unique_ptr<btCollisionObject> sensor;
  // The character mover's swept capsule, kept apart so moving works with detection off.
  std::unique_ptr<btConvexShape> sweepShape;
};

struct BodyState {
  ObjectTag tag;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<Collider*> children;  // in compound child order
  std::vector<btTransform> childLocal;
  bool inWorld = false;
  bool registered = false;
  bool rebuild = true;
  uint32_t writtenVersion = ~0u;
  int layer = 0;
  Vec3 preStepVelocity;
  // Wheels under this body, in the vehicle's wheel order.
  std::unique_ptr<btVehicleRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  std::vector<WheelCollider*> wheels;
  bool wheelsDirty = false;
};

struct JointState {
  std::unique_ptr<btConeTwistConstraint> constraint;
  btRigidBody* a = nullptr;
  btRigidBody* b = nullptr;
  bool kinematicA = false, kinematicB = false;
  bool inWorld = false;
  bool registered = false;
};

// Friend access for the world to the components' private state.
struct PhysicsAccess {
  static ColliderState& State(Collider* c) { return *c->state_; }
  static BodyState& State(Rigidbody* b) { return *b->state_; }
  static JointState& State(CharacterJoint* j) { return *j->state_; }
  static btCollisionShape* Build(Collider* c, Vec3 scale) { return c->BuildShape(scale); }
  static Vec3 Center(const Collider* c) { return c->LocalCenter(); }
  static bool CanBeDynamic(const Collider* c) { return c->CanBeDynamic(); }
  static bool ShapeOutdated(const Collider* c) { return c->ShapeOutdated(); }
  static void ClearWorld(Collider* c) { c->physics_ = nullptr; }
  static void ClearWorld(Rigidbody* b) { b->physics_ = nullptr; }

  // The world's side, for the components: joining, leaving, and bringing Bullet up to date.
  template <class T>
  static void Register(PhysicsWorld& w, T* component) {
    w.Register(component);
  }
  template <class T>
  static void Unregister(PhysicsWorld& w, T* component) {
    w.Unregister(component);
  }
  static void MarkDirty(PhysicsWorld& w) { w.MarkDirty(); }
  static void Sync(PhysicsWorld& w) { w.Sync(); }
  static void SyncIfDirty(PhysicsWorld& w) { w.SyncIfDirty(); }
  static PhysicsWorld::Impl& Internals(const PhysicsWorld& w) { return *w.impl_; }
};

// The collider a Bullet hit stands for; childIndex picks the part of a body's shape.
Collider* ResolveCollider(const btCollisionObject* object, int childIndex);

class Collider2D;
class Rigidbody2D;

// Decides which pairs of Bullet objects the broadphase keeps: layers must collide, and at least
// one side must move by simulation (or be a body touching a trigger).
struct PairFilter : btOverlapFilterCallback {
  const uint32_t* layerMask = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct PairRecord {
  Handle<Collider> a, b;
  int idA = 0, idB = 0;  // idA < idB
  bool trigger = false;
  Collision forA, forB;
};

struct PhysicsWorld::Impl {
  Impl();
  ~Impl();
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  uint32_t layerMask[32];
  bool matrixDirty = false;

  std::vector<Collider*> colliders;
  std::vector<Rigidbody*> bodies;
  std::vector<WheelCollider*> wheels;
  std::vector<CharacterJoint*> joints;
  // Dynamic bodies by depth, so a parent's pose is written before its children's.
  std::vector<std::pair<int, Rigidbody*>> writeOrder;
  std::vector<Collider2D*> colliders2D;
  std::vector<Rigidbody2D*> bodies2D;

  std::vector<PairRecord> pairs, nextPairs;
  enum class EventKind { CollisionEnter, CollisionExit, TriggerEnter, TriggerExit };
  struct Event {
    EventKind kind;
    PairRecord rec;
  };
  std::vector<Event> events;
  std::vector<Handle<Component>> recipients;
  std::vector<Component*> found;

  struct Pair2D {
    Handle<Collider2D> a, b;
    int idA = 0, idB = 0;
    Vec2 normal;  // from b towards a
  };
  std::vector<Pair2D> pairs2D, nextPairs2D, events2D;

  // One bit per kind of query that has been given a NaN or infinite point or direction; each
  // kind says so once.
  uint32_t nonFiniteReported = 0;

  bool LayersCollide(int a, int b) const { return (layerMask[a & 31] >> (b & 31)) & 1u; }
  void AddStandalone(Collider* c);
  void RemoveStandalone(Collider* c);
  // Wakes sleeping bodies near a fixed collider that moves or goes, so they do not float.
  void WakeAround(const btCollisionObject* o);
  void PlaceStandalone(Collider* c);
  void RemoveBody(Rigidbody* b);
  void RemoveJoint(CharacterJoint* j);
  // Drops the joints that hold `body` (before it is freed or replaced).
  void DropJointsOf(const btRigidBody* body);
  void SyncJoints();
  void BuildBody(Rigidbody* b);
  // The body's bounce, friction and rotation lock, from its first collider and its own fields.
  void ApplyBodyMaterial(Rigidbody* b);
  void BuildVehicle(Rigidbody* b);
  void DropPairs(const Collider* c);
  void CollectPairs();
  void CollectControllerPairs(Collider* cc);
  void AddPair(Collider* a, Collider* b, const btPersistentManifold* m, bool aIsBody0);
  void Deliver(World& w);
  void Step2D(World& w, Vec2 gravity, float dt);
  void Deliver2D();
};

}  // namespace kx
