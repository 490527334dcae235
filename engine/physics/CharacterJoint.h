#pragma once
// A ball-and-socket joint with swing and twist limits, holding this object's rigid body to a
// connected one at this object's origin: the joints of a ragdoll. While both bodies are kinematic
// the joint does nothing; it takes the pose it finds whenever one of them starts or stops moving
// by simulation, and the two bodies never collide with each other.
#include <memory>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace kx {

class PhysicsWorld;
class Rigidbody;
struct JointState;

class CharacterJoint : public Component {
 public:
  CharacterJoint();
  ~CharacterJoint() override;
  std::string_view TypeName() const override { return "CharacterJoint"; }
  bool IsBehaviour() const override { return false; }

  Handle<Rigidbody> connectedBody;
  float swingLimit = 40.0f;  // degrees either way off the rest direction
  float twistLimit = 25.0f;  // degrees about it

  // Whether the joint is part of the simulation now.
  bool IsLinked() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsAccess;
  std::unique_ptr<JointState> state_;
  PhysicsWorld* physics_ = nullptr;
};

}  // namespace kx
