// Raycasts, sphere casts and overlaps against the Bullet world.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TerrainShape.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/GameObject.h"

namespace kx {

namespace {

// Far enough for any level; keeps "unlimited" queries finite for Bullet.
constexpr float kMaxQueryDistance = 100000.0f;
// Hits closer than this along a cast count as starting inside the collider.
constexpr float kStartInside = 1e-6f;

// One bad component spoils the whole vector, so a single NaN or infinity in x, y or z fails it.
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The values are used twice: as the index into kQueryNames and as a bit number in the `reported`
// mask, so there is room for 32 kinds at most.
enum class Query : uint32_t { Raycast, Linecast, RaycastAll, SphereCast, SphereCastAll, OverlapSphere };
// Must stay in the order of Query, which indexes it; a new kind needs its name at the same
// position.
constexpr const char* kQueryNames[] = {"Raycast",    "Linecast",      "RaycastAll",
                                       "SphereCast", "SphereCastAll", "OverlapSphere"};

// Three %g values take at most about a dozen characters each, so 96 bytes hold the longest vector,
// and snprintf would cut the text off rather than overrun it.
std::string Show(Vec3 v) {
  char text[96];
  std::snprintf(text, sizeof text, "(%g, %g, %g)", v.x, v.y, v.z);
  return text;
}

// A NaN or an infinity here comes from the caller's own maths, so it is named instead of passing
// for a miss: once per kind of query, since the caller most likely repeats it every frame. The
// query then finds nothing, as it always has.
bool InputFinite(uint32_t& reported, Query query, const char* pointName, Vec3 point,
                 const char* directionName = nullptr, Vec3 direction = {}) {
  // OverlapSphere passes no direction. Its default value then has to count as finite, because the
  // null directionName would otherwise be turned into a string further down.
  bool pointOk = Finite(point), directionOk = Finite(direction);
  if (pointOk && directionOk) return true;
  // Each kind owns one bit: SphereCast has value 3, so its bit is 1 << 3 = 8. A later bad call of
  // the same kind still returns false, but without a log line.
  uint32_t bit = 1u << static_cast<uint32_t>(query);
  if (reported & bit) return false;
  reported |= bit;
  std::string what;
  // A bad origin alone gives "the origin (nan, 0, 0)" and the verb "is"; when the direction is bad
  // too, both are joined by " and the " and the verb becomes "are".
  if (!pointOk) what = std::string("the ") + pointName + " " + Show(point);
  if (!directionOk)
    what += (what.empty() ? "the " : " and the ") + std::string(directionName) + " " + Show(direction);
  Log::Error(std::string("Physics.") + kQueryNames[static_cast<uint32_t>(query)] + ": " + what +
             (pointOk || directionOk ? " is" : " are") +
             " not finite; the query finds nothing (reported once)");
  return false;
}

// Shared filtering for every query: the collider must exist, be in the mask and, when asked,
// not be a trigger.
struct QueryFilter {
  uint32_t mask = ~0u;
  bool hitTriggers = true;
  // The cheap test on the broadphase proxy, before any exact cast is spent on the object. It can
  // only refuse what is certain for the object as a whole; Resolve has the final say on the
  // collider that was hit.
  bool ObjectPasses(const btBroadphaseProxy* proxy) const {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!obj || !obj->getUserPointer()) return false;
    if (!hitTriggers && !obj->hasContactResponse()) return false;
    auto* tag = static_cast<const ObjectTag*>(obj->getUserPointer());
    // A body's parts may sit on other layers; they are checked one by one.
    return tag->body || ((mask >> (obj->getUserIndex2() & 31)) & 1u);
  }
  // Runs on each reported hit, when the child index is known. This is where the parts of a body
  // are checked against the mask by their own layers, since ObjectPasses lets every body through.
  // Null means the hit must be ignored.
  Collider* Resolve(const btCollisionObject* obj, int child) const {
    Collider* c = ResolveCollider(obj, child);
    if (!c || !((mask >> LayerOf(c)) & 1u)) return nullptr;
    if (!hitTriggers && c->IsTrigger()) return nullptr;
    return c;
  }
};

// For a compound shape Bullet reports the index of the child in m_triangleIndex. Without shape
// info the answer is -1, which ResolveCollider takes as the object's own collider or a body's
// first child.
int ChildIndex(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

// The ray and convex results name the same field differently; these two overloads let the Closest
// template serve both.
const btCollisionObject* HitObject(const btCollisionWorld::LocalRayResult& r) { return r.m_collisionObject; }
const btCollisionObject* HitObject(const btCollisionWorld::LocalConvexResult& r) {
  return r.m_hitCollisionObject;
}

// The nearest hit that passes the filter, for a ray or a sweep: hits that start inside a collider
// are skipped, as are colliders the filter refuses.
template <class Base, class Result>
struct Closest : Base {
  QueryFilter filter;
  Collider* collider = nullptr;
  Closest(const btVector3& a, const btVector3& b) : Base(a, b) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.ObjectPasses(proxy); }
  btScalar addSingleResult(Result& r, bool normalInWorldSpace) override {
    // The fraction is relative to the length of the cast: on a 100 unit ray, 1e-6 covers the first
    // 0.0001 units. Returning the old fraction leaves the search range as it was, so a skipped hit
    // cannot hide a real one behind it.
    if (r.m_hitFraction <= kStartInside) return this->m_closestHitFraction;
    Collider* c = filter.Resolve(HitObject(r), ChildIndex(r.m_localShapeInfo));
    if (!c) return this->m_closestHitFraction;
    // Set together with the fraction, point and normal that the base class stores next. Hits
    // arrive only when they are nearer than the current one, so the last collider accepted here is
    // the one that belongs to the stored hit.
    collider = c;
    return Base::addSingleResult(r, normalInWorldSpace);
  }
};
using ClosestRay = Closest<btCollisionWorld::ClosestRayResultCallback, btCollisionWorld::LocalRayResult>;
using ClosestConvex =
    Closest<btCollisionWorld::ClosestConvexResultCallback, btCollisionWorld::LocalConvexResult>;

// Keeps the nearest hit per collider.
// The hit record of a collider at `fraction` along a query of `length`; normals are unit length.
RaycastHit MakeHit(Collider* c, const btVector3& point, const btVector3& normal, float fraction,
                   float length) {
  RaycastHit h;
  h.point = FromBt(point);
  // Callers may pass a normal of any length above zero; the record promises unit length.
  h.normal = FromBt(normal.normalized());
  // A hit at fraction 0.25 of a 40 unit query is 10 units away. For a sphere cast this is how far
  // the centre has moved, not the distance to the contact point.
  h.distance = fraction * length;
  h.collider = c;
  h.rigidbody = c->attachedRigidbody();
  return h;
}

// A mesh can report many triangles and a body several hits on one part, but the caller gets one
// record per collider. On equal distances the record that came first stays. The search is linear
// in the number of colliders hit so far.
void KeepNearest(std::vector<RaycastHit>& out, const RaycastHit& h) {
  for (RaycastHit& e : out)
    if (e.collider == h.collider) {
      if (h.distance < e.distance) e = h;
      return;
    }
  out.push_back(h);
}

// Collects every collider along a sweep. It hands back the closest fraction unchanged, so a hit
// never shortens the sweep and the colliders behind it are still found. The filter, `out` and
// `length` have to be set before the sweep starts.
struct AllConvex : btCollisionWorld::ConvexResultCallback {
  QueryFilter filter;
  std::vector<RaycastHit>* out = nullptr;
  float length = 0.0f;
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.ObjectPasses(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    if (r.m_hitFraction <= kStartInside) return m_closestHitFraction;
    Collider* c = filter.Resolve(r.m_hitCollisionObject, ChildIndex(r.m_localShapeInfo));
    if (!c) return m_closestHitFraction;
    // Bullet reports some normals in the frame of the object that was hit; those are rotated into
    // world space, as the hit record is in world space throughout.
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Despite its name, m_hitPointLocal holds a world-space point for convex casts, so it needs no
    // transform.
    KeepNearest(*out, MakeHit(c, r.m_hitPointLocal, n, r.m_hitFraction, length));
    return m_closestHitFraction;
  }
};

// The ray counterpart of AllConvex, with the same rule of leaving the fraction alone. A ray result
// carries no hit point, so `from` and `to` must be set as well to work it out.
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
    // The point comes from the fraction: with `from` at x = 0 and `to` at x = 40, a fraction of
    // 0.25 puts it at x = 10.
    KeepNearest(*out, MakeHit(c, from.lerp(to, r.m_hitFraction), n, r.m_hitFraction, length));
    return m_closestHitFraction;
  }
};

