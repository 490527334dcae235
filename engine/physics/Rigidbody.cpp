/*
 * Ties a body component to its Bullet rigid body, which is built when the physics world syncs.
 * Changes to mass or kinematic state only flag a rebuild and mark the world dirty, while forces
 * and velocity writes go through Live, which syncs first if needed. Reads do not sync: without a
 * body they fall back to zero or to the transform. Velocity and force calls leave kinematic bodies
 * alone, as those are moved through their transform.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace kx {

namespace {
// The body as Bullet has it, built first if the scene changed since the last step.
btRigidBody* Live(PhysicsWorld* physics, BodyState& st) {
  if (!physics) return nullptr;
  // A missing body, a pending rebuild or a body outside the world each force a sync, so a force
  // added right after creation or SetMass acts on the new body instead of being lost with the old
  // one.
  if (!st.body || st.rebuild || !st.inWorld) PhysicsAccess::Sync(*physics);
  // The sync may still leave the body out of the world. Callers then get null and must do nothing.
  return st.inWorld ? st.body.get() : nullptr;
}
}  // namespace

Rigidbody::Rigidbody() : state_(std::make_unique<BodyState>()) { state_->tag.body = this; }

Rigidbody::~Rigidbody() {
  // OnDestroy clears physics_, so this runs only for a component destroyed while still registered.
  if (physics_) PhysicsAccess::Unregister(*physics_, this);
}

void Rigidbody::OnEnable() {
  // Registration happens once and lasts until OnDestroy. If no physics was found, each later
  // enable looks again.
  if (!physics_) {
    World* w = world();
    physics_ = w ? w->Service<PhysicsWorld>() : nullptr;
    if (!physics_) {
      Log::Warning("Rigidbody on '" + gameObject()->Name() +
                   "': this world has no physics; it will not move");
      return;
    }
    PhysicsAccess::Register(*physics_, this);
  }
  state_->rebuild = true;
  PhysicsAccess::MarkDirty(*physics_);
}

void Rigidbody::OnDisable() {
  // The body stays registered while disabled; the next sync takes account of the change.
  if (physics_) PhysicsAccess::MarkDirty(*physics_);
}

void Rigidbody::OnDestroy() {
  if (physics_) PhysicsAccess::Unregister(*physics_, this);
  physics_ = nullptr;
}

void Rigidbody::SetMass(float mass) {
  // Written as a negation so that NaN is refused along with zero and negative values.
  if (!(mass > 0.0f)) {
    Log::Error("Rigidbody on '" + (gameObject() ? gameObject()->Name() : std::string("?")) +
               "': mass must be above 0 (got " + std::to_string(mass) + ")");
    return;
  }
  mass_ = mass;
  state_->rebuild = true;
  if (physics_) PhysicsAccess::MarkDirty(*physics_);
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  state_->rebuild = true;
  if (physics_) PhysicsAccess::MarkDirty(*physics_);
}

void Rigidbody::SetUseGravity(bool use) {
  useGravity_ = use;
  if (state_->body) {
    int f = state_->body->getFlags();
    // Gravity is changed in place, without a rebuild. The flag keeps Bullet's world from giving
    // the body its own gravity again, and setGravity replaces the value the body already holds, so
    // both are needed.
    state_->body->setFlags(use ? (f & ~BT_DISABLE_WORLD_GRAVITY) : (f | BT_DISABLE_WORLD_GRAVITY));
    state_->body->setGravity(use && physics_ ? ToBt(physics_->Gravity()) : btVector3(0, 0, 0));
  }
}

Vec3 Rigidbody::Velocity() const {
  return state_->body ? FromBt(state_->body->getLinearVelocity()) : Vec3::Zero();
}

void Rigidbody::SetVelocity(Vec3 v) {
  if (btRigidBody* b = Live(physics_, *state_)) {
    if (isKinematic_) return;
    b->setLinearVelocity(ToBt(v));
    // A sleeping body is not moved by the simulation, so it has to be woken for the new velocity
    // to show.
    b->activate(true);
  }
}

Vec3 Rigidbody::AngularVelocity() const {
  return state_->body ? FromBt(state_->body->getAngularVelocity()) : Vec3::Zero();
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
  if (btRigidBody* b = Live(physics_, *state_)) {
    if (isKinematic_) return;
    b->setAngularVelocity(ToBt(w));
    b->activate(true);
  }
}

Vec3 Rigidbody::Position() const {
  return state_->body ? FromBt(state_->body->getWorldTransform().getOrigin())
                      : (transform() ? transform()->Position() : Vec3::Zero());
}

void Rigidbody::ApplyForce(Vec3 force, const Vec3* worldPoint, ForceMode mode) {
  btRigidBody* b = Live(physics_, *state_);
  if (!b || isKinematic_) return;
  // A single NaN or infinity would spread into the body's velocity and pose and stay there.
  if (!std::isfinite(force.x) || !std::isfinite(force.y) || !std::isfinite(force.z)) {
    Log::Error("Rigidbody on '" + gameObject()->Name() + "': ignored a force that is not finite");
    return;
  }
  float m = mass_;
  btVector3 f = ToBt(force);
  // Bullet divides by mass, so multiplying first cancels it: an acceleration of 3 on a mass of 2
  // becomes a force of 6, which yields 3 again.
  if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= m;
  // Bullet expects an offset from the centre of mass in world axes, not a world point. With the
  // centre at (0, 1, 0), the point (0, 3, 0) becomes (0, 2, 0).
  btVector3 rel = worldPoint ? ToBt(*worldPoint) - b->getCenterOfMassPosition() : btVector3(0, 0, 0);
  if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
    if (worldPoint)
      b->applyForce(f, rel);
    else
      b->applyCentralForce(f);
  } else {
    if (worldPoint)
      b->applyImpulse(f, rel);
    else
      b->applyCentralImpulse(f);
  }
  b->activate(true);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) { ApplyForce(force, nullptr, mode); }

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
  ApplyForce(force, &worldPoint, mode);
}

void Rigidbody::AddRelativeForce(Vec3 localForce, ForceMode mode) {
  ApplyForce(transform()->TransformDirection(localForce), nullptr, mode);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  btRigidBody* b = Live(physics_, *state_);
  if (!b || isKinematic_) return;
  btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force:
      b->applyTorque(t);
      break;
    case ForceMode::Impulse:
      b->applyTorqueImpulse(t);
      break;
    // Mass-independent: scale by the inertia so the angular change is what was asked.
    case ForceMode::Acceleration:
      b->applyTorque(b->getInvInertiaTensorWorld().inverse() * t);
      break;
    case ForceMode::VelocityChange:
      b->setAngularVelocity(b->getAngularVelocity() + t);
      break;
  }
  b->activate(true);
}

void Rigidbody::AddExplosionForce(float force, Vec3 center, float radius, float upwardsModifier,
                                  ForceMode mode) {
  btRigidBody* b = Live(physics_, *state_);
  if (!b || isKinematic_) return;
  Vec3 pos = FromBt(b->getCenterOfMassPosition());
  Vec3 from = center - Vec3(0.0f, upwardsModifier, 0.0f);
  // Distance is measured from the real centre, but direction from the lowered one. For force 100,
  // radius 10, upwardsModifier 3, centre at the origin and a body at (4, 0, 0), the fall-off is
  // 0.6 and the direction (0.8, 0.6, 0), giving a push of (48, 36, 0).
  float dist = Vec3::Distance(pos, center);
  if (radius > 0.0f && dist > radius) return;
  float falloff = radius > 0.0f ? 1.0f - dist / radius : 1.0f;
  Vec3 dir = (pos - from).Normalized();
  // A body exactly at the lowered centre has no direction away from it, so it goes straight up.
  if (dir.SqrMagnitude() == 0.0f) dir = Vec3::Up();
  ApplyForce(dir * (force * falloff), nullptr, mode);
}

void Rigidbody::MovePosition(Vec3 position) {
  // Only the transform is written; the Bullet body is not touched here.
  if (transform()) transform()->SetPosition(position);
}

void Rigidbody::MoveRotation(Quat rotation) {
  if (transform()) transform()->SetRotation(rotation);
}

// Without a Bullet body this is false, so false does not prove that the body is being simulated.
bool Rigidbody::IsSleeping() const { return state_->body && !state_->body->isActive(); }

void Rigidbody::WakeUp() {
  if (state_->body) state_->body->activate(true);
}

}  // namespace kx
