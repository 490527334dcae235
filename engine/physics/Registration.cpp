/*
 * Describes the physics components to the content registry, so that scene data can set, write and
 * copy them by name. Members that need a check or a rebuild are registered as properties through
 * their setters, and plain values as fields. A terrain's height grid fits neither, since its valid
 * length depends on the resolution, so it gets its own read, write and copy functions. Those
 * depend on the resolution being set first.
 */
#include "engine/content/RegisterEngine.h"
#include "engine/content/ValueKinds.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Terrain.h"
#include "engine/physics/WheelCollider.h"

namespace kx::content {

void RegisterPhysicsTypes(Registry& r) {
  // The second argument below names Collider as the base type, so the members registered here are
  // not repeated for the shapes.
  r.Component<Collider>("Collider")
      .Property("isTrigger", &Collider::IsTrigger, &Collider::SetTrigger)
      .Field("surfaceMaterial", &Collider::surfaceMaterial)
      .Field("bounciness", &Collider::bounciness)
      .Field("friction", &Collider::friction);
  r.Component<BoxCollider>("BoxCollider", "Collider")
      .Field("center", &BoxCollider::center)
      .Field("size", &BoxCollider::size);
  r.Component<SphereCollider>("SphereCollider", "Collider").Field("radius", &SphereCollider::radius);
  r.Component<CapsuleCollider>("CapsuleCollider", "Collider")
      .Field("center", &CapsuleCollider::center)
      .Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field("direction", &CapsuleCollider::direction);
  r.Component<CharacterController>("CharacterController", "Collider")
      .Field("center", &CharacterController::center)
      .Field("height", &CharacterController::height)
      .Field("radius", &CharacterController::radius)
      .Field("stepOffset", &CharacterController::stepOffset)
      .Field("slopeLimit", &CharacterController::slopeLimit)
      .Field("skinWidth", &CharacterController::skinWidth)
      .Field("minMoveDistance", &CharacterController::minMoveDistance)
      .Field("detectCollisions", &CharacterController::detectCollisions);
  r.Component<CharacterJoint>("CharacterJoint")
      .Field("connectedBody", &CharacterJoint::connectedBody)
      .Field("swingLimit", &CharacterJoint::swingLimit)
      .Field("twistLimit", &CharacterJoint::twistLimit);
  // Mass, isKinematic and useGravity go through setters because a change must reach the Bullet
  // body. A loaded mass of 0 is refused there and the previous mass stays. The remaining members
  // are assigned directly.
  r.Component<Rigidbody>("Rigidbody")
      .Property("mass", &Rigidbody::Mass, &Rigidbody::SetMass)
      .Property("isKinematic", &Rigidbody::IsKinematic, &Rigidbody::SetKinematic)
      .Property("useGravity", &Rigidbody::UseGravity, &Rigidbody::SetUseGravity)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag)
      .Field("freezeRotation", &Rigidbody::freezeRotation);
  r.Record<JointSpring>("JointSpring")
      .Field("spring", &JointSpring::spring)
      .Field("damper", &JointSpring::damper)
      .Field("targetPosition", &JointSpring::targetPosition);
  r.Record<WheelFrictionCurve>("WheelFrictionCurve").Field("stiffness", &WheelFrictionCurve::stiffness);
  r.Component<WheelCollider>("WheelCollider")
      .Field("radius", &WheelCollider::radius)
      .Field("suspensionDistance", &WheelCollider::suspensionDistance)
      .Field("suspensionSpring", &WheelCollider::suspensionSpring)
      .Field("forwardFriction", &WheelCollider::forwardFriction)
      .Field("sidewaysFriction", &WheelCollider::sidewaysFriction)
      .Field("mass", &WheelCollider::mass)
      .Field("rollingResistance", &WheelCollider::rollingResistance);

  // A terrain is written as its size, its grid resolution and the grid's heights (0..1 of size.y,
  // row by row along z). Keys are read in name order, so the resolution is set before the heights.
  FieldDesc heights;
  heights.name = "heights";
  heights.kind = r.Kind<std::vector<float>>();
  // The reader captures this pointer by value, so it does not depend on the local descriptor,
  // which is moved into the registry below.
  KindSlot* heightsKind = heights.kind;
  heights.read = [heightsKind](void* obj, const Json& j, ReadContext& ctx) {
    // The void pointer must have come from a Component pointer, as the static cast relies on it.
    // The dynamic cast then finds the Terrain, or gives null for another component type.
    auto* t = dynamic_cast<Terrain*>(static_cast<Component*>(obj));
    if (!t) return;
    std::vector<float> v;
    heightsKind->kind->Read(&v, j, ctx);
    // The count is checked against the resolution the terrain holds now. If the loaded resolution
    // was refused, that is still the previous one.
    size_t want =
        static_cast<size_t>(t->HeightmapResolution()) * static_cast<size_t>(t->HeightmapResolution());
    // SetHeights would refuse a wrong count too, but checking here ties the error to its place in
    // the JSON. At resolution 3 the grid needs 9 values, so a list of 8 is reported and the
    // current heights stay.
    if (v.size() != want) {
      ctx.Error(j, "got " + std::to_string(v.size()) + " heights, a resolution of " +
                       std::to_string(t->HeightmapResolution()) + " needs " + std::to_string(want));
      return;
    }
    t->SetHeights(v);
  };
  heights.write = [](void* obj) -> Json {
    auto* t = dynamic_cast<Terrain*>(static_cast<Component*>(obj));
    return t ? Json(t->Heights()) : Json();
  };
  heights.copy = [](void* dst, const void* src) {
    auto* d = dynamic_cast<Terrain*>(static_cast<Component*>(dst));
    auto* s = dynamic_cast<const Terrain*>(static_cast<const Component*>(src));
    if (!d || !s) return;
    // The resolution has to come first: setting it clears the heights, and SetHeights accepts only
    // a matching count. Copying a 65-sample terrain onto a 33-sample one would otherwise offer
    // 4225 heights to a grid of 1089.
    d->SetHeightmapResolution(s->HeightmapResolution());
    d->SetSize(s->Size());
    d->SetHeights(s->Heights());
  };
  r.Component<Terrain>("Terrain")
      .Property("heightmapResolution", &Terrain::HeightmapResolution, &Terrain::SetHeightmapResolution)
      .Property("size", &Terrain::Size, &Terrain::SetSize)
      .Field("layers", &Terrain::layers)
      .Custom(std::move(heights));
  r.Component<TerrainCollider>("TerrainCollider", "Collider");
}

}  // namespace kx::content