// Gathers the colliders that touch `self`, the probe object. Bullet calls it for each contact
// point, so one collider may turn up several times and is added just once.
struct OverlapCollect : btCollisionWorld::ContactResultCallback {
  QueryFilter filter;
  const btCollisionObject* self = nullptr;
  std::vector<Collider*>* out = nullptr;
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.ObjectPasses(proxy); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet also reports points where the shapes are near but still apart, with a positive
    // distance. Only contact, or a gap of at most 1e-4, counts as an overlap.
    if (cp.getDistance() > 1e-4f) return 0;
    // The probe may come as either of the two objects, so the other object and its child index
    // have to be picked from the matching side.
    bool selfFirst = w0->getCollisionObject() == self;
    const btCollisionObject* other = selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    Collider* c = filter.Resolve(other, selfFirst ? index1 : index0);
    if (c && std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
    return 0;
  }
};

// Slab test of the segment a..b (as fractions 0..1) against a box centred on the origin.
// Returns false on a miss or when a starts inside.
bool SegmentBox(const btVector3& a, const btVector3& b, const btVector3& half, btScalar& enter, int& axis) {
  // [t0, t1] is the stretch of the segment that lies within all slabs looked at so far. For a box
  // of half size 1 and a segment from x = -5 to x = 5, the x slab gives n = 0.4 and f = 0.6, so
  // the box is entered at 0.4 on axis 0.
  btScalar t0 = 0.0f, t1 = 1.0f;
  axis = -1;
  btVector3 d = b - a;
  for (int i = 0; i < 3; ++i) {
    // The segment runs parallel to this pair of faces, and dividing by d would blow up. It either
    // lies outside the slab for its whole length, which is a miss, or the slab sets no limit.
    if (std::fabs(d[i]) < 1e-12f) {
      if (a[i] < -half[i] || a[i] > half[i]) return false;
      continue;
    }
    btScalar inv = 1.0f / d[i];
    btScalar n = (-half[i] - a[i]) * inv, f = (half[i] - a[i]) * inv;
    if (n > f) std::swap(n, f);
    // The slab entered last is the face that is hit, so the axis moves along with t0. When the
    // start lies within every slab no entry exceeds 0 and the axis stays -1.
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

// Fills in what the broadphase tree needs to test its nodes against the ray. The two points must
// differ, as their difference is normalised; the queries turn away zero directions and distances
// before they get here.
void SetupRay(btBroadphaseRayCallback& cb, const btVector3& from, const btVector3& to) {
  btVector3 dir = (to - from).normalized();
  for (int i = 0; i < 3; ++i) {
    // A ray with no movement along an axis would divide by zero, so a huge value stands in for the
    // inverse.
    cb.m_rayDirectionInverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
    cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0.0f;
  }
  // The length of the segment, which ends the walk through the tree at `to`.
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
    // Nothing can be nearer than a hit at fraction 0, so the remaining candidates are not worth
    // testing.
    if (cb->m_closestHitFraction == 0.0f) return false;
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!cb->needsCollision(obj->getBroadphaseHandle())) return true;
    const btCollisionShape* shape = obj->getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      const btTransform& t = obj->getWorldTransform();
      btTransform inv = t.inverse();
      // Bullet keeps box extents with the collision margin taken off; adding it back gives the
      // full size.
      btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      btScalar enter;
      int axis;
      // Both ends are moved into the box's own frame, where it is centred and unrotated. A rigid
      // move keeps fractions along the segment, so `enter` can be compared directly with hits on
      // other objects.
      if (SegmentBox(inv * from, inv * to, half, enter, axis) && enter < cb->m_closestHitFraction) {
        btVector3 local = inv * from;
        btVector3 n(0, 0, 0);
        // The face hit is the one on the start's side of the axis: a ray coming from local x = -5
        // gets the normal (-1, 0, 0). It is passed on as a local normal, and the callback rotates
        // it into world space.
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
  // The candidates sit in a fixed array, so a sweep allocates nothing for them; process() casts
  // whatever exceeds the limit at once.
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
    // Every terrain is a TerrainShape; a sphere against it needs no general convex cast.
    if (obj->getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE &&
        shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
      static_cast<const TerrainShape*>(obj->getCollisionShape())
          ->SweepSphere(obj, fromT.getOrigin(), toT.getOrigin(), radius, *cb);
      return;
    }
    btCollisionWorld::objectQuerySingle(shape, fromT, toT, obj, obj->getCollisionShape(),
                                        obj->getWorldTransform(), *cb, 0.0f);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!cb->needsCollision(obj->getBroadphaseHandle())) return true;
    const btCollisionShape* target = obj->getCollisionShape();
    // The sphere's centre is treated as a point and the target is grown by the radius instead.
    // With a box of half size 1, radius 0.5 and a path from x = -5 to x = 5, the grown half size
    // is 1.5 and the bound is 0.35. Grown corners stay square, so the bound may be too early but
    // never too late.
    btVector3 grow(radius, radius, radius);
    btVector3 a, b, half;
    if (target->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      btTransform inv = obj->getWorldTransform().inverse();
      a = inv * fromT.getOrigin();
      b = inv * toT.getOrigin();
      half = static_cast<const btBoxShape*>(target)->getHalfExtentsWithMargin() + grow;
    } else {
      // Other shapes use their broadphase bounds, shifted so that the centre is the origin as
      // SegmentBox expects.
      btVector3 mid = (proxy->m_aabbMin + proxy->m_aabbMax) * 0.5f;
      a = fromT.getOrigin() - mid;
      b = toT.getOrigin() - mid;
      half = (proxy->m_aabbMax - proxy->m_aabbMin) * 0.5f + grow;
    }
    btScalar enter = 0.0f;
    int axis;
    // SegmentBox also returns false for a start inside, which here is no miss: the sphere may
    // still touch the real shape later on. Such a candidate keeps the bound 0 and is cast first.
    bool inside =
        std::fabs(a.x()) <= half.x() && std::fabs(a.y()) <= half.y() && std::fabs(a.z()) <= half.z();
    if (!inside && !SegmentBox(a, b, half, enter, axis)) return true;
    // A full array costs only the ordering: the extra object is cast straight away and its hit
    // still counts.
    if (count < kMaxCandidates)
      candidates[count++] = {enter, obj};
    else
      Cast(obj);
    return true;
  }
  // Has to be called once the broadphase walk is over; until then the collected candidates have
  // not been cast at all.
  void Finish() {
    std::sort(candidates, candidates + count,
              [](const Candidate& x, const Candidate& y) { return x.enter < y.enter; });
    for (int i = 0; i < count; ++i) {
      // The list is sorted, so every later candidate starts even further along. A bound equal to
      // the current hit is still cast.
      if (candidates[i].enter > cb->m_closestHitFraction) break;
      Cast(candidates[i].obj);
    }
  }
};

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                uint32_t mask) const {
  // New components join before the first query sees them.
  const_cast<PhysicsWorld*>(this)->SyncIfDirty();
  if (!InputFinite(impl_->nonFiniteReported, Query::Raycast, "origin", origin, "direction", direction))
    return std::nullopt;
  Vec3 dir = direction.Normalized();
  // Written as !(x > 0) so that a NaN distance is refused too; InputFinite looks only at the
  // vectors. An infinite distance passes and is clamped on the next line.
  if (dir.SqrMagnitude() == 0.0f || !(maxDistance > 0.0f)) return std::nullopt;
  float len = std::min(maxDistance, kMaxQueryDistance);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
  ClosestRay cb(from, to);
  cb.filter = {mask, queriesHitTriggers};
  FastRay ray(from, to, &cb);
  impl_->broadphase.rayTest(from, to, ray);
  if (!cb.hasHit() || !cb.collider) return std::nullopt;
  // The fraction is relative to the clamped length, so that length and not maxDistance turns it
  // back into a distance.
  return MakeHit(cb.collider, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction, len);
}

