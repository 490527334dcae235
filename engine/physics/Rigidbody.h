#pragma once
// Rigid bodies: mass, forces and velocities, simulated by the physics world.
#include <memory>
#include <string_view>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace kx {

class PhysicsWorld;
struct BodyState;

enum class ForceMode {
  Force,           // mass-dependent, applied over the next step
  Acceleration,    // mass-independent, applied over the next step
  Impulse,         // mass-dependent, at once
  VelocityChange,  // mass-independent, at once
};

// Dynamic bodies write their pose to the transform after each step; kinematic ones follow it.
// Colliders on this object and on child objects without a nearer body form its shape.
class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;
  std::string_view TypeName() const override { return "Rigidbody"; }
  bool IsBehaviour() const override { return false; }

  float Mass() const { return mass_; }
  void SetMass(float mass);
  bool IsKinematic() const { return isKinematic_; }
  void SetKinematic(bool kinematic);
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  // Linear and angular drag, per second (0 = none).
  float drag = 0.0f;
  float angularDrag = 0.05f;
  // Contacts and forces never turn the body; code still can, through its transform.
  bool freezeRotation = false;

  Vec3 Velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 AngularVelocity() const;  // radians per second
  void SetAngularVelocity(Vec3 w);
  Vec3 Position() const;

  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
  // Pushes away from `center`, falling off linearly to nothing at `radius` (radius 0: no fall-off).
  // A positive upwardsModifier moves the centre down by that much, lifting the push.
  void AddExplosionForce(float force, Vec3 center, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);
  // Moves a kinematic body to a pose for the next step.
  void MovePosition(Vec3 position);
  void MoveRotation(Quat rotation);
  bool IsSleeping() const;
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsAccess;
  void ApplyForce(Vec3 force, const Vec3* worldPoint, ForceMode mode);

  std::unique_ptr<BodyState> state_;
  PhysicsWorld* physics_ = nullptr;
  float mass_ = 1.0f;
  bool isKinematic_ = false;
  bool useGravity_ = true;
};

}  // namespace kx
