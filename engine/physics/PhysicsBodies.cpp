// Building the Bullet objects behind colliders, bodies and vehicles.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/GameObject.h"

namespace kx {

// Builds and replaces the Bullet objects that stand for colliders, rigid bodies and wheeled
// vehicles, and takes them out of the world again. A lone collider gets its own collision object,
// whereas colliders attached to a body become children of that body's compound shape. Rebuilding a
// body first removes it, which destroys its vehicle and forgets its children's contact pairs, then
// reuses the same Bullet body with a new compound. A vehicle can only be built once its body is in
// the world. Removing entries here keeps the pair list in sorted order, which contact collection
// relies on when it compares two steps.
void PhysicsWorld::Impl::DropPairs(const Collider* c) {
  auto drop = [c](const PairRecord& p) { return p.a == c || p.b == c; };
  pairs.erase(std::remove_if(pairs.begin(), pairs.end(), drop), pairs.end());
  auto dropEvent = [c](const Event& e) { return e.rec.a == c || e.rec.b == c; };
  events.erase(std::remove_if(events.begin(), events.end(), dropEvent), events.end());
}

// Only solid static objects get past the first test. Triggers and character movers are flagged
// kinematic, so moving them wakes nothing.
void PhysicsWorld::Impl::WakeAround(const btCollisionObject* o) {
  if (!o->hasContactResponse() || !o->isStaticObject()) return;
  btVector3 lo, hi;
  o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
  // The margin catches bodies resting with a small gap: a floor whose top is at 1.0 also wakes a
  // body whose bounds start at 1.05.
  btVector3 pad(0.1f, 0.1f, 0.1f);
  lo -= pad;
  hi += pad;
  // The broadphase hands over only what lies near the box (its volumes hold each object's bounds),
  // instead of every body of the level for every collider that moves.
  struct Sleepers : btBroadphaseAabbCallback {
    btVector3 lo, hi;
    bool process(const btBroadphaseProxy* proxy) override {
      auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
      auto* tag = obj ? static_cast<const ObjectTag*>(obj->getUserPointer()) : nullptr;
      if (!tag || !tag->body) return true;
      BodyState& st = PhysicsAccess::State(tag->body);
      if (!st.inWorld || st.body.get() != obj || st.body->isActive()) return true;
      btVector3 blo, bhi;
      st.body->getAabb(blo, bhi);
      // Broadphase volumes can be larger than the body, so its actual bounds are tested again
      // before waking it.
      if (TestAabbAgainstAabb2(lo, hi, blo, bhi)) st.body->activate(true);
      return true;
    }
  } near;
  near.lo = lo;
  near.hi = hi;
  broadphase.aabbTest(lo, hi, near);
}

// Neighbours are woken twice, at the old pose and at the new one: those that lost their support
// and those that are now touched. The first call must therefore come before the transform is
// overwritten.
void PhysicsWorld::Impl::PlaceStandalone(Collider* c) {
  ColliderState& st = PhysicsAccess::State(c);
  if (st.inWorld && st.object) WakeAround(st.object.get());
  Transform* t = c->transform();
  Vec3 p = t->TransformPoint(PhysicsAccess::Center(c));
  // A character mover stays upright whatever its transform's rotation.
  Quat q = st.controller ? Quat::Identity() : t->Rotation();
  if (st.object) {
    st.object->setWorldTransform(ToBt(p, q));
    st.object->setInterpolationWorldTransform(st.object->getWorldTransform());
    if (st.inWorld) {
      // Refreshes the broadphase box at once, so queries made before the next step find the object
      // at its new place.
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
  // An object already in the world is taken out before its shape and flags change. Clearing
  // inWorld also makes PlaceStandalone skip the broadphase update, which needs a proxy the object
  // no longer has.
  if (st.inWorld) {
    world.removeCollisionObject(o);
    st.inWorld = false;
  }
  o->setCollisionShape(st.shape.get());
  o->setUserPointer(&st.tag);
  st.layer = LayerOf(c);
  o->setUserIndex2(st.layer);
  bool cc = st.controller != nullptr;
  // Old kind flags are cleared first, so a collider that switches between trigger and solid does
  // not keep both behaviours.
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
  o->setRestitution(std::clamp(c->bounciness, 0.0f, 1.0f));
  o->setFriction(std::max(c->friction, 0.0f));
  // The pose must be set before the object is added, because adding computes its first broadphase
  // box from it.
  PlaceStandalone(c);
  world.addCollisionObject(o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  st.inWorld = true;
}

// The wake-up needs the object's bounds, so it precedes the removal. The object itself is kept,
// and AddStandalone can reuse it.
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
  // The vehicle refers to this body, so it goes first; wheelsDirty records that it has to be built
  // again.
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
    // Velocities are saved here and restored near the end, so gaining or losing a collider does
    // not stop a moving body.
    v = st.body->getLinearVelocity();
    w = st.body->getAngularVelocity();
  }
  // Must run before children is cleared, since it uses the old list to drop contact pairs.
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
    // Child poses are relative to the body: with an unrotated body at (10, 0, 0), a collider
    // centred at (12, 1, 0) gets the local position (2, 1, 0).
    btTransform local = inv * ToBt(ct->TransformPoint(PhysicsAccess::Center(c)), ct->Rotation());
    compound->addChildShape(local, cs.shape.get());
    // children and childLocal stay parallel to the compound's child indices. Colliders without a
    // shape are skipped in all three.
    st.children.push_back(c);
    st.childLocal.push_back(local);
  }
  // Bullet treats zero mass as immovable, so only kinematic bodies get it; a dynamic body with
  // mass 0 is raised to 0.0001.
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
  // The previous compound is freed only now, when the body no longer points to it.
  st.compound = std::move(compound);
  btRigidBody* body = st.body.get();
  body->setWorldTransform(pose);
  body->setInterpolationWorldTransform(pose);
  body->setUserPointer(&st.tag);
  st.layer = b->gameObject()->Layer() & 31;
  body->setUserIndex2(st.layer);
  // Setting a zero mass makes Bullet mark the body static, so that flag is cleared before the
  // kinematic one is chosen.
  int flags = body->getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b->IsKinematic()) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setActivationState(DISABLE_DEACTIVATION);
  } else {
    // The forced call is needed because plain setActivationState does not leave
    // DISABLE_DEACTIVATION, which a formerly kinematic body still has.
    body->forceActivationState(ACTIVE_TAG);
    body->setDeactivationTime(0);
  }
  if (st.children.empty())
    flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  else
    flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
  body->setCollisionFlags(flags);
  // Bullet keeps (1 - damping)^dt of the velocity, so this form yields exp(-drag * dt). A drag of
  // 1 becomes about 0.632, leaving 37% of the speed after one second.
  body->setDamping(1.0f - std::exp(-std::max(b->drag, 0.0f)),
                   1.0f - std::exp(-std::max(b->angularDrag, 0.0f)));
  ApplyBodyMaterial(b);
  if (!b->IsKinematic()) {
    body->setLinearVelocity(v);
    body->setAngularVelocity(b->freezeRotation ? btVector3(0, 0, 0) : w);
  }
  int bf = body->getFlags();
  // Without this flag, addRigidBody would give a dynamic body the world's gravity. The setGravity
  // call after adding also replaces any value left from an earlier build.
  body->setFlags(b->UseGravity() ? (bf & ~BT_DISABLE_WORLD_GRAVITY) : (bf | BT_DISABLE_WORLD_GRAVITY));
  world.addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  body->setGravity(b->UseGravity() ? world.getGravity() : btVector3(0, 0, 0));
  st.inWorld = true;
  st.writtenVersion = t->Version();
  if (hadVehicle) st.wheelsDirty = true;
}