// Checks its own input first, so that an error names Linecast with its start and end, then leaves
// the rest to Raycast, including the sync. From (0, 0, 0) to (0, 3, 4) it becomes a ray along (0,
// 0.6, 0.8) with distance 5.
std::optional<RaycastHit> PhysicsWorld::Linecast(Vec3 from, Vec3 to, uint32_t mask) const {
  if (!InputFinite(impl_->nonFiniteReported, Query::Linecast, "start", from, "end", to)) return std::nullopt;
  Vec3 d = to - from;
  float len = d.Magnitude();
  if (len <= 0.0f) return std::nullopt;
  return Raycast(from, d / len, len, mask);
}

size_t PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask,
                                std::vector<RaycastHit>& out) const {
  // New components join before the first query sees them.
  const_cast<PhysicsWorld*>(this)->SyncIfDirty();
  // Emptied before any early return, so the caller never sees results of an earlier query.
  out.clear();
  if (!InputFinite(impl_->nonFiniteReported, Query::RaycastAll, "origin", origin, "direction", direction))
    return 0;
  Vec3 dir = direction.Normalized();
  if (dir.SqrMagnitude() == 0.0f || !(maxDistance > 0.0f)) return 0;
  float len = std::min(maxDistance, kMaxQueryDistance);
  AllRay cb;
  cb.filter = {mask, queriesHitTriggers};
  cb.out = &out;
  cb.from = ToBt(origin);
  cb.to = ToBt(origin + dir * len);
  cb.length = len;
  impl_->world.rayTest(cb.from, cb.to, cb);
  // Bullet reports hits in the order it visits objects; callers get them nearest first. Colliders
  // at equal distance come in no fixed order.
  std::sort(out.begin(), out.end(),
            [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return out.size();
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction,
                                                   float maxDistance, uint32_t mask) const {
  // New components join before the first query sees them.
  const_cast<PhysicsWorld*>(this)->SyncIfDirty();
  if (!InputFinite(impl_->nonFiniteReported, Query::SphereCast, "origin", origin, "direction", direction))
    return std::nullopt;
  Vec3 dir = direction.Normalized();
  if (dir.SqrMagnitude() == 0.0f || !(maxDistance > 0.0f) || !(radius > 0.0f)) return std::nullopt;
  float len = std::min(maxDistance, kMaxQueryDistance);
  btSphereShape sphere(radius);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
  ClosestConvex cb(from, to);
  cb.filter = {mask, queriesHitTriggers};
  FastSweep sweep(&sphere, radius, from, to, &cb);
  // The broadphase grows its nodes by these bounds. With a bare ray, objects that the sphere only
  // brushes beside its centre line would never become candidates.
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
  if (!InputFinite(impl_->nonFiniteReported, Query::SphereCastAll, "origin", origin, "direction", direction))
    return 0;
  Vec3 dir = direction.Normalized();
  if (dir.SqrMagnitude() == 0.0f || !(maxDistance > 0.0f) || !(radius > 0.0f)) return 0;
  float len = std::min(maxDistance, kMaxQueryDistance);
  btSphereShape sphere(radius);
  AllConvex cb;
  cb.filter = {mask, queriesHitTriggers};
  cb.out = &out;
  cb.length = len;
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
  // The same sweep as SphereCast, but with AllConvex the closest fraction is not lowered by hits,
  // so candidates behind the first hit are cast as well.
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
  if (!InputFinite(impl_->nonFiniteReported, Query::OverlapSphere, "centre", center)) return 0;
  if (!(radius > 0.0f)) return 0;
  btSphereShape sphere(radius);
  // A temporary object that is never added to the world; contactTest tests it where it stands. It
  // and the sphere it points at need to live only until that call returns.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCollect cb;
  cb.filter = {mask, queriesHitTriggers};
  cb.self = &probe;
  cb.out = &out;
  impl_->world.contactTest(&probe, cb);
  // Contacts arrive in Bullet's internal order; sorting by instance id makes the result
  // independent of it.
  std::sort(out.begin(), out.end(),
            [](Collider* a, Collider* b) { return a->InstanceId() < b->InstanceId(); });
  return out.size();
}

}  // namespace kx
