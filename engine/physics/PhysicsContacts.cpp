// The fixed step, and the contacts and trigger calls collected during it and delivered after.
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

namespace {

// Manifold points farther apart than this are not touching yet.
constexpr float kTouchDistance = 0.01f;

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
    // Only triggers and colliders on bodies become pairs (see addSingleResult). A lone solid
    // collider is turned away here, before its narrow phase: for the ground under the mover that
    // is a penetration test of the sensor, every step, whose answer would be dropped.
    auto* tag = static_cast<const ObjectTag*>(obj->getUserPointer());
    if (!tag->body &&
        (!tag->collider || (!tag->collider->IsTrigger() && !tag->collider->attachedRigidbody())))
      return false;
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

}  // namespace

void PhysicsWorld::FixedStep(World& w, float dt) {
  Impl& m = *impl_;
  Sync();

  for (Rigidbody* b : m.bodies) {
    BodyState& st = PhysicsAccess::State(b);
    if (!st.vehicle) continue;
    // The first wheel's sub-step settings hold for the whole vehicle: slow cars take more, shorter
    // wheel passes, which keeps their friction from jittering.
    const WheelCollider* first = st.wheels.front();
    float speed = st.body->getLinearVelocity().length();
    int passes = speed < first->substepThreshold_ ? first->stepsBelow_ : first->stepsAbove_;
    passes = std::clamp(passes, 1, 32);
    float h = dt / static_cast<float>(passes);
    for (int i = 0; i < static_cast<int>(st.wheels.size()); ++i) {
      WheelCollider* wc = st.wheels[static_cast<size_t>(i)];
      float r = std::max(wc->radius, 0.01f);
      // Brake torque works against motor torque: a brake at least as strong holds the wheel, a
      // weaker one takes its share off the drive (the raycast vehicle alone lets any drive win).
      float brake = std::max(wc->brakeTorque, 0.0f);
      float motor = wc->motorTorque;
      float drive = std::fabs(motor) > brake ? motor - std::copysign(brake, motor) : 0.0f;
      st.vehicle->applyEngineForce(drive / r, i);
      // An undriven wheel also meets rolling resistance, in proportion to the load it carries, so a
      // pushed car rolls to a stop instead of coasting for ever.
      float load = st.vehicle->getWheelInfo(i).m_wheelsSuspensionForce;
      float rolling = std::max(wc->rollingResistance, 0.0f) * std::max(load, 0.0f) * h;
      st.vehicle->setBrake(drive == 0.0f ? std::max(brake / r * h, rolling) : 0.0f, i);
      st.vehicle->setSteeringValue(wc->steerAngle * Mathf::Deg2Rad, i);
      wc->lastPasses_ = passes;
    }
    if (!b->isActiveAndEnabled() || !st.inWorld) continue;
    st.body->activate(true);
    // The wheels push before the step rather than as a step action, and they see the velocity
    // with this step's gravity already in it: so brakes hold against gravity on a slope instead of
    // creeping, and a parked car does not read g * dt upwards after the step.
    btVector3 fall = st.body->getGravity() * dt;
    st.body->setLinearVelocity(st.body->getLinearVelocity() + fall);
    for (int pass = 0; pass < passes; ++pass) st.vehicle->updateVehicle(h);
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
  for (const auto& [key, b] : m.writeOrder) {
    const btTransform& pose = PhysicsAccess::State(b).body->getWorldTransform();
    Transform* t = b->transform();
    t->SetPosition(FromBt(pose.getOrigin()));
    t->SetRotation(FromBt(pose.getRotation()).Normalized());
  }
  for (const auto& [key, b] : m.writeOrder)
    PhysicsAccess::State(b).writtenVersion = b->transform()->Version();
  for (Rigidbody* b : m.bodies) {
    BodyState& st = PhysicsAccess::State(b);
    if (!st.vehicle) continue;
    for (int i = 0; i < st.vehicle->getNumWheels(); ++i) {
      WheelCollider* wc = st.wheels[static_cast<size_t>(i)];
      const btWheelInfo& info = st.vehicle->getWheelInfo(i);
      wc->grounded_ = info.m_raycastInfo.m_isInContact;  // read first: the pose update clears it
      st.vehicle->updateWheelTransform(i, false);
      float pass = dt / static_cast<float>(std::max(wc->lastPasses_, 1));
      wc->rpm_ = dt > 0.0f ? info.m_deltaRotation / pass * 60.0f / (2.0f * Mathf::PI) : 0.0f;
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

}  // namespace kx
