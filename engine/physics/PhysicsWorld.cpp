#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/GameObject.h"

namespace kx {

namespace {

// Far enough for any level; keeps "unlimited" queries finite for Bullet.
constexpr float kMaxQueryDistance = 100000.0f;
// Hits closer than this along a cast count as starting inside the collider.
constexpr float kStartInside = 1e-6f;
// Manifold points farther apart than this are not touching yet.
constexpr float kTouchDistance = 0.01f;

int LayerOf(const Collider* c) { return c->gameObject() ? c->gameObject()->Layer() & 31 : 0; }

template <class T>
void EraseValue(std::vector<T*>& v, T* x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Shared filtering for every query: the collider must exist, be in the mask and, when asked,
// not be a trigger.
struct QueryFilter {
  uint32_t mask = ~0u;
  bool hitTriggers = true;
  bool ObjectPasses(const btBroadphaseProxy* proxy) const {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!obj || !obj->getUserPointer()) return false;
    if (!hitTriggers && !obj->hasContactResponse()) return false;
    auto* tag = static_cast<const ObjectTag*>(obj->getUserPointer());
    // A body's parts may sit on other layers; they are checked one by one.
    return tag->body || ((mask >> (obj->getUserIndex2() & 31)) & 1u);
  }
  Collider* Resolve(const btCollisionObject* obj, int child) const {
    Collider* c = ResolveCollider(obj, child);
    if (!c || !((mask >> LayerOf(c)) & 1u)) return nullptr;
    if (!hitTriggers && c->IsTrigger()) return nullptr;
    return c;
  }
};

int ChildIndex(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
  QueryFilter filter;
  Collider* collider = nullptr;
  ClosestRay(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.ObjectPasses(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    if (r.m_hitFraction <= kStartInside) return m_closestHitFraction;
    Collider* c = filter.Resolve(r.m_collisionObject, ChildIndex(r.m_localShapeInfo));
    if (!c) return m_closestHitFraction;
    collider = c;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

struct ClosestConvex : btCollisionWorld::ClosestConvexResultCallback {
  QueryFilter filter;
  Collider* collider = nullptr;
  ClosestConvex(const btVector3& a, const btVector3& b) : ClosestConvexResultCallback(a, b) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.ObjectPasses(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    if (r.m_hitFraction <= kStartInside) return m_closestHitFraction;
    Collider* c = filter.Resolve(r.m_hitCollisionObject, ChildIndex(r.m_localShapeInfo));
    if (!c) return m_closestHitFraction;
    collider = c;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

// Keeps the nearest hit per collider.
// The hit record of a collider at `fraction` along a query of `length`; normals are unit length.
RaycastHit MakeHit(Collider* c, const btVector3& point, const btVector3& normal, float fraction,
                   float length) {
  RaycastHit h;
  h.point = FromBt(point);
  h.normal = FromBt(normal.normalized());
  h.distance = fraction * length;
  h.collider = c;
  h.rigidbody = c->attachedRigidbody();
  return h;
}

void KeepNearest(std::vector<RaycastHit>& out, const RaycastHit& h) {
  for (RaycastHit& e : out)
    if (e.collider == h.collider) {
      if (h.distance < e.distance) e = h;
      return;
    }
  out.push_back(h);
}

struct AllConvex : btCollisionWorld::ConvexResultCallback {
  QueryFilter filter;
  std::vector<RaycastHit>* out = nullptr;
  float length = 0.0f;
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.ObjectPasses(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    if (r.m_hitFraction <= kStartInside) return m_closestHitFraction;
    Collider* c = filter.Resolve(r.m_hitCollisionObject, ChildIndex(r.m_localShapeInfo));
    if (!c) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    KeepNearest(*out, MakeHit(c, r.m_hitPointLocal, n, r.m_hitFraction, length));
    return m_closestHitFraction;
  }
};

struct AllRay : btCollisionWorld::RayResultCallback {
  QueryFilter filter;
  std::vector<RaycastHit>* out = nullptr;
  btVector3 from, to;
  float length = 0.0f;
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.ObjectPasses(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    if (r.m_hitFraction <= kStartInside) return m_closestHitFraction;
    Collider* c = filter.Resolve(r.m_collisionObject, ChildIndex(r.m_localShapeInfo));
    if (!c) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    KeepNearest(*out, MakeHit(c, from.lerp(to, r.m_hitFraction), n, r.m_hitFraction, length));
    return m_closestHitFraction;
  }
};

struct OverlapCollect : btCollisionWorld::ContactResultCallback {
  QueryFilter filter;
  const btCollisionObject* self = nullptr;
  std::vector<Collider*>* out = nullptr;
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.ObjectPasses(proxy); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > 1e-4f) return 0;
    bool selfFirst = w0->getCollisionObject() == self;
    const btCollisionObject* other = selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    Collider* c = filter.Resolve(other, selfFirst ? index1 : index0);
    if (c && std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
    return 0;
  }
};

// The character mover's contacts: triggers it overlaps and bodies it touches.
struct ControllerContacts : btCollisionWorld::ContactResultCallback {
  const PhysicsWorld::Impl* impl = nullptr;
  const btCollisionObject* self = nullptr;
  const btCollisionObject* own = nullptr;
  int layer = 0;
  Collider* cc = nullptr;
  PhysicsWorld::Impl* sink = nullptr;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!obj || obj == own || !obj->getUserPointer()) return false;
    return impl->LayersCollide(layer, obj->getUserIndex2());
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > 1e-4f) return 0;
    bool selfFirst = w0->getCollisionObject() == self;
    const btCollisionObject* other = selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    Collider* c = ResolveCollider(other, selfFirst ? index1 : index0);
    if (!c || c == cc) return 0;
    if (!c->IsTrigger() && !c->attachedRigidbody()) return 0;
    sink->AddPair(cc, c, nullptr, true);
    return 0;
  }
};

// Slab test of the segment a..b (as fractions 0..1) against a box centred on the origin.
// Returns false on a miss or when a starts inside.
bool SegmentBox(const btVector3& a, const btVector3& b, const btVector3& half, btScalar& enter, int& axis) {
  btScalar t0 = 0.0f, t1 = 1.0f;
  axis = -1;
  btVector3 d = b - a;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-12f) {
      if (a[i] < -half[i] || a[i] > half[i]) return false;
      continue;
    }
    btScalar inv = 1.0f / d[i];
    btScalar n = (-half[i] - a[i]) * inv, f = (half[i] - a[i]) * inv;
    if (n > f) std::swap(n, f);
    if (n > t0) {
      t0 = n;
      axis = i;
    }
    t1 = std::min(t1, f);
    if (t0 > t1) return false;
  }
  if (axis < 0) return false;
  enter = t0;
  return true;
}

void SetupRay(btBroadphaseRayCallback& cb, const btVector3& from, const btVector3& to) {
  btVector3 dir = (to - from).normalized();
  for (int i = 0; i < 3; ++i) {
    cb.m_rayDirectionInverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
    cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0.0f;
  }
  cb.m_lambda_max = dir.dot(to - from);
}

// Bullet's ray test, with level boxes answered exactly by a slab test instead of its general
// convex cast (the common case, several times faster).
struct FastRay : btBroadphaseRayCallback {
  btVector3 from, to;
  btTransform fromT, toT;
  btCollisionWorld::RayResultCallback* cb;
  FastRay(const btVector3& a, const btVector3& b, btCollisionWorld::RayResultCallback* c)
      : from(a), to(b), fromT(btQuaternion::getIdentity(), a), toT(btQuaternion::getIdentity(), b), cb(c) {
    SetupRay(*this, a, b);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (cb->m_closestHitFraction == 0.0f) return false;
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!cb->needsCollision(obj->getBroadphaseHandle())) return true;
    const btCollisionShape* shape = obj->getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      const btTransform& t = obj->getWorldTransform();
      btTransform inv = t.inverse();
      btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      btScalar enter;
      int axis;
      if (SegmentBox(inv * from, inv * to, half, enter, axis) && enter < cb->m_closestHitFraction) {
        btVector3 local = inv * from;
        btVector3 n(0, 0, 0);
        n[axis] = local[axis] < 0.0f ? -1.0f : 1.0f;
        btCollisionWorld::LocalRayResult r(obj, nullptr, n, enter);
        cb->addSingleResult(r, false);
      }
      return true;
    }
    btCollisionWorld::rayTestSingle(fromT, toT, obj, const_cast<btCollisionShape*>(shape),
                                    obj->getWorldTransform(), *cb);
    return true;
  }
};

