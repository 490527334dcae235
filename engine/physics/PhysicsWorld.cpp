// The world's lifetime, settings, membership and sync; the rest of it is in PhysicsQueries.cpp,
// PhysicsBodies.cpp, PhysicsContacts.cpp and Physics2D.cpp.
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

// Removes every occurrence and keeps the order of the rest; a value that is not in the list
// changes nothing.
template <class T>
void EraseValue(std::vector<T*>& v, T* x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

// Mixes in one byte at a time, so both the values and their order matter. The result is passed
// back in as `h` to chain several blocks into one hash.
uint64_t HashBytes(uint64_t h, const void* data, size_t n) {
  auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

// Maps what Bullet hit back to a collider. A standalone object carries its collider in the tag; a
// body's compound needs the child index, so `children` must keep the order of the compound's
// shapes. With three children, index 2 gives children[2], while -1 or 3 falls back to children[0].
// The result can be null.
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

// Decides whether two objects may form a pair at all, before any contact is computed. It reads one
// row of the layer table only, which suffices because IgnoreLayerCollision keeps both rows in
// step.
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
  // One dynamic object is enough for a pair. Of two that are static or kinematic, a pair is kept
  // only if one is a trigger and one belongs to a Rigidbody: a kinematic body entering a trigger
  // is noticed, a fixed collider standing in one is not.
  if (!o0->isStaticOrKinematicObject() || !o1->isStaticOrKinematicObject()) return true;
  bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
  return trigger && (t0->body || t1->body);
}

namespace {
btScalar CombineRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return Physics::CombinedBounciness(a->getRestitution(), b->getRestitution());
}
btScalar CombineFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return Physics::CombinedFriction(a->getFriction(), b->getFriction());
}
}  // namespace

PhysicsWorld::Impl::Impl() {
  // The combine rules are the game's (one set for the process); Bullet's own multiplies both.
  gCalculateCombinedRestitutionCallback = &CombineRestitution;
  gCalculateCombinedFrictionCallback = &CombineFriction;
  // All bits set: at the start every layer collides with every other.
  std::fill(std::begin(layerMask), std::end(layerMask), ~0u);
  // The filter reads this same table, so later changes to it need no further call here.
  filter.layerMask = layerMask;
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // Overlaps are pushed apart separately from the velocities, so resolving a deep overlap does not
  // add speed to the bodies.
  world.getSolverInfo().m_splitImpulse = 1;
}

PhysicsWorld::Impl::~Impl() {
  // Goes from last to first because each removal shrinks the array being walked.
  for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
    world.removeCollisionObject(world.getCollisionObjectArray()[i]);
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) { impl_->world.setGravity(ToBt(gravity_)); }

PhysicsWorld::~PhysicsWorld() {
  Impl& m = *impl_;
  // Joints go first, as their constraints refer to the bodies removed below. RemoveJoint leaves
  // the `joints` list itself alone, so it can be called while walking it.
  for (CharacterJoint* j : m.joints) {
    m.RemoveJoint(j);
    PhysicsAccess::State(j).registered = false;
    j->physics_ = nullptr;
  }
  // Components can outlive the world. Each is taken out of Bullet, marked as unregistered and cut
  // off from this world, so that its own later teardown does not reach back into it.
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
  // Bullet's setGravity writes the new value into the active dynamic bodies as well, so those that
  // opted out have to be set back to zero each time.
  for (Rigidbody* b : impl_->bodies) {
    BodyState& st = PhysicsAccess::State(b);
    if (st.body && !b->UseGravity()) st.body->setGravity(btVector3(0, 0, 0));
  }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  // Checked before any shift: a layer outside 0..31 would index past the table and shift by an
  // invalid amount.
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Error("Physics.IgnoreLayerCollision: layers must be 0..31 (got " + std::to_string(a) + ", " +
               std::to_string(b) + ")");
    return;
  }
  // The table is kept symmetric. Ignoring layers 3 and 8 clears bit 8 in row 3 and bit 3 in row 8,
  // so either row gives the same answer.
  uint32_t* m = impl_->layerMask;
  if (ignore) {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  } else {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  }
  // Pairs Bullet already holds were accepted under the old table; the next Sync refreshes all
  // proxies so that they are filtered again.
  impl_->matrixDirty = true;
  dirty_ = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return !impl_->LayersCollide(a, b);
}

