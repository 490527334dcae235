/*
 * Finds first touches between 2D boxes and circles without pushing anything apart. Step2D moves
 * the active bodies, tests collider pairs and queues in events2D those that were not touching in
 * the preceding step. Deliver2D then tells the components on both sides and empties the queue, so
 * it belongs after Step2D. Both rely on pairs being stored with the lower instance id first.
 */
#include "engine/physics/Physics2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace kx {

namespace {
PhysicsWorld* Find(Component* c, std::string_view what) {
  World* w = c->world();
  PhysicsWorld* p = w ? w->Service<PhysicsWorld>() : nullptr;
  if (!p)
    Log::Warning(std::string(what) + " on '" + c->gameObject()->Name() + "': this world has no physics");
  return p;
}
}  // namespace

Collider2D::~Collider2D() {
  if (physics_) PhysicsAccess::Unregister(*physics_, this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  return gameObject() ? gameObject()->GetComponentInParent<Rigidbody2D>() : nullptr;
}

void Collider2D::OnEnable() {
  if (!physics_) physics_ = Find(this, TypeName());
  // Register is called on every enable. Nothing is undone on disable: the collider stays
  // registered and Step2D skips it.
  if (physics_) PhysicsAccess::Register(*physics_, this);
}

void Collider2D::OnDestroy() {
  if (physics_) PhysicsAccess::Unregister(*physics_, this);
  physics_ = nullptr;
}

Rigidbody2D::~Rigidbody2D() {
  if (physics_) PhysicsAccess::Unregister(*physics_, this);
}

void Rigidbody2D::OnEnable() {
  if (!physics_) physics_ = Find(this, TypeName());
  if (physics_) PhysicsAccess::Register(*physics_, this);
}

void Rigidbody2D::OnDestroy() {
  if (physics_) PhysicsAccess::Unregister(*physics_, this);
  physics_ = nullptr;
}

// ---- the 2D solver, run by the world's step

namespace {
// A world-space snapshot: r is meaningful for circles, half for boxes.
struct Shape2D {
  bool circle;
  Vec2 c;
  Vec2 half;
  float r;
};

Shape2D Make2D(Collider2D* col) {
  Transform* t = col->transform();
  Vec3 s = t->LossyScale();
  // Rotation affects where the offset centre lands but does not turn the box, which stays aligned
  // to the world axes.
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
    // Squared lengths avoid a root. Radii 2 and 3 with centres (3, 4) apart compare 25 with 25,
    // and exact contact counts as touching.
    if (d.SqrMagnitude() > rr * rr) return false;
    // Coinciding centres give no direction, so up is used.
    normal = d.SqrMagnitude() > 0 ? d.Normalized() : Vec2(0, 1);
    return true;
  }
  if (!a.circle && !b.circle) {
    // Overlap depth per axis; the shallower one gives the normal. Half extents of 1 with d = (1.5,
    // 0.2) give 0.5 and 1.8, so the normal is (1, 0).
    float ox = a.half.x + b.half.x - std::fabs(d.x), oy = a.half.y + b.half.y - std::fabs(d.y);
    if (ox < 0 || oy < 0) return false;
    normal = ox < oy ? Vec2(d.x >= 0 ? 1.0f : -1.0f, 0) : Vec2(0, d.y >= 0 ? 1.0f : -1.0f);
    return true;
  }
  const Shape2D& box = a.circle ? b : a;
  const Shape2D& circ = a.circle ? a : b;
  Vec2 local = circ.c - box.c;
  // Nearest point of the box to the circle's centre: with half extents of 1 and a centre at (3,
  // 0.5) it is (1, 0.5), so a radius of 2 just touches. A centre inside the box leaves off at
  // zero.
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
    // Velocity changes before position, so this step's gravity already counts in the move.
    // Kinematic bodies skip gravity but still travel by their velocity.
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
      // At least one side needs a body, and parts of the same body never touch each other.
      if ((!ra && !rb) || ra == rb) continue;
      Vec2 n;
      if (!Overlap2D(sa, Make2D(b), n)) continue;
      Collider2D* x = a;
      Collider2D* y = b;
      // Ordering by id gives a pair the same key wherever its colliders sit in the list; otherwise
      // a reordering would look like a new touch. The normal flips to keep pointing from y to x.
      if (x->InstanceId() > y->InstanceId()) {
        std::swap(x, y);
        n = -n;
      }
      nextPairs2D.push_back({x, y, x->InstanceId(), y->InstanceId(), n});
    }
  }
  auto less = [](const Pair2D& p, const Pair2D& q) { return p.idA != q.idA ? p.idA < q.idA : p.idB < q.idB; };
  // The binary search needs pairs2D in this same order, which holds because it is the preceding
  // step's sorted list. A lasting contact is found there and stays silent; one that parted for a
  // step is reported again.
  std::sort(nextPairs2D.begin(), nextPairs2D.end(), less);
  for (const Pair2D& p : nextPairs2D)
    if (!std::binary_search(pairs2D.begin(), pairs2D.end(), p, less)) events2D.push_back(p);
  pairs2D.swap(nextPairs2D);
}

void PhysicsWorld::Impl::Deliver2D() {
  for (size_t e = 0; e < events2D.size(); ++e) {
    // Indexing and a copy keep ev valid even if a callback makes events2D grow.
    Pair2D ev = events2D[e];
    for (int side = 0; side < 2; ++side) {
      Collider2D* self = side == 0 ? ev.a.Get() : ev.b.Get();
      Collider2D* other = side == 0 ? ev.b.Get() : ev.a.Get();
      // A destroyed collider or a trigger on either side drops the event for both, whereas an
      // inactive object below skips only its own side.
      if (!self || !other || self->isTrigger || other->isTrigger) break;
      GameObject* go = self->gameObject();
      if (!go->activeInHierarchy()) continue;
      found.clear();
      go->GetComponents<Component>(found);
      recipients.clear();
      // Handles, since an earlier callback may destroy a component that is still waiting for its
      // call.
      for (Component* c : found) recipients.emplace_back(c);
      for (Handle<Component>& h : recipients) {
        Collider2D* a = ev.a.Get();
        Collider2D* b = ev.b.Get();
        // Checked again before each call, because the previous recipient may have destroyed or
        // disabled either collider.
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
        // The stored normal points from b to a, so it is reversed when b is the receiver.
        col.normal = side == 0 ? ev.normal : -ev.normal;
        c->OnCollisionEnter2D(col);
      }
    }
  }
  events2D.clear();
  recipients.clear();
}

}  // namespace kx