// Bullet's convex sweep, ordered: each candidate first gets a cheap lower bound on where the
// sphere could first touch it (its box, or its bounds, grown by the radius); exact casts then run
// nearest bound first and stop once a hit is nearer than every bound left.
struct FastSweep : btBroadphaseRayCallback {
  struct Candidate {
    btScalar enter;
    btCollisionObject* obj;
  };
  static constexpr int kMaxCandidates = 128;
  const btConvexShape* shape;
  btScalar radius;
  btTransform fromT, toT;
  btCollisionWorld::ConvexResultCallback* cb;
  Candidate candidates[kMaxCandidates];
  int count = 0;
  FastSweep(const btConvexShape* s, btScalar r, const btVector3& a, const btVector3& b,
            btCollisionWorld::ConvexResultCallback* c)
      : shape(s),
        radius(r),
        fromT(btQuaternion::getIdentity(), a),
        toT(btQuaternion::getIdentity(), b),
        cb(c) {
    SetupRay(*this, a, b);
  }
  void Cast(btCollisionObject* obj) {
    btCollisionWorld::objectQuerySingle(shape, fromT, toT, obj, obj->getCollisionShape(),
                                        obj->getWorldTransform(), *cb, 0.0f);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!cb->needsCollision(obj->getBroadphaseHandle())) return true;
    const btCollisionShape* target = obj->getCollisionShape();
    btVector3 grow(radius, radius, radius);
    btVector3 a, b, half;
    if (target->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      btTransform inv = obj->getWorldTransform().inverse();
      a = inv * fromT.getOrigin();
      b = inv * toT.getOrigin();
      half = static_cast<const btBoxShape*>(target)->getHalfExtentsWithMargin() + grow;
    } else {
      btVector3 mid = (proxy->m_aabbMin + proxy->m_aabbMax) * 0.5f;
      a = fromT.getOrigin() - mid;
      b = toT.getOrigin() - mid;
      half = (proxy->m_aabbMax - proxy->m_aabbMin) * 0.5f + grow;
    }
    btScalar enter = 0.0f;
    int axis;
    bool inside =
        std::fabs(a.x()) <= half.x() && std::fabs(a.y()) <= half.y() && std::fabs(a.z()) <= half.z();
    if (!inside && !SegmentBox(a, b, half, enter, axis)) return true;
    if (count < kMaxCandidates)
      candidates[count++] = {enter, obj};
    else
      Cast(obj);
    return true;
  }
  void Finish() {
    std::sort(candidates, candidates + count,
              [](const Candidate& x, const Candidate& y) { return x.enter < y.enter; });
    for (int i = 0; i < count; ++i) {
      if (candidates[i].enter > cb->m_closestHitFraction) break;
      Cast(candidates[i].obj);
    }
  }
};

uint64_t HashBytes(uint64_t h, const void* data, size_t n) {
  auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

Collider* ResolveCollider(const btCollisionObject* object, int childIndex) {
  if (!object) return nullptr;
  auto* tag = static_cast<const ObjectTag*>(object->getUserPointer());
  if (!tag) return nullptr;
  if (tag->collider) return tag->collider;
  if (!tag->body) return nullptr;
  const BodyState& st = PhysicsAccess::State(tag->body);
  if (st.children.empty()) return nullptr;
  if (childIndex < 0 || childIndex >= static_cast<int>(st.children.size())) return st.children[0];
  return st.children[static_cast<size_t>(childIndex)];
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
  auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
  if (!o0 || !o1) return false;
  auto* t0 = static_cast<const ObjectTag*>(o0->getUserPointer());
  auto* t1 = static_cast<const ObjectTag*>(o1->getUserPointer());
  if (!t0 || !t1) return false;
  int l0 = o0->getUserIndex2() & 31, l1 = o1->getUserIndex2() & 31;
  if (!((layerMask[l0] >> l1) & 1u)) return false;
  // A trigger never reports its own body.
  if (t0->collider && t1->body && PhysicsAccess::State(t0->collider).owner == t1->body) return false;
  if (t1->collider && t0->body && PhysicsAccess::State(t1->collider).owner == t0->body) return false;
  if (!o0->isStaticOrKinematicObject() || !o1->isStaticOrKinematicObject()) return true;
  bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
  return trigger && (t0->body || t1->body);
}

PhysicsWorld::Impl::Impl() {
  std::fill(std::begin(layerMask), std::end(layerMask), ~0u);
  filter.layerMask = layerMask;
  world.getPairCache()->setOverlapFilterCallback(&filter);
  world.getSolverInfo().m_splitImpulse = 1;
}

PhysicsWorld::Impl::~Impl() {
  for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
    world.removeCollisionObject(world.getCollisionObjectArray()[i]);
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) { impl_->world.setGravity(ToBt(gravity_)); }

PhysicsWorld::~PhysicsWorld() {
  Impl& m = *impl_;
  for (CharacterJoint* j : m.joints) {
    m.RemoveJoint(j);
    PhysicsAccess::State(j).registered = false;
    j->physics_ = nullptr;
  }
  for (Rigidbody* b : m.bodies) {
    BodyState& st = PhysicsAccess::State(b);
    if (st.inWorld) m.world.removeRigidBody(st.body.get());
    st.inWorld = false;
    st.registered = false;
    st.vehicle.reset();
    PhysicsAccess::ClearWorld(b);
  }
  for (Collider* c : m.colliders) {
    ColliderState& st = PhysicsAccess::State(c);
    if (st.inWorld) m.world.removeCollisionObject(st.object.get());
    st.inWorld = false;
    st.registered = false;
    st.owner = nullptr;
    st.inBody = false;
    PhysicsAccess::ClearWorld(c);
  }
  for (WheelCollider* w : m.wheels) w->physics_ = nullptr;
  for (Collider2D* c : m.colliders2D) c->physics_ = nullptr;
  for (Rigidbody2D* b : m.bodies2D) b->physics_ = nullptr;
}

void PhysicsWorld::Attach(World& world) {
  world.AddSubsystem(this);
  world.SetService<PhysicsWorld>(this);
}

void PhysicsWorld::SetGravity(Vec3 g) {
  gravity_ = g;
  impl_->world.setGravity(ToBt(g));
  for (Rigidbody* b : impl_->bodies) {
    BodyState& st = PhysicsAccess::State(b);
    if (st.body && !b->UseGravity()) st.body->setGravity(btVector3(0, 0, 0));
  }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Error("Physics.IgnoreLayerCollision: layers must be 0..31 (got " + std::to_string(a) + ", " +
               std::to_string(b) + ")");
    return;
  }
  uint32_t* m = impl_->layerMask;
  if (ignore) {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  } else {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  }
  impl_->matrixDirty = true;
  dirty_ = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return !impl_->LayersCollide(a, b);
}

