/*
 * Holds one world's navigation mesh and its agents, and ticks the active agents after the world's
 * routines. Attaching makes the system findable as a service and lists the active agents already
 * in the world; detaching undoes both but keeps the mesh. Agents are held through handles and
 * point back to their system, so both sides have to be updated together. Replacing the mesh raises
 * a generation number that agents can compare with their own.
 */
#include "engine/nav/NavSystem.h"

#include <DetourObstacleAvoidance.h>

#include <algorithm>

#include "engine/nav/NavMeshImpl.h"

namespace kx {

namespace {
// Both sizes the avoidance query and caps how many neighbours are added to it.
constexpr int kMaxNeighbours = 6;
}  // namespace

// Detour's crowd avoidance: velocity samples scored against the neighbours' predicted paths.
struct NavSystem::Avoidance {
  dtObstacleAvoidanceQuery* query = dtAllocObstacleAvoidanceQuery();
  dtObstacleAvoidanceParams params{};
  struct Near {
    float distSq;
    const NavMeshAgent* agent;
  };
  // Kept between calls so that its storage is reused by each agent's search.
  std::vector<Near> near;
  Avoidance() {
    // Room is made for circles but for no segments, so only other agents are avoided here, not the
    // edges of the mesh.
    query->init(kMaxNeighbours, 0);
    params.velBias = 0.4f;
    params.weightDesVel = 2.0f;
    params.weightCurVel = 0.75f;
    params.weightSide = 0.75f;
    params.weightToi = 2.5f;
    params.horizTime = 2.5f;
    params.gridSize = 33;
    // Each pass tries the centre and 2 rings of 7 directions, 15 samples, then narrows around the
    // best; 5 passes give at most 75 candidates.
    params.adaptiveDivs = 7;
    params.adaptiveRings = 2;
    params.adaptiveDepth = 5;
    near.reserve(64);
  }
  ~Avoidance() { dtFreeObstacleAvoidanceQuery(query); }
  // The query is a raw pointer freed by the destructor, so a copy would free it twice.
  Avoidance(const Avoidance&) = delete;
  Avoidance& operator=(const Avoidance&) = delete;
};

NavSystem::NavSystem() = default;
NavSystem::NavSystem(World& world) { Attach(world); }
NavSystem::~NavSystem() { Detach(); }

bool NavSystem::AvoidOthers(const NavMeshAgent* self, Vec3 desired, Vec3& out) {
  out = desired;
  if (!self) return false;
  if (!avoidance_) avoidance_ = std::make_unique<Avoidance>();
  Avoidance& av = *avoidance_;
  Vec3 p = self->nextPosition();
  // An agent of radius 0.5 looks 6 units around itself, measured on the horizontal plane.
  float range = self->radius * 12.0f;
  av.near.clear();
  for (auto& h : agents_) {
    const NavMeshAgent* a = h.Get();
    if (!a || a == self || !a->isActiveAndEnabled() || !a->isOnNavMesh()) continue;
    Vec3 d = a->nextPosition() - p;
    // Leaves out agents on another floor: two agents of height 2 ignore each other once they are
    // more than 2 units apart vertically.
    if (std::fabs(d.y) > (self->height + a->height) * 0.5f) continue;
    float distSq = d.x * d.x + d.z * d.z;
    if (distSq > range * range) continue;
    av.near.push_back({distSq, a});
  }
  if (av.near.empty()) return false;
  // The nearest few, ties in creation order, so reruns choose alike.
  std::sort(av.near.begin(), av.near.end(), [](const Avoidance::Near& x, const Avoidance::Near& y) {
    return x.distSq < y.distSq || (x.distSq == y.distSq && x.agent->InstanceId() < y.agent->InstanceId());
  });
  av.query->reset();
  int n = std::min<int>(static_cast<int>(av.near.size()), kMaxNeighbours);
  for (int i = 0; i < n; ++i) {
    const NavMeshAgent* a = av.near[static_cast<size_t>(i)].agent;
    float pos[3], vel[3], dvel[3];
    ToDt(a->nextPosition(), pos);
    Vec3 v = a->velocity();
    ToDt({v.x, 0.0f, v.z}, vel);
    // A neighbour's current velocity also stands in for the one it wants.
    ToDt({v.x, 0.0f, v.z}, dvel);
    av.query->addCircle(pos, a->radius, vel, dvel);
  }
  float pos[3], vel[3], dvel[3], nvel[3];
  ToDt(p, pos);
  Vec3 cur = self->velocity();
  ToDt({cur.x, 0.0f, cur.z}, vel);
  ToDt({desired.x, 0.0f, desired.z}, dvel);
  // The limit rises to the wanted speed when that is higher: with speed 3.5 and a desired 5,
  // samples may reach 5.
  float vmax = std::max(self->speed, desired.Magnitude());
  av.query->sampleVelocityAdaptive(pos, self->radius, vmax, vel, dvel, nvel, &av.params);
  // The result is flat, whereas the early returns hand back the desired velocity with its y
  // intact.
  out = {nvel[0], 0.0f, nvel[2]};
  return true;
}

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
  // Clears the back pointers first, so that no agent keeps pointing to a system that may be about
  // to be destroyed.
  for (auto& h : agents_)
    if (NavMeshAgent* a = h.Get()) a->system_ = nullptr;
  agents_.clear();
  if (!world_) return;
  world_->RemoveSubsystem(this);
  // Another system may have taken over the service since, and its entry must stay.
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
  // Destroyed agents can linger as empty handles until the next sweep, so the list's size could be
  // too high.
  return static_cast<size_t>(std::count_if(agents_.begin(), agents_.end(), [](auto& h) { return bool(h); }));
}

void NavSystem::Register(NavMeshAgent* agent) {
  if (!agent || agent->system_ == this) return;
  // An agent is listed in one system at a time, so it leaves the old one before joining this one.
  if (agent->system_) agent->system_->Unregister(agent);
  // Creation order keeps the update order the same from run to run.
  auto it = std::upper_bound(agents_.begin(), agents_.end(), agent->InstanceId(),
                             [](int id, const Handle<NavMeshAgent>& h) { return h && id < h->InstanceId(); });
  // With agents 3 and 7 listed, agent 5 goes between them.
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
  // Tick must not register or unregister agents here, since changing the vector would invalidate
  // this loop. Dead handles are therefore only noted, and erased afterwards.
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
  // The cast gives null for other kinds of component, which Unregister ignores.
  if (auto* a = dynamic_cast<NavMeshAgent*>(c)) Unregister(a);
}

}  // namespace kx
