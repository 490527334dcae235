#pragma once
// Owns the level's navigation mesh and moves every enabled agent once a frame.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/World.h"

namespace kx {

class NavSystem : public Subsystem {
 public:
  NavSystem();
  // Attaches to `world` at once.
  explicit NavSystem(World& world);
  // Detaches; the system must be destroyed before the world it is attached to.
  ~NavSystem() override;
  NavSystem(const NavSystem&) = delete;
  NavSystem& operator=(const NavSystem&) = delete;

  // Registers as the world's subsystem and NavSystem service, and adopts the agents already there.
  void Attach(World& world);
  void Detach();

  bool Bake(const NavGeometry& geometry, const NavBuildSettings& settings, std::string& error);
  void SetMesh(std::unique_ptr<NavMesh> mesh);
  const NavMesh* Mesh() const { return mesh_.get(); }
  // Changes whenever the mesh is replaced, so agents know to re-place themselves.
  uint32_t MeshGeneration() const { return generation_; }

  // Agents in the order they are updated (creation order).
  size_t AgentCount() const;
  void Register(NavMeshAgent* agent);
  void Unregister(NavMeshAgent* agent);

  // Moves every active agent by `dt` of scaled time.
  void UpdateAgents(float dt);

  // Agents that avoid each other steer around the ones near them, as a crowd does: the velocity
  // chosen for `self`, given the one it wants, from the other agents' places and velocities. False
  // when no other agent is near enough to matter (then `out` is `desired`).
  bool AvoidOthers(const NavMeshAgent* self, Vec3 desired, Vec3& out);

  void AfterRoutines(World& world) override;
  void OnComponentDestroyed(Component* c) override;

 private:
  World* world_ = nullptr;
  std::unique_ptr<NavMesh> mesh_;
  uint32_t generation_ = 0;
  std::vector<Handle<NavMeshAgent>> agents_;
  struct Avoidance;
  std::unique_ptr<Avoidance> avoidance_;
};

}  // namespace kx