// ---- registration

void PhysicsWorld::Register(Collider* c) {
  ColliderState& st = PhysicsAccess::State(c);
  if (st.registered) return;
  st.registered = true;
  st.controller = dynamic_cast<CharacterController*>(c);
  impl_->colliders.push_back(c);
  dirty_ = true;
}

void PhysicsWorld::Unregister(Collider* c) {
  ColliderState& st = PhysicsAccess::State(c);
  if (!st.registered) return;
  Impl& m = *impl_;
  if (st.inWorld) m.RemoveStandalone(c);
  if (st.inBody && st.owner) PhysicsAccess::State(st.owner).rebuild = true;
  st.inBody = false;
  st.owner = nullptr;
  st.registered = false;
  m.DropPairs(c);
  EraseValue(m.colliders, c);
  for (Rigidbody* b : m.bodies) {
    BodyState& bs = PhysicsAccess::State(b);
    auto it = std::find(bs.children.begin(), bs.children.end(), c);
    if (it != bs.children.end()) {
      // The compound still points at the shape; rebuild it before the shape goes away.
      *it = nullptr;
      bs.rebuild = true;
      m.BuildBody(b);
    }
  }
  dirty_ = true;
}

void PhysicsWorld::Register(CharacterJoint* j) {
  JointState& st = PhysicsAccess::State(j);
  if (st.registered) return;
  st.registered = true;
  impl_->joints.push_back(j);
  dirty_ = true;
}

void PhysicsWorld::Unregister(CharacterJoint* j) {
  JointState& st = PhysicsAccess::State(j);
  if (!st.registered) return;
  impl_->RemoveJoint(j);
  std::erase(impl_->joints, j);
  st.registered = false;
}

void PhysicsWorld::Impl::RemoveJoint(CharacterJoint* j) {
  JointState& st = PhysicsAccess::State(j);
  if (st.inWorld) world.removeConstraint(st.constraint.get());
  st.inWorld = false;
  st.constraint.reset();
  st.a = st.b = nullptr;
}

void PhysicsWorld::Impl::DropJointsOf(const btRigidBody* body) {
  for (CharacterJoint* j : joints) {
    JointState& st = PhysicsAccess::State(j);
    if (st.a == body || st.b == body) RemoveJoint(j);
  }
}

void PhysicsWorld::Impl::SyncJoints() {
  for (CharacterJoint* j : joints) {
    JointState& st = PhysicsAccess::State(j);
    Rigidbody* ra = j->GetComponent<Rigidbody>();
    Rigidbody* rb = j->connectedBody.Get();
    BodyState* sa = ra ? &PhysicsAccess::State(ra) : nullptr;
    BodyState* sb = rb ? &PhysicsAccess::State(rb) : nullptr;
    bool want = j->isActiveAndEnabled() && sa && sb && ra != rb && sa->inWorld && sb->inWorld && sa->body &&
                sb->body && ra->isActiveAndEnabled() && rb->isActiveAndEnabled();
    if (!want) {
      RemoveJoint(j);
      continue;
    }
    if (st.inWorld && st.a == sa->body.get() && st.b == sb->body.get() &&
        st.kinematicA == ra->IsKinematic() && st.kinematicB == rb->IsKinematic())
      continue;
    RemoveJoint(j);
    Transform* t = j->transform();
    btTransform pivot = ToBt(t->Position(), t->Rotation());
    btTransform frameA = sa->body->getWorldTransform().inverse() * pivot;
    btTransform frameB = sb->body->getWorldTransform().inverse() * pivot;
    st.constraint = std::make_unique<btConeTwistConstraint>(*sa->body, *sb->body, frameA, frameB);
    float swing = std::max(j->swingLimit, 0.0f) * Mathf::Deg2Rad;
    st.constraint->setLimit(swing, swing, std::max(j->twistLimit, 0.0f) * Mathf::Deg2Rad);
    world.addConstraint(st.constraint.get(), true);
    st.a = sa->body.get();
    st.b = sb->body.get();
    st.kinematicA = ra->IsKinematic();
    st.kinematicB = rb->IsKinematic();
    st.inWorld = true;
  }
}

void PhysicsWorld::Register(Rigidbody* b) {
  BodyState& st = PhysicsAccess::State(b);
  if (st.registered) return;
  st.registered = true;
  st.rebuild = true;
  impl_->bodies.push_back(b);
  dirty_ = true;
}

void PhysicsWorld::Unregister(Rigidbody* b) {
  BodyState& st = PhysicsAccess::State(b);
  if (!st.registered) return;
  Impl& m = *impl_;
  if (st.body) m.DropJointsOf(st.body.get());
  m.RemoveBody(b);
  for (Collider* c : m.colliders) {
    ColliderState& cs = PhysicsAccess::State(c);
    if (cs.owner == b) {
      cs.owner = nullptr;
      cs.inBody = false;
      cs.seenVersion = ~0u;
    }
  }
  st.children.clear();
  st.registered = false;
  EraseValue(m.bodies, b);
  dirty_ = true;
}

void PhysicsWorld::Register(WheelCollider* w) {
  if (std::find(impl_->wheels.begin(), impl_->wheels.end(), w) != impl_->wheels.end()) return;
  impl_->wheels.push_back(w);
  for (Rigidbody* b : impl_->bodies) PhysicsAccess::State(b).wheelsDirty = true;
  dirty_ = true;
}

void PhysicsWorld::Unregister(WheelCollider* w) {
  Impl& m = *impl_;
  EraseValue(m.wheels, w);
  for (Rigidbody* b : m.bodies) {
    BodyState& st = PhysicsAccess::State(b);
    if (std::find(st.wheels.begin(), st.wheels.end(), w) != st.wheels.end()) {
      st.wheelsDirty = true;
      m.BuildVehicle(b);
    }
  }
  dirty_ = true;
}

void PhysicsWorld::Register(Collider2D* c) {
  if (std::find(impl_->colliders2D.begin(), impl_->colliders2D.end(), c) == impl_->colliders2D.end())
    impl_->colliders2D.push_back(c);
}
void PhysicsWorld::Unregister(Collider2D* c) {
  EraseValue(impl_->colliders2D, c);
  auto drop = [c](const Impl::Pair2D& p) { return p.a == c || p.b == c; };
  auto& v = impl_->pairs2D;
  v.erase(std::remove_if(v.begin(), v.end(), drop), v.end());
}
void PhysicsWorld::Register(Rigidbody2D* b) {
  if (std::find(impl_->bodies2D.begin(), impl_->bodies2D.end(), b) == impl_->bodies2D.end())
    impl_->bodies2D.push_back(b);
}
void PhysicsWorld::Unregister(Rigidbody2D* b) { EraseValue(impl_->bodies2D, b); }

void PhysicsWorld::OnComponentDestroyed(Component* c) {
  // Components leave in their OnDestroy; this covers ones destroyed before they woke.
  if (auto* col = dynamic_cast<Collider*>(c))
    Unregister(col);
  else if (auto* b = dynamic_cast<Rigidbody*>(c))
    Unregister(b);
  else if (auto* w = dynamic_cast<WheelCollider*>(c))
    Unregister(w);
  else if (auto* j = dynamic_cast<CharacterJoint*>(c))
    Unregister(j);
  else if (auto* c2 = dynamic_cast<Collider2D*>(c))
    Unregister(c2);
  else if (auto* b2 = dynamic_cast<Rigidbody2D*>(c))
    Unregister(b2);
}

