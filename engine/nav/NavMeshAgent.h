#pragma once
// An agent that walks its object along the navigation mesh toward a destination.
#include <memory>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace kx {

class NavSystem;
struct NavAgentState;

class NavMeshAgent : public Component {
 public:
  NavMeshAgent();
  ~NavMeshAgent() override;
  std::string_view TypeName() const override { return "NavMeshAgent"; }

  float speed = 3.5f;           // units per second
  float acceleration = 8.0f;    // units per second squared
  float angularSpeed = 120.0f;  // degrees per second, when updateRotation
  float stoppingDistance = 0.0f;
  // Slows down before the end of the path; when off the agent arrives at full speed.
  bool autoBraking = true;
  bool isStopped = false;
  bool updatePosition = true;
  bool updateRotation = true;
  float baseOffset = 0.0f;  // height of the object's origin above the mesh surface
  // Steers around the other agents near it rather than through them.
  bool avoidOthers = true;
  float radius = 0.5f;
  float height = 2.0f;

  // Plans a path; an unreachable point is replaced by the nearest reachable one. False when the
  // agent is not on a mesh or no mesh is loaded.
  bool SetDestination(Vec3 target);
  // The destination being walked to (the reachable point, after any replacement).
  Vec3 destination() const { return destination_; }
  Vec3 velocity() const { return velocity_; }
  void SetVelocity(Vec3 v) { velocity_ = v; }
  // The next corner of the path, or the agent's own position without one.
  Vec3 steeringTarget() const { return steeringTarget_; }
  Vec3 nextPosition() const { return position_; }
  bool hasPath() const { return hasPath_; }
  bool isOnNavMesh() const;
  // The last path ends short of the requested point.
  bool isPathPartial() const { return pathPartial_; }
  // Straight-line length of the remaining corners; 0 once arrived.
  float remainingDistance() const { return remainingDistance_; }
  // Moves to the point on the mesh nearest `position` and drops the path.
  bool Warp(Vec3 position);
  void ResetPath();

  // Advances the agent by `dt`; the nav system calls this once a frame.
  void Tick(float dt);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class NavSystem;
  bool EnsurePlaced();
  void ApplyToTransform();
  void Steer(float dt);
  const class NavMesh* Mesh() const;

  std::unique_ptr<NavAgentState> state_;
  NavSystem* system_ = nullptr;  // the system this agent is listed in
  Vec3 destination_;
  Vec3 velocity_;
  Vec3 steeringTarget_;
  Vec3 position_;  // on the mesh surface
  Vec3 written_;   // the transform position last written, to notice outside moves
  bool placed_ = false;
  bool hasPath_ = false;
  bool pathPartial_ = false;
  float remainingDistance_ = 0.0f;
  uint32_t meshGeneration_ = 0;
};

}  // namespace kx
