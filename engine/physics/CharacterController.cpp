#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsInternal.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace kx {

namespace {

// The capsule stops this far short of what it hits, so the next sweep never starts in contact.
constexpr float kGap = 0.005f;
constexpr int kMaxSlides = 4;
constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};

// Colliders below the mover's own object (a body's hit zones, carried items, a ragdoll at rest) move
// with it and never block it.
bool IsOwnPart(const Collider* c, const Collider* mover) {
  if (!c || !mover) return false;
  const Transform* root = mover->transform();
  for (const Transform* t = c->transform(); t; t = t->Parent())
    if (t == root) return true;
  return false;
}

struct SweepCb : btCollisionWorld::ClosestConvexResultCallback {
  const PhysicsWorld::Impl* impl = nullptr;
  const btCollisionObject* self = nullptr;
  const Collider* cc = nullptr;
  int layer = 0;
  btVector3 dir;
  Collider* collider = nullptr;
  SweepCb(const btVector3& a, const btVector3& b) : ClosestConvexResultCallback(a, b) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o && o != self && o->getUserPointer() && o->hasContactResponse() &&
           impl->LayersCollide(layer, o->getUserIndex2());
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Surfaces we are leaving do not block: that is how a capsule resting on one moves off it.
    if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
    Collider* c = ResolveCollider(r.m_hitCollisionObject,
                                  r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
    if (!c || c == cc || c->IsTrigger() || IsOwnPart(c, cc)) return m_closestHitFraction;
    collider = c;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

struct SweepHit {
  bool hit = false;
  float travel = 0.0f;  // how far the capsule may go
  Vec3 normal;
  Vec3 point;
};

struct ProbeCb : btCollisionWorld::ClosestRayResultCallback {
  const PhysicsWorld::Impl* impl = nullptr;
  const btCollisionObject* self = nullptr;
  const Collider* cc = nullptr;
  int layer = 0;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    Collider* c =
        ResolveCollider(r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
    if (IsOwnPart(c, cc)) return m_closestHitFraction;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  ProbeCb(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o && o != self && o->getUserPointer() && o->hasContactResponse() &&
           impl->LayersCollide(layer, o->getUserIndex2());
  }
};

struct Mover {
  const PhysicsWorld::Impl* impl;
  const btConvexShape* shape;
  const btCollisionObject* self;
  const Collider* cc;
  int layer;
  float slopeLimit;
  float skin;
  float halfHeight;

  SweepHit Sweep(Vec3 pos, Vec3 dir, float dist) const {
    SweepHit out;
    if (!(dist > 0.0f)) return out;
    float total = dist + kGap;
    btTransform from(btQuaternion::getIdentity(), ToBt(pos));
    btTransform to(btQuaternion::getIdentity(), ToBt(pos + dir * total));
    SweepCb cb(from.getOrigin(), to.getOrigin());
    cb.impl = impl;
    cb.self = self;
    cb.cc = cc;
    cb.layer = layer;
    cb.dir = ToBt(dir);
    impl->world.convexSweepTest(shape, from, to, cb, 0.0f);
    if (!cb.hasHit()) return out;
    out.hit = true;
    out.normal = FromBt(cb.m_hitNormalWorld).Normalized();
    out.point = FromBt(cb.m_hitPointWorld);
    float touch = cb.m_closestHitFraction * total;
    float cosA = std::max(-Vec3::Dot(dir, out.normal), 0.2f);
    out.travel = std::clamp(touch - kGap / cosA, 0.0f, dist);
    return out;
  }

  bool Walkable(Vec3 n) const { return Vec3::Angle(n, kUp) <= slopeLimit + 1e-3f; }

  // Whether a sideways hit is a walkable slope to climb, not a wall or the corner of a step
  // (a corner's normal leans as if it were a slope; the surface past it does not).
  bool SlopeAhead(const SweepHit& h, Vec3 center) const {
    if (!Walkable(h.normal) || h.normal.y > 0.999f) return Walkable(h.normal);
    Vec3 n;
    if (!ProbeSurface(h, center, n)) return false;
    return Vec3::Angle(n, h.normal) < 5.0f;
  }

  bool ProbeSurface(const SweepHit& h, Vec3 center, Vec3& normal) const {
    Vec3 out = h.point - center;
    out.y = 0.0f;
    out = out.Normalized();
    btVector3 from = ToBt(h.point + out * 0.01f + kUp * 0.05f),
              to = ToBt(h.point + out * 0.01f - kUp * 0.05f);
    ProbeCb cb(from, to);
    cb.impl = impl;
    cb.self = self;
    cb.cc = cc;
    cb.layer = layer;
    impl->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    normal = FromBt(cb.m_hitNormalWorld.normalized());
    return true;
  }

  // A capsule resting on the corner of a step gets a slanted normal from the corner. Look at the
  // surface itself, just past the contact: a corner of level ground is walkable, a slope is not.
  bool SurfaceWalkable(const SweepHit& h, Vec3 center) const {
    if (Walkable(h.normal)) return true;
    Vec3 n;
    return !ProbeSurface(h, center, n) || Walkable(n);
  }

  // Collide and slide. Sideways moves treat steep surfaces as upright walls, so sliding along
  // one never climbs it.
  // Returns whether anything was in the way.
  bool Slide(Vec3& pos, Vec3 move, unsigned& flags, bool sideways) const {
    bool blocked = false;
    Vec3 remaining = move;
    for (int i = 0; i < kMaxSlides && remaining.SqrMagnitude() > 1e-12f; ++i) {
      float dist = remaining.Magnitude();
      Vec3 dir = remaining / dist;
      SweepHit h = Sweep(pos, dir, dist);
      if (!h.hit) {
        pos += remaining;
        break;
      }
      pos += dir * h.travel;
      blocked = true;
      Vec3 n = h.normal;
      if (n.y > 0.7f)
        flags |= CollisionBelow;
      else if (n.y < -0.7f)
        flags |= CollisionAbove;
      else
        flags |= CollisionSides;
      Vec3 rest = dir * (dist - h.travel);
      Vec3 plane = n;
      if (sideways && !SlopeAhead(h, pos)) {
        plane = Vec3(n.x, 0.0f, n.z);
        if (plane.SqrMagnitude() < 1e-8f) break;
        plane = plane.Normalized();
      }
      rest -= plane * Vec3::Dot(rest, plane);
      if (Vec3::Dot(rest, move) <= 0.0f) break;
      remaining = rest;
    }
    return blocked;
  }

  struct Result {
    Vec3 pos;
    unsigned flags = CollisionNone;
    bool rejectStep = false;
    bool blockedAcross = false;
  };

  // Up by the step, across, then down by the step plus any fall.
  Result Run(Vec3 start, Vec3 disp, float step) const {
    Result res;
    Vec3 pos = start;
    float vert = disp.y;
    Vec3 across(disp.x, 0.0f, disp.z);
    bool moving = across.SqrMagnitude() > 1e-12f;
    if (!moving) step = 0.0f;
    float vertUp = std::max(vert, 0.0f);

    float upWanted = vertUp + step;
    float raised = 0.0f;
    if (upWanted > 0.0f) {
      SweepHit h = Sweep(pos, kUp, upWanted);
      // Under a low ceiling there is no stepping: skimming along it would catch on it.
      raised = h.hit ? std::min(h.travel, vertUp) : upWanted;
      pos += kUp * raised;
      if (h.hit && vertUp > 0.0f && raised < vertUp) res.flags |= CollisionAbove;
    }
    float stepRaised = std::max(raised - vertUp, 0.0f);

    if (moving) res.blockedAcross = Slide(pos, across, res.flags, true);

    float downWanted = stepRaised + std::max(-vert, 0.0f);
    SweepHit g = Sweep(pos, -kUp, downWanted + skin);
    if (g.hit) {
      float travel = std::min(g.travel, downWanted);
      pos -= kUp * travel;
      res.flags |= CollisionBelow;
      bool climbed = step > 0.0f && pos.y > start.y + vertUp + 1e-4f;
      // Landing on something higher than a step: the step carried us onto a ledge.
      if (climbed && g.point.y > start.y - halfHeight + step + 0.01f) res.rejectStep = true;
      if (!SurfaceWalkable(g, pos)) {
        if (climbed) res.rejectStep = true;
        float left = downWanted - travel;
        if (left > 1e-6f) Slide(pos, -kUp * left, res.flags, false);
      }
    } else {
      pos -= kUp * downWanted;
    }
    res.pos = pos;
    return res;
  }
};

}  // namespace

Vec3 CharacterController::WorldCenter() const { return transform()->TransformPoint(center); }

btCollisionShape* CharacterController::BuildShape(Vec3 scale) {
  float r = std::max(radius, 1e-3f) * std::max(std::fabs(scale.x), std::fabs(scale.z));
  float h = std::max(height * std::fabs(scale.y), 2.0f * r);
  EnsureShapes(false);
  return new btCapsuleShape(r, h - 2.0f * r);
}

void CharacterController::EnsureShapes(bool markWorldShape) {
  Vec3 scale = transform()->LossyScale();
  float r = std::max(radius, 1e-3f) * std::max(std::fabs(scale.x), std::fabs(scale.z));
  float h = std::max(height * std::fabs(scale.y), 2.0f * r);
  float skin = std::max(skinWidth, 1e-3f);
  if (state_->sweepShape && r == builtRadius_ && h == builtHeight_ && skin == builtSkin_) return;
  builtRadius_ = r;
  builtHeight_ = h;
  builtSkin_ = skin;
  state_->sweepShape = std::make_unique<btCapsuleShape>(r, h - 2.0f * r);
  state_->sensorShape = std::make_unique<btCapsuleShape>(r + skin, h - 2.0f * r);
  if (!state_->sensor) state_->sensor = std::make_unique<btCollisionObject>();
  state_->sensor->setCollisionShape(state_->sensorShape.get());
  state_->sensor->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(WorldCenter())));
  if (markWorldShape) MarkShapeDirty();
}