// ---- Bullet objects

void PhysicsWorld::Impl::DropPairs(const Collider* c) {
  auto drop = [c](const PairRecord& p) { return p.a == c || p.b == c; };
  pairs.erase(std::remove_if(pairs.begin(), pairs.end(), drop), pairs.end());
  auto dropEvent = [c](const Event& e) { return e.rec.a == c || e.rec.b == c; };
  events.erase(std::remove_if(events.begin(), events.end(), dropEvent), events.end());
}

void PhysicsWorld::Impl::WakeAround(const btCollisionObject* o) {
  if (!o->hasContactResponse() || !o->isStaticObject()) return;
  btVector3 lo, hi;
  o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
  btVector3 pad(0.1f, 0.1f, 0.1f);
  lo -= pad;
  hi += pad;
  for (Rigidbody* b : bodies) {
    BodyState& st = PhysicsAccess::State(b);
    if (!st.inWorld || st.body->isActive()) continue;
    btVector3 blo, bhi;
    st.body->getAabb(blo, bhi);
    if (TestAabbAgainstAabb2(lo, hi, blo, bhi)) st.body->activate(true);
  }
}

void PhysicsWorld::Impl::PlaceStandalone(Collider* c) {
  ColliderState& st = PhysicsAccess::State(c);
  if (st.inWorld && st.object) WakeAround(st.object.get());
  Transform* t = c->transform();
  Vec3 p = t->TransformPoint(PhysicsAccess::Center(c));
  Quat q = st.controller ? Quat::Identity() : t->Rotation();
  if (st.object) {
    st.object->setWorldTransform(ToBt(p, q));
    st.object->setInterpolationWorldTransform(st.object->getWorldTransform());
    if (st.inWorld) {
      world.updateSingleAabb(st.object.get());
      WakeAround(st.object.get());
    }
  }
  if (st.sensor) st.sensor->setWorldTransform(ToBt(p, q));
  st.seenVersion = t->Version();
}

void PhysicsWorld::Impl::AddStandalone(Collider* c) {
  ColliderState& st = PhysicsAccess::State(c);
  if (!st.shape) return;
  if (!st.object) st.object = std::make_unique<btCollisionObject>();
  btCollisionObject* o = st.object.get();
  if (st.inWorld) {
    world.removeCollisionObject(o);
    st.inWorld = false;
  }
  o->setCollisionShape(st.shape.get());
  o->setUserPointer(&st.tag);
  st.layer = LayerOf(c);
  o->setUserIndex2(st.layer);
  bool cc = st.controller != nullptr;
  int flags = o->getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (c->IsTrigger()) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setActivationState(DISABLE_DEACTIVATION);
  } else if (cc) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    o->setActivationState(DISABLE_DEACTIVATION);
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
  }
  o->setCollisionFlags(flags);
  PlaceStandalone(c);
  world.addCollisionObject(o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  st.inWorld = true;
}

void PhysicsWorld::Impl::RemoveStandalone(Collider* c) {
  ColliderState& st = PhysicsAccess::State(c);
  if (st.inWorld && st.object) {
    WakeAround(st.object.get());
    world.removeCollisionObject(st.object.get());
  }
  st.inWorld = false;
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody* b) {
  BodyState& st = PhysicsAccess::State(b);
  if (st.vehicle) {
    st.vehicle.reset();
    st.wheelsDirty = true;
  }
  if (st.inWorld) world.removeRigidBody(st.body.get());
  st.inWorld = false;
  for (Collider* c : st.children)
    if (c) DropPairs(c);
}

void PhysicsWorld::Impl::BuildBody(Rigidbody* b) {
  BodyState& st = PhysicsAccess::State(b);
  st.rebuild = false;
  bool hadVehicle = st.vehicle != nullptr;
  btVector3 v(0, 0, 0), w(0, 0, 0);
  if (st.body) {
    v = st.body->getLinearVelocity();
    w = st.body->getAngularVelocity();
  }
  RemoveBody(b);
  Transform* t = b->transform();
  btTransform pose = ToBt(t->Position(), t->Rotation());
  btTransform inv = pose.inverse();
  auto compound = std::make_unique<btCompoundShape>(true);
  st.children.clear();
  st.childLocal.clear();
  for (Collider* c : colliders) {
    ColliderState& cs = PhysicsAccess::State(c);
    if (!cs.inBody || cs.owner != b || !cs.shape) continue;
    Transform* ct = c->transform();
    btTransform local = inv * ToBt(ct->TransformPoint(PhysicsAccess::Center(c)), ct->Rotation());
    compound->addChildShape(local, cs.shape.get());
    st.children.push_back(c);
    st.childLocal.push_back(local);
  }
  float mass = b->IsKinematic() ? 0.0f : std::max(b->Mass(), 1e-4f);
  btVector3 inertia(0, 0, 0);
  if (mass > 0.0f) {
    if (compound->getNumChildShapes() > 0)
      compound->calculateLocalInertia(mass, inertia);
    else
      inertia = btVector3(mass, mass, mass) * 0.4f;  // a body with no colliders yet
  }
  if (!st.body) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
    st.body = std::make_unique<btRigidBody>(info);
  } else {
    st.body->setCollisionShape(compound.get());
    st.body->setMassProps(mass, inertia);
    st.body->updateInertiaTensor();
  }
  st.compound = std::move(compound);
  btRigidBody* body = st.body.get();
  body->setWorldTransform(pose);
  body->setInterpolationWorldTransform(pose);
  body->setUserPointer(&st.tag);
  st.layer = b->gameObject()->Layer() & 31;
  body->setUserIndex2(st.layer);
  int flags = body->getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b->IsKinematic()) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setActivationState(DISABLE_DEACTIVATION);
  } else {
    body->forceActivationState(ACTIVE_TAG);
    body->setDeactivationTime(0);
  }
  if (st.children.empty())
    flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  else
    flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
  body->setCollisionFlags(flags);
  body->setDamping(1.0f - std::exp(-std::max(b->drag, 0.0f)),
                   1.0f - std::exp(-std::max(b->angularDrag, 0.0f)));
  if (!b->IsKinematic()) {
    body->setLinearVelocity(v);
    body->setAngularVelocity(w);
  }
  int bf = body->getFlags();
  body->setFlags(b->UseGravity() ? (bf & ~BT_DISABLE_WORLD_GRAVITY) : (bf | BT_DISABLE_WORLD_GRAVITY));
  world.addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  body->setGravity(b->UseGravity() ? world.getGravity() : btVector3(0, 0, 0));
  st.inWorld = true;
  st.writtenVersion = t->Version();
  if (hadVehicle) st.wheelsDirty = true;
}