// ---- registration

void PhysicsWorld::Register(Collider* c) {
  // Registering only lists the collider. Its shape and Bullet object are made by the next Sync,
  // and the flag keeps a second call from listing it twice.
  ColliderState& st = PhysicsAccess::State(c);
  if (st.registered) return;
  st.registered = true;
  // Found once here, so that Sync and StateHash can tell controllers apart without a cast for each
  // collider.
  st.controller = dynamic_cast<CharacterController*>(c);
  impl_->colliders.push_back(c);
  dirty_ = true;
}

// Takes effect at once rather than at the next Sync, because the component and its shape may be
// gone by then.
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
  // All bodies are searched, not just the owner, since a compound can still hold a collider whose
  // owner link was already cleared.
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
  // The constraint leaves Bullet right here, so unlike registering this has no need to mark the
  // world dirty.
  impl_->RemoveJoint(j);
  std::erase(impl_->joints, j);
  st.registered = false;
}

// Takes the constraint out of Bullet before freeing it. It can be called on a joint that has none,
// and then just clears the fields again.
void PhysicsWorld::Impl::RemoveJoint(CharacterJoint* j) {
  JointState& st = PhysicsAccess::State(j);
  if (st.inWorld) world.removeConstraint(st.constraint.get());
  st.inWorld = false;
  st.constraint.reset();
  st.a = st.b = nullptr;
}