unsigned CharacterController::Move(Vec3 displacement) {
  flags_ = CollisionNone;
  World* w = world();
  float dt = 0.0f;
  if (w) dt = w->time().inFixedStep ? w->time().fixedDeltaTime : w->time().deltaTime;
  if (!isActiveAndEnabled() || !std::isfinite(displacement.x) || !std::isfinite(displacement.y) ||
      !std::isfinite(displacement.z)) {
    velocity_ = Vec3::Zero();
    return flags_;
  }
  if (displacement.Magnitude() < minMoveDistance) {
    velocity_ = Vec3::Zero();
    return flags_;
  }
  if (!physics_) {
    transform()->SetPosition(transform()->Position() + displacement);
    velocity_ = dt > 0.0f ? displacement / dt : Vec3::Zero();
    grounded_ = false;
    return flags_;
  }
  PhysicsAccess::SyncIfDirty(*physics_);
  EnsureShapes(true);

  ColliderState& st = *state_;
  Mover m{&PhysicsAccess::Internals(*physics_),
          st.sweepShape.get(),
          st.object.get(),
          this,
          gameObject()->Layer() & 31,
          slopeLimit,
          std::max(skinWidth, 1e-3f),
          builtHeight_ * 0.5f};
  Vec3 start = WorldCenter();
  Mover::Result r = m.Run(start, displacement, grounded_ ? std::max(stepOffset, 0.0f) : 0.0f);
  if (r.rejectStep) {
    r = m.Run(start, displacement, 0.0f);
  } else if (r.blockedAcross && grounded_ && stepOffset > 0.0f) {
    // Stepping up can lift the capsule into an overhang that the plain move passes under.
    Mover::Result flat = m.Run(start, displacement, 0.0f);
    auto across = [&](const Mover::Result& x) {
      return Vec3(x.pos.x - start.x, 0.0f, x.pos.z - start.z).Magnitude();
    };
    if (across(flat) > across(r) + 1e-4f) r = flat;
  }

  Vec3 delta = r.pos - start;
  transform()->SetPosition(transform()->Position() + delta);
  flags_ = r.flags;
  grounded_ = (flags_ & CollisionBelow) != 0;
  velocity_ = dt > 0.0f ? delta / dt : Vec3::Zero();
  if (st.inWorld) PhysicsAccess::Internals(*physics_).PlaceStandalone(this);
  return flags_;
}

}  // namespace kx