void PhysicsWorld::Impl::BuildVehicle(Rigidbody* b) {
  BodyState& st = PhysicsAccess::State(b);
  st.wheelsDirty = false;
  st.vehicle.reset();
  st.wheels.clear();
  for (WheelCollider* w : wheels)
    if (w->isActiveAndEnabled() && w->attachedRigidbody() == b) st.wheels.push_back(w);
  if (st.wheels.empty() || !st.inWorld || b->IsKinematic()) return;

  struct Raycaster : btVehicleRaycaster {
    const Impl* impl;
    const btCollisionObject* self;
    int layer;
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
      struct Cb : btCollisionWorld::ClosestRayResultCallback {
        const Impl* impl;
        const btCollisionObject* self;
        int layer;
        Cb(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
          auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
          return o && o != self && o->getUserPointer() && o->hasContactResponse() &&
                 impl->LayersCollide(layer, o->getUserIndex2());
        }
      } cb(from, to);
      cb.impl = impl;
      cb.self = self;
      cb.layer = layer;
      impl->world.rayTest(from, to, cb);
      if (!cb.hasHit()) return nullptr;
      result.m_hitPointInWorld = cb.m_hitPointWorld;
      result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
      result.m_distFraction = cb.m_closestHitFraction;
      return const_cast<btCollisionObject*>(cb.m_collisionObject);
    }
  };
  auto rc = std::make_unique<Raycaster>();
  rc->impl = this;
  rc->self = st.body.get();
  rc->layer = st.layer;
  btRaycastVehicle::btVehicleTuning tuning;
  st.vehicle = std::make_unique<btRaycastVehicle>(tuning, st.body.get(), rc.get());
  st.raycaster = std::move(rc);
  st.vehicle->setCoordinateSystem(0, 1, 2);
  Transform* bt = b->transform();
  Quat invRot = Quat::Inverse(bt->Rotation());
  float mass = std::max(b->Mass(), 1e-4f);
  for (WheelCollider* w : st.wheels) {
    Vec3 local = invRot * (w->transform()->Position() - bt->Position());
    btWheelInfo& info = st.vehicle->addWheel(ToBt(local), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                             std::max(w->suspensionDistance, 0.0f),
                                             std::max(w->radius, 0.01f), tuning, false);
    info.m_suspensionStiffness = std::max(w->suspensionSpring.spring, 0.0f) / mass;
    info.m_wheelsDampingCompression = std::max(w->suspensionSpring.damper, 0.0f) / mass;
    info.m_wheelsDampingRelaxation = info.m_wheelsDampingCompression;
    info.m_maxSuspensionTravelCm = std::max(w->suspensionDistance, 0.0f) * 100.0f;
    info.m_maxSuspensionForce = 1e7f;
    info.m_frictionSlip = 1.2f * std::max(w->forwardFriction.stiffness, 0.0f);
    info.m_rollInfluence = 0.1f;
  }
}

// ---- syncing the scene into Bullet

void PhysicsWorld::Sync() {
  Impl& m = *impl_;
  bool full = dirty_;
  dirty_ = false;
  if (m.matrixDirty) {
    m.matrixDirty = false;
    auto& objs = m.world.getCollisionObjectArray();
    for (int i = 0; i < objs.size(); ++i) m.world.refreshBroadphaseProxy(objs[i]);
  }

  for (Rigidbody* b : m.bodies) {
    BodyState& st = PhysicsAccess::State(b);
    if (!b->isActiveAndEnabled()) {
      if (st.inWorld) m.RemoveBody(b);
      continue;
    }
    if (!st.inWorld) st.rebuild = true;
    if (st.body && st.layer != (b->gameObject()->Layer() & 31)) {
      st.layer = b->gameObject()->Layer() & 31;
      st.body->setUserIndex2(st.layer);
      if (st.inWorld) m.world.refreshBroadphaseProxy(st.body.get());
    }
  }

  for (Collider* c : m.colliders) {
    ColliderState& st = PhysicsAccess::State(c);
    CharacterController* cc = st.controller;
    bool want = c->isActiveAndEnabled() && (!cc || cc->detectCollisions);
    Transform* t = c->transform();
    uint32_t version = t->Version();
    if (!want) {
      if (st.inWorld) m.RemoveStandalone(c);
      if (st.inBody && st.owner) PhysicsAccess::State(st.owner).rebuild = true;
      if (st.inWorld || st.inBody) m.DropPairs(c);
      st.inBody = false;
      st.owner = nullptr;
      st.seenVersion = ~0u;
      continue;
    }
    if (PhysicsAccess::ShapeOutdated(c)) st.shapeDirty = true;
    bool moved = version != st.seenVersion;
    if (full || moved || st.shapeDirty) {
      Rigidbody* owner = cc ? nullptr : c->gameObject()->GetComponentInParent<Rigidbody>();
      if (owner && !PhysicsAccess::State(owner).registered) owner = nullptr;
      bool inBody = owner && !c->IsTrigger();
      if (inBody && !PhysicsAccess::CanBeDynamic(c) && !owner->IsKinematic()) {
        if (st.shapeDirty || owner != st.owner)
          Log::Error("Physics: " + std::string(c->TypeName()) + " on '" + c->gameObject()->Name() +
                     "' cannot be part of the moving body on '" + owner->gameObject()->Name() +
                     "'; it stays where it is as a fixed collider");
        inBody = false;
      }
      Vec3 scale = t->LossyScale();
      bool rebuildShape = st.shapeDirty || !(scale == st.builtScale);
      if (rebuildShape) {
        st.shapeDirty = false;
        st.builtScale = scale;
        btCollisionShape* shape = PhysicsAccess::Build(c, scale);
        if (st.inWorld) m.RemoveStandalone(c);
        if (st.inBody && st.owner) {
          // The compound must drop the old shape before it is freed.
          BodyState& os = PhysicsAccess::State(st.owner);
          st.inBody = false;
          m.BuildBody(st.owner);
          os.rebuild = true;
        }
        st.shape.reset(shape);
        if (!shape) {
          st.owner = nullptr;
          continue;
        }
      }
      if (inBody != st.inBody || owner != st.owner || rebuildShape) {
        if (st.inBody && st.owner) PhysicsAccess::State(st.owner).rebuild = true;
        if (inBody) PhysicsAccess::State(owner).rebuild = true;
        if (!inBody && st.inWorld && st.inBody != inBody) m.RemoveStandalone(c);
        st.owner = owner;
        st.inBody = inBody;
        if (inBody && st.inWorld) m.RemoveStandalone(c);
      }
      if (!st.inBody) {
        if (!st.inWorld || st.layer != LayerOf(c))
          m.AddStandalone(c);
        else
          m.PlaceStandalone(c);
      }
      st.seenVersion = version;
    }
  }

  for (Rigidbody* b : m.bodies) {
    BodyState& st = PhysicsAccess::State(b);
    if (!b->isActiveAndEnabled()) continue;
    if (st.rebuild) m.BuildBody(b);
    btRigidBody* body = st.body.get();
    Transform* t = b->transform();
    body->setDamping(1.0f - std::exp(-std::max(b->drag, 0.0f)),
                     1.0f - std::exp(-std::max(b->angularDrag, 0.0f)));
    if (b->IsKinematic()) {
      btTransform pose = ToBt(t->Position(), t->Rotation());
      body->setWorldTransform(pose);
      if (body->getMotionState() == nullptr) body->setInterpolationWorldTransform(pose);
      st.writtenVersion = t->Version();
    } else if (t->Version() != st.writtenVersion) {
      body->setWorldTransform(ToBt(t->Position(), t->Rotation()));
      body->setInterpolationWorldTransform(body->getWorldTransform());
      body->activate(true);
      st.writtenVersion = t->Version();
    }
  }

  m.SyncJoints();

  bool anyWheelsDirty = false;
  for (Rigidbody* b : m.bodies) anyWheelsDirty |= PhysicsAccess::State(b).wheelsDirty;
  if (full || anyWheelsDirty) {
    for (Rigidbody* b : m.bodies) {
      BodyState& st = PhysicsAccess::State(b);
      bool has = false;
      for (WheelCollider* w : m.wheels) has |= w->isActiveAndEnabled() && w->attachedRigidbody() == b;
      if (st.wheelsDirty || has != (st.vehicle != nullptr)) m.BuildVehicle(b);
    }
  }
}