// A constraint refers directly to both of its bodies, so it must be gone before either body is
// destroyed. SyncJoints makes it again if the joint still has two usable bodies.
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
    // Both ends need a built, enabled body that is in the world, and they must be different
    // bodies. A joint that fails this loses its constraint for now but stays listed, so it returns
    // once the conditions hold.
    bool want = j->isActiveAndEnabled() && sa && sb && ra != rb && sa->inWorld && sb->inWorld && sa->body &&
                sb->body && ra->isActiveAndEnabled() && rb->isActiveAndEnabled();
    if (!want) {
      RemoveJoint(j);
      continue;
    }
    // The existing constraint is kept while it still joins the same Bullet bodies in the same
    // kinematic state. The pivot and the limits are read only when a constraint is built below.
    if (st.inWorld && st.a == sa->body.get() && st.b == sb->body.get() &&
        st.kinematicA == ra->IsKinematic() && st.kinematicB == rb->IsKinematic())
      continue;
    RemoveJoint(j);
    Transform* t = j->transform();
    btTransform pivot = ToBt(t->Position(), t->Rotation());
    // The joint's world pose is expressed in each body's own frame. Without rotation, a body at x
    // = 2 and a joint at x = 3 give a frame origin of x = 1.
    btTransform frameA = sa->body->getWorldTransform().inverse() * pivot;
    btTransform frameB = sb->body->getWorldTransform().inverse() * pivot;
    st.constraint = std::make_unique<btConeTwistConstraint>(*sa->body, *sb->body, frameA, frameB);
    // Negative limits count as 0, and degrees become radians: 90 turns into about 1.571.
    float swing = std::max(j->swingLimit, 0.0f) * Mathf::Deg2Rad;
    st.constraint->setLimit(swing, swing, std::max(j->twistLimit, 0.0f) * Mathf::Deg2Rad);
    // The `true` turns off collisions between the two linked bodies, which often overlap around
    // the joint.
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
  // Needs the Bullet body to be still there for comparison, so it comes before RemoveBody.
  if (st.body) m.DropJointsOf(st.body.get());
  m.RemoveBody(b);
  for (Collider* c : m.colliders) {
    ColliderState& cs = PhysicsAccess::State(c);
    if (cs.owner == b) {
      // The colliders outlive the body. Without an owner and with an impossible version, each is
      // looked at afresh by the next Sync, which makes it standalone or gives it to another parent
      // body.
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
  // Which body the wheel belongs to is not worked out here, so every body is flagged and Sync
  // sorts it out.
  for (Rigidbody* b : impl_->bodies) PhysicsAccess::State(b).wheelsDirty = true;
  dirty_ = true;
}

void PhysicsWorld::Unregister(WheelCollider* w) {
  Impl& m = *impl_;
  // Off the list first, so that the rebuild below starts from the wheels that remain. Only
  // vehicles that hold this wheel are rebuilt, and right away, because they would otherwise keep a
  // pointer to it.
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
  // Pairs are dropped along with the collider, so none is left holding its pointer.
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

// ---- syncing the scene into Bullet

void PhysicsWorld::Sync() {
  // The order of the passes matters: bodies first get their world and layer state, colliders then
  // choose their owner and flag it, flagged bodies are built, and joints and vehicles come last
  // because they need the finished bodies.
  Impl& m = *impl_;
  // Taken and cleared before the work starts, so a change that marks the world dirty during the
  // sync is kept for the next one.
  bool full = dirty_;
  dirty_ = false;
  if (m.matrixDirty) {
    m.matrixDirty = false;
    auto& objs = m.world.getCollisionObjectArray();
    // Refreshing a proxy throws away its cached pairs and finds them again, this time through the
    // changed layer table.
    for (int i = 0; i < objs.size(); ++i) m.world.refreshBroadphaseProxy(objs[i]);
  }

  for (Rigidbody* b : m.bodies) {
    BodyState& st = PhysicsAccess::State(b);
    if (!b->isActiveAndEnabled()) {
      if (st.inWorld) m.RemoveBody(b);
      continue;
    }
    if (!st.inWorld) st.rebuild = true;
    // PairFilter reads the layer from user index 2, and existing pairs were judged by the old
    // layer, so a body in the world also needs its proxy refreshed.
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
      // No real version should match this, so a collider that is enabled again counts as moved and
      // is placed anew.
      st.seenVersion = ~0u;
      continue;
    }
    if (PhysicsAccess::ShapeOutdated(c)) st.shapeDirty = true;
    bool moved = version != st.seenVersion;
    // A collider that has not moved or changed skips all the work below, including the search for
    // its parent body.
    if (full || moved || st.shapeDirty) {
      Rigidbody* owner = cc ? nullptr : c->gameObject()->GetComponentInParent<Rigidbody>();
      if (owner && !PhysicsAccess::State(owner).registered) owner = nullptr;
      // A trigger stays a standalone object even under a body, as a compound could not let one
      // part pass through things. Its owner is still recorded, because PairFilter uses it to
      // ignore the trigger's own body.
      bool inBody = owner && !c->IsTrigger();
      if (inBody && !PhysicsAccess::CanBeDynamic(c) && !owner->IsKinematic()) {
        // Logged when the shape or owner changes, not each time the object moves.
        if (st.shapeDirty || owner != st.owner)
          Log::Error("Physics: " + std::string(c->TypeName()) + " on '" + c->gameObject()->Name() +
                     "' cannot be part of the moving body on '" + owner->gameObject()->Name() +
                     "'; it stays where it is as a fixed collider");
        inBody = false;
      }
      Vec3 scale = t->LossyScale();
      // The scale is baked into the shape, so a new scale needs a new shape, while a mere move
      // does not.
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
        // Frees the old shape, which is why the standalone object and the compound had to let go
        // of it above.
        st.shape.reset(shape);
        if (!shape) {
          st.owner = nullptr;
          continue;
        }
      }
      // A change of membership touches two bodies: the one left and the one joined. Both are only
      // flagged here, and the pass below builds each once however many of its colliders changed.
      if (inBody != st.inBody || owner != st.owner || rebuildShape) {
        if (st.inBody && st.owner) PhysicsAccess::State(st.owner).rebuild = true;
        if (inBody) PhysicsAccess::State(owner).rebuild = true;
        if (!inBody && st.inWorld && st.inBody != inBody) m.RemoveStandalone(c);
        st.owner = owner;
        st.inBody = inBody;
        // Once the shape is part of a compound, a leftover standalone object would make it collide
        // twice.
        if (inBody && st.inWorld) m.RemoveStandalone(c);
      }
      if (!st.inBody) {
        // A new layer needs the object added again so that its pairs are filtered afresh;
        // otherwise moving it is enough.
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
    // Bullet's damping is the share of speed lost per second, applied as (1 - damping)^dt. This
    // form turns that into exp(-drag * dt), the same decay at any step size: drag 1 gives 0.632,
    // leaving about 37% of the speed after a second. Negative drag counts as 0.
    body->setDamping(1.0f - std::exp(-std::max(b->drag, 0.0f)),
                     1.0f - std::exp(-std::max(b->angularDrag, 0.0f)));
    m.ApplyBodyMaterial(b);
    // A kinematic body follows its transform at every sync, whether or not the version has
    // changed.
    if (b->IsKinematic()) {
      btTransform pose = ToBt(t->Position(), t->Rotation());
      body->setWorldTransform(pose);
      if (body->getMotionState() == nullptr) body->setInterpolationWorldTransform(pose);
      st.writtenVersion = t->Version();
    } else if (t->Version() != st.writtenVersion) {
      // The version differs from the last one written, so the transform was moved by something
      // other than the simulation. The body jumps there, its interpolation pose too so that it
      // does not blend from the old place, and it is woken because a sleeping body would not
      // react.
      body->setWorldTransform(ToBt(t->Position(), t->Rotation()));
      body->setInterpolationWorldTransform(body->getWorldTransform());
      body->activate(true);
      st.writtenVersion = t->Version();
    }
  }

  // Comes after the bodies are built, since it compares and links the actual Bullet bodies.
  m.SyncJoints();

  bool anyWheelsDirty = false;
  for (Rigidbody* b : m.bodies) anyWheelsDirty |= PhysicsAccess::State(b).wheelsDirty;
  if (full || anyWheelsDirty) {
    for (Rigidbody* b : m.bodies) {
      BodyState& st = PhysicsAccess::State(b);
      bool has = false;
      for (WheelCollider* w : m.wheels) has |= w->isActiveAndEnabled() && w->attachedRigidbody() == b;
      // Enabling or disabling wheels need not set a flag, so the vehicle is also rebuilt when its
      // existence no longer agrees with the body having an active wheel.
      if (st.wheelsDirty || has != (st.vehicle != nullptr)) m.BuildVehicle(b);
    }
  }
}

// Hashes the exact bits of pose and velocity, so the smallest difference shows, even 0.0 against
// -0.0. Bodies and controllers are taken in the order they registered; two worlds compare equal
// only if that order matches too.
uint64_t PhysicsWorld::StateHash() const {
  uint64_t h = 1469598103934665603ull;
  for (Rigidbody* b : impl_->bodies) {
    const BodyState& st = PhysicsAccess::State(b);
    // A body that no Sync has built yet has no state to add.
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
  // Controllers are listed as colliders and never join a Rigidbody, so the loop above misses them;
  // their transform position is hashed instead.
  for (Collider* c : impl_->colliders)
    if (PhysicsAccess::State(c).controller) {
      Vec3 p = c->transform()->Position();
      h = HashBytes(h, &p, sizeof p);
    }
  return h;
}

}  // namespace kx