// A compound has one material for all its parts, so the first child decides; with no children,
// bounciness is 0 and friction 0.5.
void PhysicsWorld::Impl::ApplyBodyMaterial(Rigidbody* b) {
  BodyState& st = PhysicsAccess::State(b);
  btRigidBody* body = st.body.get();
  if (!body) return;
  const Collider* first = st.children.empty() ? nullptr : st.children.front();
  body->setRestitution(first ? std::clamp(first->bounciness, 0.0f, 1.0f) : 0.0f);
  body->setFriction(first ? std::max(first->friction, 0.0f) : 0.5f);
  btScalar turn = b->freezeRotation ? 0.0f : 1.0f;
  body->setAngularFactor(turn);
  // A zero angular factor blocks new turning but leaves existing spin, which is cleared
  // separately.
  if (b->freezeRotation) body->setAngularVelocity(btVector3(0, 0, 0));
}

// Leaves no vehicle when the body has no active wheels, is kinematic or is outside the world. A
// vehicle therefore implies a non-empty wheel list, whose first entry FixedStep reads unchecked.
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
          // Wheel rays pass through the car's own body, triggers and layers that do not collide
          // with the body's layer.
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
  // The vehicle holds only a plain pointer to the raycaster, so the body state must own it for as
  // long as the vehicle lives.
  st.raycaster = std::move(rc);
  st.vehicle->setCoordinateSystem(0, 1, 2);
  Transform* bt = b->transform();
  Quat invRot = Quat::Inverse(bt->Rotation());
  float mass = std::max(b->Mass(), 1e-4f);
  for (WheelCollider* w : st.wheels) {
    // Undoes position and rotation but not scale, as the Bullet body is unscaled: an unrotated
    // body at (5, 1, 0) with a wheel at (6, 0.5, 2) gives (1, -0.5, 2).
    Vec3 local = invRot * (w->transform()->Position() - bt->Position());
    // Wheels are added in list order, so an index means the same wheel in both. The reference is
    // good only until the next addWheel, which may move the array.
    btWheelInfo& info = st.vehicle->addWheel(ToBt(local), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                             std::max(w->suspensionDistance, 0.0f),
                                             std::max(w->radius, 0.01f), tuning, false);
    // Bullet multiplies the suspension force by the chassis mass, so spring and damper are divided
    // by it: a spring of 30000 on a mass of 1500 becomes 20.
    info.m_suspensionStiffness = std::max(w->suspensionSpring.spring, 0.0f) / mass;
    info.m_wheelsDampingCompression = std::max(w->suspensionSpring.damper, 0.0f) / mass;
    info.m_wheelsDampingRelaxation = info.m_wheelsDampingCompression;
    // Bullet wants this travel in centimetres: 0.3 becomes 30.
    info.m_maxSuspensionTravelCm = std::max(w->suspensionDistance, 0.0f) * 100.0f;
    info.m_maxSuspensionForce = 1e7f;
    info.m_frictionSlip = 1.2f * std::max(w->forwardFriction.stiffness, 0.0f);
    info.m_rollInfluence = 0.1f;
    // The wheel's contact state is only written by the vehicle's first update, and the step reads
    // the suspension force before that update (for rolling resistance): start from rest, not from
    // whatever the memory held, so that two runs of a level are the same.
    info.m_wheelsSuspensionForce = 0.0f;
    info.m_skidInfo = 1.0f;
    info.m_clippedInvContactDotSuspension = 1.0f;
    info.m_suspensionRelativeVelocity = 0.0f;
    info.m_raycastInfo.m_contactNormalWS = btVector3(0, 1, 0);
    info.m_raycastInfo.m_contactPointWS = btVector3(0, 0, 0);
    info.m_raycastInfo.m_suspensionLength = info.getSuspensionRestLength();
    info.m_raycastInfo.m_hardPointWS = btVector3(0, 0, 0);
    info.m_raycastInfo.m_wheelDirectionWS = btVector3(0, -1, 0);
    info.m_raycastInfo.m_wheelAxleWS = btVector3(-1, 0, 0);
    info.m_raycastInfo.m_isInContact = false;
    info.m_raycastInfo.m_groundObject = nullptr;
  }
}

}  // namespace kx