// ---- the step

void PhysicsWorld::FixedStep(World& w, float dt) {
  Impl& m = *impl_;
  Sync();

  for (Rigidbody* b : m.bodies) {
    BodyState& st = PhysicsAccess::State(b);
    if (!st.vehicle) continue;
    for (int i = 0; i < static_cast<int>(st.wheels.size()); ++i) {
      WheelCollider* wc = st.wheels[static_cast<size_t>(i)];
      float r = std::max(wc->radius, 0.01f);
      st.vehicle->applyEngineForce(wc->motorTorque / r, i);
      st.vehicle->setBrake(std::max(wc->brakeTorque, 0.0f) / r * dt, i);
      st.vehicle->setSteeringValue(wc->steerAngle * Mathf::Deg2Rad, i);
    }
    if (!b->isActiveAndEnabled() || !st.inWorld) continue;
    st.body->activate(true);
    // The wheels push before the step rather than as a step action, and they see the velocity
    // with this step's gravity already in it: so brakes hold against gravity on a slope instead of
    // creeping, and a parked car does not read g * dt upwards after the step.
    btVector3 fall = st.body->getGravity() * dt;
    st.body->setLinearVelocity(st.body->getLinearVelocity() + fall);
    st.vehicle->updateVehicle(dt);
    st.body->setLinearVelocity(st.body->getLinearVelocity() - fall);
  }

  for (Rigidbody* b : m.bodies) {
    BodyState& st = PhysicsAccess::State(b);
    if (st.body) st.preStepVelocity = FromBt(st.body->getLinearVelocity());
  }
  m.world.stepSimulation(dt, 0, dt);

  // Parents first: a child's pose is written after its parent has moved it, and every version is
  // read once all are written, so a moving body under another moving body (a ragdoll's limbs) is
  // not taken for one moved from outside.
  m.writeOrder.clear();
  for (Rigidbody* b : m.bodies) {
    BodyState& st = PhysicsAccess::State(b);
    if (!st.inWorld || b->IsKinematic()) continue;
    int depth = 0;
    for (const Transform* p = b->transform()->Parent(); p; p = p->Parent()) ++depth;
    // Depth first, then registration order: a total order, so the sort needs no scratch memory.
    m.writeOrder.emplace_back((depth << 20) | static_cast<int>(m.writeOrder.size()), b);
  }
  std::sort(m.writeOrder.begin(), m.writeOrder.end(),
            [](const auto& x, const auto& y) { return x.first < y.first; });
  for (const auto& [depth, b] : m.writeOrder) {
    const btTransform& pose = PhysicsAccess::State(b).body->getWorldTransform();
    Transform* t = b->transform();
    t->SetPosition(FromBt(pose.getOrigin()));
    t->SetRotation(FromBt(pose.getRotation()).Normalized());
  }
  for (const auto& [depth, b] : m.writeOrder)
    PhysicsAccess::State(b).writtenVersion = b->transform()->Version();
  for (Rigidbody* b : m.bodies) {
    BodyState& st = PhysicsAccess::State(b);
    if (!st.vehicle) continue;
    for (int i = 0; i < st.vehicle->getNumWheels(); ++i) {
      WheelCollider* wc = st.wheels[static_cast<size_t>(i)];
      const btWheelInfo& info = st.vehicle->getWheelInfo(i);
      wc->grounded_ = info.m_raycastInfo.m_isInContact;  // read first: the pose update clears it
      st.vehicle->updateWheelTransform(i, false);
      wc->rpm_ = dt > 0.0f ? info.m_deltaRotation / dt * 60.0f / (2.0f * Mathf::PI) : 0.0f;
      wc->posePosition_ = FromBt(info.m_worldTransform.getOrigin());
      wc->poseRotation_ = FromBt(info.m_worldTransform.getRotation()).Normalized();
      wc->poseValid_ = true;
    }
  }

  m.CollectPairs();
  m.Step2D(w, Gravity2D(), dt);
  m.Deliver(w);
  m.Deliver2D();
}

void PhysicsWorld::Impl::AddPair(Collider* a, Collider* b, const btPersistentManifold* mf, bool aIsBody0) {
  if (!a || !b || a == b) return;
  bool swapped = a->InstanceId() > b->InstanceId();
  if (swapped) {
    std::swap(a, b);
    aIsBody0 = !aIsBody0;
  }
  PairRecord* rec = nullptr;
  for (PairRecord& p : nextPairs)
    if (p.idA == a->InstanceId() && p.idB == b->InstanceId()) {
      rec = &p;
      break;
    }
  if (!rec) {
    nextPairs.emplace_back();
    rec = &nextPairs.back();
    rec->a = a;
    rec->b = b;
    rec->idA = a->InstanceId();
    rec->idB = b->InstanceId();
    rec->trigger = a->IsTrigger() || b->IsTrigger();
    auto fill = [](Collision& c, Collider* self, Collider* other) {
      c.collider = other;
      c.thisCollider = self;
      c.gameObject = other->HitObject();
      c.rigidbody = other->attachedRigidbody();
      c.contactCount = 0;
    };
    fill(rec->forA, a, b);
    fill(rec->forB, b, a);
  }
  if (!mf || rec->trigger) return;
  const btCollisionObject* o0 = mf->getBody0();
  const btCollisionObject* o1 = mf->getBody1();
  for (int i = 0; i < mf->getNumContacts() && rec->forA.contactCount < Collision::kMaxContacts; ++i) {
    const btManifoldPoint& pt = mf->getContactPoint(i);
    if (pt.getDistance() > kTouchDistance) continue;
    if (ResolveCollider(o0, pt.m_index0) != (aIsBody0 ? a : b)) continue;
    if (ResolveCollider(o1, pt.m_index1) != (aIsBody0 ? b : a)) continue;
    Vec3 n = FromBt(pt.m_normalWorldOnB);  // from body 1 towards body 0
    Vec3 p = FromBt(pt.getPositionWorldOnB());
    // Velocities from before the step: the solver has already stopped the impact.
    auto velocityOf = [](const btCollisionObject* o) {
      auto* tag = static_cast<const ObjectTag*>(o->getUserPointer());
      return tag && tag->body ? PhysicsAccess::State(tag->body).preStepVelocity : Vec3::Zero();
    };
    Vec3 v0 = velocityOf(o0), v1 = velocityOf(o1);
    int k = rec->forA.contactCount++;
    rec->forB.contactCount = rec->forA.contactCount;
    rec->forA.contacts[k] = {p, aIsBody0 ? n : -n, pt.getDistance()};
    rec->forB.contacts[k] = {p, aIsBody0 ? -n : n, pt.getDistance()};
    rec->forA.relativeVelocity = aIsBody0 ? v0 - v1 : v1 - v0;
    rec->forB.relativeVelocity = -rec->forA.relativeVelocity;
  }
}

void PhysicsWorld::Impl::CollectControllerPairs(Collider* c) {
  ColliderState& st = PhysicsAccess::State(c);
  auto* cc = static_cast<CharacterController*>(c);
  if (!st.sensor || !st.inWorld || !cc->detectCollisions) return;
  ControllerContacts cb;
  cb.impl = this;
  cb.self = st.sensor.get();
  cb.own = st.object.get();
  cb.layer = LayerOf(c);
  cb.cc = c;
  cb.sink = this;
  world.contactTest(st.sensor.get(), cb);
}

