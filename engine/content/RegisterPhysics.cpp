/*
 * Describes colliders, the character controller and the rigid body to the registry, so content
 * files can set them by name. Simple values are bound straight to members, while values with a
 * getter and setter pair go through those functions.
 */
#include "engine/content/RegisterEngine.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace kx::content {

void RegisterPhysicsTypes(Registry& r) {
  // Registered ahead of the four types below that name "Collider" as their base. The trigger flag
  // is set through SetTrigger(), so whatever the setter does also happens when content is read.
  r.Component<Collider>("Collider")
      .Property("isTrigger", &Collider::IsTrigger, &Collider::SetTrigger)
      .Field("surfaceMaterial", &Collider::surfaceMaterial);
  r.Component<BoxCollider>("BoxCollider", "Collider")
      .Field("center", &BoxCollider::center)
      .Field("size", &BoxCollider::size);
  r.Component<SphereCollider>("SphereCollider", "Collider").Field("radius", &SphereCollider::radius);
  r.Component<CapsuleCollider>("CapsuleCollider", "Collider")
      .Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field("direction", &CapsuleCollider::direction);
  r.Component<CharacterController>("CharacterController", "Collider")
      .Field("height", &CharacterController::height)
      .Field("radius", &CharacterController::radius)
      .Field("stepOffset", &CharacterController::stepOffset)
      .Field("slopeLimit", &CharacterController::slopeLimit)
      .Field("skinWidth", &CharacterController::skinWidth)
      .Field("minMoveDistance", &CharacterController::minMoveDistance)
      .Field("detectCollisions", &CharacterController::detectCollisions);
  // Mass, kinematic state and gravity go through their setters; the two drag values are plain
  // members and are written directly.
  r.Component<Rigidbody>("Rigidbody")
      .Property("mass", &Rigidbody::Mass, &Rigidbody::SetMass)
      .Property("isKinematic", &Rigidbody::IsKinematic, &Rigidbody::SetKinematic)
      .Property("useGravity", &Rigidbody::UseGravity, &Rigidbody::SetUseGravity)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag);
}

}  // namespace kx::content
