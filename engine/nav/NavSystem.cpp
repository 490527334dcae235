#include "engine/nav/NavSystem.h"

#include <algorithm>

namespace kx {

NavSystem::~NavSystem() { Detach(); }

void NavSystem::Attach(World& world) {
  if (world_ == &world) return;
  Detach();
  world_ = &world;
  world.AddSubsystem(this);
  world.SetService<NavSystem>(this);
  for (NavMeshAgent* a : world.FindObjectsOfType<NavMeshAgent>())
    if (a->isActiveAndEnabled()) Register(a);
}

void NavSystem::Detach() {
  for (auto& h : agents_)
    if (NavMeshAgent* a = h.Get()) a->system_ = nullptr;
  agents_.clear();
  if (!world_) return;
  world_->RemoveSubsystem(this);
  if (world_->Service<NavSystem>() == this) world_->SetService<NavSystem>(nullptr);
  world_ = nullptr;
}

bool NavSystem::Bake(const NavGeometry& geometry, const NavBuildSettings& settings, std::string& error) {
  auto mesh = NavMesh::Bake(geometry, settings, error);
  if (!mesh) return false;
  SetMesh(std::move(mesh));
  return true;
}

void NavSystem::SetMesh(std::unique_ptr<NavMesh> mesh) {
  mesh_ = std::move(mesh);
  ++generation_;
}

size_t NavSystem::AgentCount() const {
  return static_cast<size_t>(std::count_if(agents_.begin(), agents_.end(), [](auto& h) { return bool(h); }));
}

void NavSystem::Register(NavMeshAgent* agent) {
  if (!agent || agent->system_ == this) return;
  if (agent->system_) agent->system_->Unregister(agent);
  // Creation order keeps the update order the same from run to run.
  auto it = std::upper_bound(agents_.begin(), agents_.end(), agent->InstanceId(),
                             [](int id, const Handle<NavMeshAgent>& h) { return h && id < h->InstanceId(); });
  agents_.insert(it, Handle<NavMeshAgent>(agent));
  agent->system_ = this;
}

void NavSystem::Unregister(NavMeshAgent* agent) {
  if (!agent || agent->system_ != this) return;
  std::erase_if(agents_, [agent](const Handle<NavMeshAgent>& h) { return !h || h.Get() == agent; });
  agent->system_ = nullptr;
}

void NavSystem::UpdateAgents(float dt) {
  bool dead = false;
  for (auto& h : agents_) {
    NavMeshAgent* a = h.Get();
    if (!a) {
      dead = true;
      continue;
    }
    if (a->isActiveAndEnabled()) a->Tick(dt);
  }
  if (dead) std::erase_if(agents_, [](const Handle<NavMeshAgent>& h) { return !h; });
}

void NavSystem::AfterRoutines(World& world) { UpdateAgents(world.time().deltaTime); }

void NavSystem::OnComponentDestroyed(Component* c) {
  if (auto* a = dynamic_cast<NavMeshAgent*>(c)) Unregister(a);
}

}  // namespace kx