void PhysicsWorld::Impl::CollectPairs() {
  nextPairs.clear();
  int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* mf = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* o0 = mf->getBody0();
    const btCollisionObject* o1 = mf->getBody1();
    for (int j = 0; j < mf->getNumContacts(); ++j) {
      const btManifoldPoint& pt = mf->getContactPoint(j);
      if (pt.getDistance() > kTouchDistance) continue;
      Collider* a = ResolveCollider(o0, pt.m_index0);
      Collider* b = ResolveCollider(o1, pt.m_index1);
      AddPair(a, b, mf, true);
    }
  }
  for (Collider* c : colliders)
    if (PhysicsAccess::State(c).controller) CollectControllerPairs(c);

  // A pair that turns from solid to trigger (or back) ends one kind of contact and starts the other.
  auto less = [](const PairRecord& x, const PairRecord& y) {
    if (x.idA != y.idA) return x.idA < y.idA;
    if (x.idB != y.idB) return x.idB < y.idB;
    return x.trigger < y.trigger;
  };
  std::sort(nextPairs.begin(), nextPairs.end(), less);
  // pairs is sorted from the last step: walk both.
  size_t i = 0, j = 0;
  while (i < nextPairs.size() || j < pairs.size()) {
    bool takeNew = j == pairs.size() || (i < nextPairs.size() && less(nextPairs[i], pairs[j]));
    bool takeOld = i == nextPairs.size() || (j < pairs.size() && less(pairs[j], nextPairs[i]));
    if (takeNew) {
      PairRecord& r = nextPairs[i++];
      events.push_back({r.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, r});
    } else if (takeOld) {
      PairRecord& r = pairs[j++];
      if (r.a && r.b) events.push_back({r.trigger ? EventKind::TriggerExit : EventKind::CollisionExit, r});
    } else {
      ++i;
      ++j;
    }
  }
  pairs.swap(nextPairs);
}

void PhysicsWorld::Impl::Deliver(World&) {
  for (size_t e = 0; e < events.size(); ++e) {
    Event ev = events[e];
    for (int side = 0; side < 2; ++side) {
      Collider* self = side == 0 ? ev.rec.a.Get() : ev.rec.b.Get();
      if (!self) break;
      GameObject* targets[2] = {self->gameObject(), nullptr};
      if (Rigidbody* rb = PhysicsAccess::State(self).owner)
        if (rb->gameObject() != targets[0]) targets[1] = rb->gameObject();
      for (GameObject* go : targets) {
        if (!go || !go->activeInHierarchy()) continue;
        found.clear();
        go->GetComponents<Component>(found);
        recipients.clear();
        for (Component* c : found) recipients.emplace_back(c);
        for (Handle<Component>& h : recipients) {
          Collider* a = ev.rec.a.Get();
          Collider* b = ev.rec.b.Get();
          // Either side may have been destroyed or switched off by an earlier call.
          if (!a || !b || !a->isActiveAndEnabled() || !b->isActiveAndEnabled()) break;
          Component* c = h.Get();
          if (!c) continue;
          Collider* other = side == 0 ? b : a;
          const Collision& col = side == 0 ? ev.rec.forA : ev.rec.forB;
          switch (ev.kind) {
            case EventKind::CollisionEnter:
              c->OnCollisionEnter(col);
              break;
            case EventKind::CollisionExit:
              c->OnCollisionExit(col);
              break;
            case EventKind::TriggerEnter:
              c->OnTriggerEnter(other);
              break;
            case EventKind::TriggerExit:
              c->OnTriggerExit(other);
              break;
          }
        }
      }
    }
  }
  events.clear();
  recipients.clear();
}

// ---- 2D

namespace {
struct Shape2D {
  bool circle;
  Vec2 c;
  Vec2 half;
  float r;
};

Shape2D Make2D(Collider2D* col) {
  Transform* t = col->transform();
  Vec3 s = t->LossyScale();
  Vec3 p = t->TransformPoint(Vec3(col->offset.x, col->offset.y, 0.0f));
  Shape2D out{};
  out.c = {p.x, p.y};
  if (auto* circ = dynamic_cast<CircleCollider2D*>(col)) {
    out.circle = true;
    out.r = circ->radius * std::max(std::fabs(s.x), std::fabs(s.y));
  } else if (auto* box = dynamic_cast<BoxCollider2D*>(col)) {
    out.circle = false;
    out.half = {box->size.x * 0.5f * std::fabs(s.x), box->size.y * 0.5f * std::fabs(s.y)};
  }
  return out;
}

// Whether two shapes touch; normal points from b towards a.
bool Overlap2D(const Shape2D& a, const Shape2D& b, Vec2& normal) {
  Vec2 d = a.c - b.c;
  if (a.circle && b.circle) {
    float rr = a.r + b.r;
    if (d.SqrMagnitude() > rr * rr) return false;
    normal = d.SqrMagnitude() > 0 ? d.Normalized() : Vec2(0, 1);
    return true;
  }
  if (!a.circle && !b.circle) {
    float ox = a.half.x + b.half.x - std::fabs(d.x), oy = a.half.y + b.half.y - std::fabs(d.y);
    if (ox < 0 || oy < 0) return false;
    normal = ox < oy ? Vec2(d.x >= 0 ? 1.0f : -1.0f, 0) : Vec2(0, d.y >= 0 ? 1.0f : -1.0f);
    return true;
  }
  const Shape2D& box = a.circle ? b : a;
  const Shape2D& circ = a.circle ? a : b;
  Vec2 local = circ.c - box.c;
  Vec2 closest{Mathf::Clamp(local.x, -box.half.x, box.half.x),
               Mathf::Clamp(local.y, -box.half.y, box.half.y)};
  Vec2 off = local - closest;
  if (off.SqrMagnitude() > circ.r * circ.r) return false;
  Vec2 n = off.SqrMagnitude() > 0 ? off.Normalized() : Vec2(0, 1);  // from box towards circle
  normal = a.circle ? n : -n;
  return true;
}
}  // namespace

void PhysicsWorld::Impl::Step2D(World&, Vec2 gravity, float dt) {
  for (Rigidbody2D* b : bodies2D) {
    if (!b->isActiveAndEnabled()) continue;
    if (!b->isKinematic) b->velocity += gravity * (b->gravityScale * dt);
    Transform* t = b->transform();
    t->SetPosition(t->Position() + Vec3(b->velocity.x * dt, b->velocity.y * dt, 0.0f));
  }
  nextPairs2D.clear();
  for (size_t i = 0; i < colliders2D.size(); ++i) {
    Collider2D* a = colliders2D[i];
    if (!a->isActiveAndEnabled()) continue;
    Shape2D sa = Make2D(a);
    for (size_t j = i + 1; j < colliders2D.size(); ++j) {
      Collider2D* b = colliders2D[j];
      if (!b->isActiveAndEnabled()) continue;
      Rigidbody2D* ra = a->attachedRigidbody();
      Rigidbody2D* rb = b->attachedRigidbody();
      if ((!ra && !rb) || ra == rb) continue;
      Vec2 n;
      if (!Overlap2D(sa, Make2D(b), n)) continue;
      Collider2D* x = a;
      Collider2D* y = b;
      if (x->InstanceId() > y->InstanceId()) {
        std::swap(x, y);
        n = -n;
      }
      nextPairs2D.push_back({x, y, x->InstanceId(), y->InstanceId(), n});
    }
  }
  auto less = [](const Pair2D& p, const Pair2D& q) { return p.idA != q.idA ? p.idA < q.idA : p.idB < q.idB; };
  std::sort(nextPairs2D.begin(), nextPairs2D.end(), less);
  for (const Pair2D& p : nextPairs2D)
    if (!std::binary_search(pairs2D.begin(), pairs2D.end(), p, less)) events2D.push_back(p);
  pairs2D.swap(nextPairs2D);
}

