/*
 * Ties a joint's lifetime to the physics world: the first enable that finds a world keeps it,
 * disabling only marks that world dirty, and destroying unregisters and clears the pointer, so the
 * destructor does not unregister a second time.
 */
#include "engine/physics/CharacterJoint.h"

#include "engine/physics/PhysicsInternal.h"
#include "engine/scene/World.h"

namespace kx {

CharacterJoint::CharacterJoint() : state_(std::make_unique<JointState>()) {}

CharacterJoint::~CharacterJoint() {
  if (physics_) PhysicsAccess::Unregister(*physics_, this);
}

bool CharacterJoint::IsLinked() const { return state_->inWorld; }

void CharacterJoint::OnEnable() {
  if (!physics_) {
    World* w = world();
    physics_ = w ? w->Service<PhysicsWorld>() : nullptr;
    if (!physics_) return;
  }
  PhysicsAccess::Register(*physics_, this);
}

void CharacterJoint::OnDisable() {
  if (physics_) PhysicsAccess::MarkDirty(*physics_);
}

void CharacterJoint::OnDestroy() {
  if (physics_) PhysicsAccess::Unregister(*physics_, this);
  physics_ = nullptr;
}

}  // namespace kx
