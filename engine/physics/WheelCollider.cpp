/*
 * Ties a wheel component to its world's physics. Enabling finds the world's PhysicsWorld and
 * registers the wheel; disabling, destroying and the destructor take it out again. The grounded,
 * rpm and pose fields are not computed here: PhysicsWorld is a friend, and GetWorldPose hands out
 * the stored pose once it is marked valid.
 */
#include "engine/physics/WheelCollider.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace kx {

WheelCollider::WheelCollider() = default;

// OnDestroy sets physics_ to null, so this unregisters only a wheel whose OnDestroy never ran.
WheelCollider::~WheelCollider() {
  if (physics_) PhysicsAccess::Unregister(*physics_, this);
}

void WheelCollider::OnEnable() {
  if (!physics_) {
    World* w = world();
    physics_ = w ? w->Service<PhysicsWorld>() : nullptr;
    if (!physics_) {
      Log::Warning("WheelCollider on '" + gameObject()->Name() + "': this world has no physics");
      return;
    }
  }
  // A missing body is only logged: the wheel is registered all the same.
  if (!attachedRigidbody())
    Log::Error("WheelCollider on '" + gameObject()->Name() +
               "' has no Rigidbody on it or its parents; it does nothing");
  PhysicsAccess::Register(*physics_, this);
}

void WheelCollider::OnDisable() {
  // physics_ is kept, so enabling again skips the lookup. OnDestroy may then unregister the same
  // wheel a second time, which Unregister has to accept.
  if (physics_) PhysicsAccess::Unregister(*physics_, this);
  grounded_ = false;
  rpm_ = 0.0f;
}

void WheelCollider::OnDestroy() {
  if (physics_) PhysicsAccess::Unregister(*physics_, this);
  physics_ = nullptr;
}

Rigidbody* WheelCollider::attachedRigidbody() const {
  return gameObject() ? gameObject()->GetComponentInParent<Rigidbody>() : nullptr;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
  if (poseValid_) {
    position = posePosition_;
    rotation = poseRotation_;
    return;
  }
  // Not simulated yet: hang at full suspension travel below the mount.
  Transform* t = transform();
  position = t->Position() - t->Up() * suspensionDistance;
  // The steering angle is multiplied on the right, so it turns the wheel about the mount's own up
  // axis, however the car is tilted.
  rotation = t->Rotation() * Quat::AngleAxis(steerAngle, Vec3::Up());
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold,
                                             int stepsAboveThreshold) {
  substepThreshold_ = speedThreshold;
  stepsBelow_ = stepsBelowThreshold;
  stepsAbove_ = stepsAboveThreshold;
}

}  // namespace kx