void PhysicsWorld::Impl::Deliver2D() {
  for (size_t e = 0; e < events2D.size(); ++e) {
    Pair2D ev = events2D[e];
    for (int side = 0; side < 2; ++side) {
      Collider2D* self = side == 0 ? ev.a.Get() : ev.b.Get();
      Collider2D* other = side == 0 ? ev.b.Get() : ev.a.Get();
      if (!self || !other || self->isTrigger || other->isTrigger) break;
      GameObject* go = self->gameObject();
      if (!go->activeInHierarchy()) continue;
      found.clear();
      go->GetComponents<Component>(found);
      recipients.clear();
      for (Component* c : found) recipients.emplace_back(c);
      for (Handle<Component>& h : recipients) {
        Collider2D* a = ev.a.Get();
        Collider2D* b = ev.b.Get();
        if (!a || !b || !a->isActiveAndEnabled() || !b->isActiveAndEnabled()) break;
        Component* c = h.Get();
        if (!c) continue;
        Collider2D* o = side == 0 ? b : a;
        Collision2D col;
        col.collider = o;
        col.otherCollider = side == 0 ? a : b;
        col.gameObject = o->gameObject();
        col.rigidbody = o->attachedRigidbody();
        Rigidbody2D* mine = col.otherCollider->attachedRigidbody();
        col.relativeVelocity =
            (mine ? mine->velocity : Vec2()) - (col.rigidbody ? col.rigidbody->velocity : Vec2());
        col.normal = side == 0 ? ev.normal : -ev.normal;
        c->OnCollisionEnter2D(col);
      }
    }
  }
  events2D.clear();
  recipients.clear();
}

// ---- queries

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                uint32_t mask) const {
  // New components join before the first query sees them.
  const_cast<PhysicsWorld*>(this)->SyncIfDirty();
  Vec3 dir = direction.Normalized();
  if (!Finite(origin) || dir.SqrMagnitude() == 0.0f || !(maxDistance > 0.0f)) return std::nullopt;
  float len = std::min(maxDistance, kMaxQueryDistance);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
  ClosestRay cb(from, to);
  cb.filter = {mask, queriesHitTriggers};
  FastRay ray(from, to, &cb);
  impl_->broadphase.rayTest(from, to, ray);
  if (!cb.hasHit() || !cb.collider) return std::nullopt;
  return MakeHit(cb.collider, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction, len);
}

std::optional<RaycastHit> PhysicsWorld::Linecast(Vec3 from, Vec3 to, uint32_t mask) const {
  Vec3 d = to - from;
  float len = d.Magnitude();
  if (len <= 0.0f) return std::nullopt;
  return Raycast(from, d / len, len, mask);
}

size_t PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask,
                                std::vector<RaycastHit>& out) const {
  // New components join before the first query sees them.
  const_cast<PhysicsWorld*>(this)->SyncIfDirty();
  out.clear();
  Vec3 dir = direction.Normalized();
  if (!Finite(origin) || dir.SqrMagnitude() == 0.0f || !(maxDistance > 0.0f)) return 0;
  float len = std::min(maxDistance, kMaxQueryDistance);
  AllRay cb;
  cb.filter = {mask, queriesHitTriggers};
  cb.out = &out;
  cb.from = ToBt(origin);
  cb.to = ToBt(origin + dir * len);
  cb.length = len;
  impl_->world.rayTest(cb.from, cb.to, cb);
  std::sort(out.begin(), out.end(),
            [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return out.size();
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction,
                                                   float maxDistance, uint32_t mask) const {
  // New components join before the first query sees them.
  const_cast<PhysicsWorld*>(this)->SyncIfDirty();
  Vec3 dir = direction.Normalized();
  if (!Finite(origin) || dir.SqrMagnitude() == 0.0f || !(maxDistance > 0.0f) || !(radius > 0.0f))
    return std::nullopt;
  float len = std::min(maxDistance, kMaxQueryDistance);
  btSphereShape sphere(radius);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
  ClosestConvex cb(from, to);
  cb.filter = {mask, queriesHitTriggers};
  FastSweep sweep(&sphere, radius, from, to, &cb);
  btVector3 lo(-radius, -radius, -radius), hi(radius, radius, radius);
  impl_->broadphase.rayTest(from, to, sweep, lo, hi);
  sweep.Finish();
  if (!cb.hasHit() || !cb.collider) return std::nullopt;
  return MakeHit(cb.collider, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction, len);
}

size_t PhysicsWorld::SphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                   uint32_t mask, std::vector<RaycastHit>& out) const {
  // New components join before the first query sees them.
  const_cast<PhysicsWorld*>(this)->SyncIfDirty();
  out.clear();
  Vec3 dir = direction.Normalized();
  if (!Finite(origin) || dir.SqrMagnitude() == 0.0f || !(maxDistance > 0.0f) || !(radius > 0.0f)) return 0;
  float len = std::min(maxDistance, kMaxQueryDistance);
  btSphereShape sphere(radius);
  AllConvex cb;
  cb.filter = {mask, queriesHitTriggers};
  cb.out = &out;
  cb.length = len;
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
  FastSweep sweep(&sphere, radius, from, to, &cb);
  btVector3 lo(-radius, -radius, -radius), hi(radius, radius, radius);
  impl_->broadphase.rayTest(from, to, sweep, lo, hi);
  sweep.Finish();
  std::sort(out.begin(), out.end(),
            [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
  return out.size();
}

size_t PhysicsWorld::OverlapSphere(Vec3 center, float radius, uint32_t mask,
                                   std::vector<Collider*>& out) const {
  // New components join before the first query sees them.
  const_cast<PhysicsWorld*>(this)->SyncIfDirty();
  out.clear();
  if (!Finite(center) || !(radius > 0.0f)) return 0;
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCollect cb;
  cb.filter = {mask, queriesHitTriggers};
  cb.self = &probe;
  cb.out = &out;
  impl_->world.contactTest(&probe, cb);
  std::sort(out.begin(), out.end(),
            [](Collider* a, Collider* b) { return a->InstanceId() < b->InstanceId(); });
  return out.size();
}

uint64_t PhysicsWorld::StateHash() const {
  uint64_t h = 1469598103934665603ull;
  for (Rigidbody* b : impl_->bodies) {
    const BodyState& st = PhysicsAccess::State(b);
    if (!st.body) continue;
    const btTransform& t = st.body->getWorldTransform();
    float v[13] = {t.getOrigin().x(),
                   t.getOrigin().y(),
                   t.getOrigin().z(),
                   t.getRotation().x(),
                   t.getRotation().y(),
                   t.getRotation().z(),
                   t.getRotation().w(),
                   st.body->getLinearVelocity().x(),
                   st.body->getLinearVelocity().y(),
                   st.body->getLinearVelocity().z(),
                   st.body->getAngularVelocity().x(),
                   st.body->getAngularVelocity().y(),
                   st.body->getAngularVelocity().z()};
    h = HashBytes(h, v, sizeof v);
  }
  for (Collider* c : impl_->colliders)
    if (PhysicsAccess::State(c).controller) {
      Vec3 p = c->transform()->Position();
      h = HashBytes(h, &p, sizeof p);
    }
  return h;
}

}  // namespace kx
