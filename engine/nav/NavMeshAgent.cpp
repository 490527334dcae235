/*
 * Walks a scene object over the navigation mesh towards a destination. A Detour path corridor
 * holds the agent's polygon, position and route; position_ mirrors the corridor's position and is
 * written to the transform raised by baseOffset. The corridor is usable only once the agent is
 * placed, so SetDestination and Tick call EnsurePlaced first, and that starts afresh when the mesh
 * generation changes. SetDestination fills the corridor, then each Tick takes in outside moves,
 * steers towards the next corners, turns the object and writes the result back.
 */
#include "engine/nav/NavMeshAgent.h"

#include <DetourCommon.h>
#include <DetourPathCorridor.h>

#include "engine/core/Log.h"
#include "engine/nav/NavMeshImpl.h"
#include "engine/nav/NavSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace kx {

namespace {
// How far ahead the agent looks. With more corners to come, the remaining distance covers just
// these four and is an underestimate until the end is among them.
constexpr int kMaxCorners = 4;
constexpr int kMaxStepsPerTick = 8;  // corners passed in one frame at most
}  // namespace

struct NavAgentState {
  dtPathCorridor corridor;
  float cornerVerts[3 * kMaxCorners] = {};
  unsigned char cornerFlags[kMaxCorners] = {};
  dtPolyRef cornerPolys[kMaxCorners] = {};
  int cornerCount = 0;
  bool warnedOffMesh = false;

  // Allocates the corridor's polygon buffer, which must exist before a reset. It has the size of
  // the search buffer in SetDestination, so a found route fits.
  NavAgentState() { corridor.init(kNavMaxPathPolys); }

  // Corners are relative to the current position, so call this again after a move. Detour drops
  // corners the agent practically stands on, so 0 means that it is at the end.
  int FindCorners(const NavMesh::Impl& im) {
    cornerCount =
        corridor.findCorners(cornerVerts, cornerFlags, cornerPolys, kMaxCorners, im.query, &im.filter);
    return cornerCount;
  }
  Vec3 Corner(int i) const { return FromDt(&cornerVerts[3 * i]); }
  bool CornerIsEnd(int i) const { return (cornerFlags[i] & DT_STRAIGHTPATH_END) != 0; }
  Vec3 Pos() const { return FromDt(corridor.getPos()); }
  // The corridor slides along the surface and stops at its edges, so the agent may end up short of
  // p. Read Pos() afterwards instead of assuming p.
  void MoveTo(const NavMesh::Impl& im, Vec3 p) {
    float t[3];
    ToDt(p, t);
    corridor.movePosition(t, im.query, &im.filter);
  }
};

NavMeshAgent::NavMeshAgent() : state_(std::make_unique<NavAgentState>()) {}

NavMeshAgent::~NavMeshAgent() {
  if (system_) system_->Unregister(this);
}

// Falls back to the world's service so that the mesh can be found while the agent is not
// registered.
const NavMesh* NavMeshAgent::Mesh() const {
  if (system_) return system_->Mesh();
  if (World* w = world())
    if (NavSystem* s = w->Service<NavSystem>()) return s->Mesh();
  return nullptr;
}

bool NavMeshAgent::isOnNavMesh() const { return placed_ && Mesh() != nullptr; }

void NavMeshAgent::OnEnable() {
  if (World* w = world())
    if (NavSystem* s = w->Service<NavSystem>()) s->Register(this);
}

void NavMeshAgent::OnDisable() {
  if (system_) system_->Unregister(this);
  placed_ = false;
  hasPath_ = false;
  velocity_ = Vec3::Zero();
}

bool NavMeshAgent::EnsurePlaced() {
  const NavMesh* mesh = Mesh();
  if (!mesh) {
    placed_ = false;
    return false;
  }
  uint32_t gen = system_ ? system_->MeshGeneration() : 0;
  // Polygon references belong to one mesh, so a placement is kept only while the generation is the
  // same.
  if (placed_ && gen == meshGeneration_) return true;
  const NavMesh::Impl& im = mesh->impl();
  Vec3 from = transform()->Position() - Vec3(0, baseOffset, 0);
  float p[3], n[3];
  // Half sizes of the search box. The minimums keep small agents findable: a radius of 0.5 and a
  // height of 2 give (2, 4, 2), a radius of 1.5 gives 3 sideways.
  float ext[3] = {std::max(2.0f * radius, 2.0f), std::max(height, 4.0f), std::max(2.0f * radius, 2.0f)};
  ToDt(from, p);
  dtPolyRef ref = im.Nearest(p, ext, n);
  if (!ref) {
    // Tick retries each time, so the flag limits this to one warning until the agent is placed
    // again.
    if (!state_->warnedOffMesh)
      Log::Warning("NavMeshAgent on '" + gameObject()->Name() + "': not close enough to the navigation mesh");
    state_->warnedOffMesh = true;
    placed_ = false;
    return false;
  }
  state_->warnedOffMesh = false;
  // Resetting the corridor drops its route, which is why hasPath_ is cleared below and the
  // destination has to be set again.
  state_->corridor.reset(ref, n);
  position_ = FromDt(n);
  steeringTarget_ = position_;
  placed_ = true;
  hasPath_ = false;
  meshGeneration_ = gen;
  ApplyToTransform();
  return true;
}

void NavMeshAgent::ApplyToTransform() {
  if (!updatePosition) return;
  Transform* t = transform();
  t->SetPosition(position_ + Vec3(0, baseOffset, 0));
  // Read back instead of reusing the value passed in, so that rounding inside the transform does
  // not look like an outside move to Tick.
  written_ = t->Position();
}

// Returns true for a partial route as well; pathPartial_ tells the two apart. On failure an
// earlier route in the corridor is left as it was.
bool NavMeshAgent::SetDestination(Vec3 target) {
  if (!EnsurePlaced()) {
    if (!Mesh())
      Log::Warning("NavMeshAgent on '" + gameObject()->Name() +
                   "': SetDestination without a navigation mesh");
    return false;
  }
  const NavMesh::Impl& im = Mesh()->impl();
  NavAgentState& s = *state_;
  float tp[3], endPos[3];
  ToDt(target, tp);
  dtPolyRef endRef = im.NearestAnywhere(tp, endPos);
  if (!endRef) return false;
  dtPolyRef polys[kNavMaxPathPolys];
  int n = 0;
  // Starts from the corridor's own polygon and not from a new lookup, so an agent on one of
  // several stacked floors stays on its floor.
  dtStatus st = im.query->findPath(s.corridor.getFirstPoly(), endRef, s.corridor.getPos(), endPos, &im.filter,
                                   polys, &n, kNavMaxPathPolys);
  if (dtStatusFailed(st) || n == 0) return false;
  bool partial = polys[n - 1] != endRef;
  if (partial) {
    float closest[3];
    // The route stops short of the end polygon, so the goal moves to the nearest point on the last
    // polygon reached.
    im.query->closestPointOnPoly(polys[n - 1], endPos, closest, nullptr);
    dtVcopy(endPos, closest);
  }
  s.corridor.setCorridor(endPos, polys, n);
  destination_ = FromDt(endPos);
  pathPartial_ = partial || !NavPointMatches(destination_, target, height);
  hasPath_ = true;
  if (s.FindCorners(im) > 0) {
    steeringTarget_ = s.Corner(0);
    remainingDistance_ = Vec3::Distance(position_, steeringTarget_);
    for (int i = 1; i < s.cornerCount; ++i)
      remainingDistance_ += Vec3::Distance(s.Corner(i - 1), s.Corner(i));
  } else {
    // No corners are left when the agent already stands at the destination.
    steeringTarget_ = destination_;
    remainingDistance_ = Vec3::Distance(position_, destination_);
  }
  return true;
}

// Jumps without walking the surface between, then drops the route and the velocity. If no polygon
// is near p it returns before changing anything.
bool NavMeshAgent::Warp(Vec3 p) {
  const NavMesh* mesh = Mesh();
  if (!mesh) return false;
  const NavMesh::Impl& im = mesh->impl();
  float tp[3], n[3];
  float ext[3] = {std::max(2.0f * radius, 2.0f), std::max(height, 4.0f), std::max(2.0f * radius, 2.0f)};
  ToDt(p, tp);
  dtPolyRef ref = im.Nearest(tp, ext, n);
  if (!ref) return false;
  state_->corridor.reset(ref, n);
  placed_ = true;
  meshGeneration_ = system_ ? system_->MeshGeneration() : 0;
  position_ = FromDt(n);
  steeringTarget_ = position_;
  velocity_ = Vec3::Zero();
  hasPath_ = false;
  remainingDistance_ = 0.0f;
  ApplyToTransform();
  return true;
}

void NavMeshAgent::ResetPath() {
  hasPath_ = false;
  remainingDistance_ = 0.0f;
  steeringTarget_ = position_;
}

void NavMeshAgent::Tick(float dt) {
  if (dt <= 0.0f || !EnsurePlaced()) return;
  const NavMesh::Impl& im = Mesh()->impl();
  // Something else moved the object (a mover, a script): follow it along the surface, keep the path.
  if (updatePosition) {
    Vec3 tp = transform()->Position();
    // The squared limit equals a distance of 0.0001, which ignores float noise.
    if ((tp - written_).SqrMagnitude() > 1e-8f) {
      state_->MoveTo(im, tp - Vec3(0, baseOffset, 0));
      position_ = state_->Pos();
    }
  }
  // Must run before the turn, which faces along the new velocity.
  Steer(dt);
  if (updateRotation) {
    Vec3 flat{velocity_.x, 0.0f, velocity_.z};
    // Below a speed of 0.001 the direction is mostly noise, so the object keeps its facing.
    if (flat.SqrMagnitude() > 1e-6f) {
      Transform* t = transform();
      t->SetRotation(Quat::RotateTowards(t->Rotation(), Quat::LookRotation(flat), angularSpeed * dt));
    }
  }
  ApplyToTransform();
}

void NavMeshAgent::Steer(float dt) {
  const NavMesh::Impl& im = Mesh()->impl();
  NavAgentState& s = *state_;
  if (!hasPath_ || isStopped) {
    // A set velocity still carries the agent, and dies away at the agent's acceleration.
    velocity_ = Vec3::MoveTowards(velocity_, Vec3::Zero(), acceleration * dt);
    if (velocity_.SqrMagnitude() > 0.0f) {
      s.MoveTo(im, position_ + velocity_ * dt);
      position_ = s.Pos();
    }
    // A stopped agent keeps its route and steering target, so it carries on when isStopped is
    // cleared.
    if (!hasPath_) steeringTarget_ = position_;
    return;
  }
  if (s.FindCorners(im) == 0) {
    hasPath_ = false;
    velocity_ = Vec3::Zero();
    steeringTarget_ = position_;
    remainingDistance_ = 0.0f;
    return;
  }
  float remaining = Vec3::Distance(position_, s.Corner(0));
  for (int i = 1; i < s.cornerCount; ++i) remaining += Vec3::Distance(s.Corner(i - 1), s.Corner(i));
  bool endVisible = s.CornerIsEnd(s.cornerCount - 1);

  float targetSpeed = speed;
  // sqrt(2 * a * d) is the highest speed from which braking at a stops within d. With an
  // acceleration of 8 and 2.25 left the limit is 6; with 0.25 left it is 2. The max keeps the
  // root's argument from going negative inside the stopping distance.
  if (autoBraking && endVisible)
    targetSpeed =
        std::min(speed, std::sqrt(2.0f * acceleration * std::max(remaining - stoppingDistance, 0.0f)));
  float current = velocity_.Magnitude();
  float newSpeed = Mathf::MoveTowards(current, targetSpeed, acceleration * dt);
  float step = newSpeed * dt;

  Vec3 dir = (s.Corner(0) - position_).Normalized();
  // Among others, the crowd's choice of velocity moves the agent, unless it arrives this step.
  bool arriving = endVisible && remaining <= step + stoppingDistance;
  Vec3 avoid;
  // An arriving agent skips the crowd so that it can settle on its goal. If AvoidOthers returns
  // false, the plain corner walk below takes over.
  if (avoidOthers && system_ && !arriving && system_->AvoidOthers(this, dir * newSpeed, avoid)) {
    s.MoveTo(im, position_ + avoid * dt);
    position_ = s.Pos();
    velocity_ = avoid;
    if (s.FindCorners(im) > 0) {
      steeringTarget_ = s.Corner(0);
      remainingDistance_ = Vec3::Distance(position_, steeringTarget_);
      for (int i = 1; i < s.cornerCount; ++i)
        remainingDistance_ += Vec3::Distance(s.Corner(i - 1), s.Corner(i));
    }
    return;
  }
  bool arrived = false;
  // Spends the step across several corners so that a fast agent does not cut or overshoot them:
  // with a step of 1 and a corner 0.3 away it goes there, then uses the remaining 0.7 towards the
  // next.
  for (int iter = 0; iter < kMaxStepsPerTick; ++iter) {
    Vec3 corner = s.Corner(0);
    Vec3 toCorner = corner - position_;
    float d = toCorner.Magnitude();
    // Practically on the corner, the previous direction is kept instead of dividing by almost
    // zero.
    if (d > 1e-5f) dir = toCorner / d;
    if (s.CornerIsEnd(0) && d <= step + stoppingDistance) {
      // Stops short of the end by the stopping distance: with 0.5, an end 0.6 away and a step of
      // 0.2 it moves 0.1. An agent already closer than that stays put.
      Vec3 stopAt = stoppingDistance > 0.0f ? position_ + dir * std::max(d - stoppingDistance, 0.0f) : corner;
      s.MoveTo(im, stopAt);
      position_ = s.Pos();
      arrived = true;
      break;
    }
    if (step < d) {
      s.MoveTo(im, position_ + dir * step);
      position_ = s.Pos();
      break;
    }
    s.MoveTo(im, corner);
    position_ = s.Pos();
    step -= d;
    if (s.FindCorners(im) == 0) {
      arrived = true;
      break;
    }
  }
  if (arrived) {
    hasPath_ = false;
    velocity_ = Vec3::Zero();
    steeringTarget_ = position_;
    remainingDistance_ = 0.0f;
    return;
  }
  // Uses the direction of the last stretch walked, so after a corner the velocity already points
  // along the new leg.
  velocity_ = dir * newSpeed;
  if (s.FindCorners(im) > 0) {
    steeringTarget_ = s.Corner(0);
    remainingDistance_ = Vec3::Distance(position_, steeringTarget_);
    for (int i = 1; i < s.cornerCount; ++i)
      remainingDistance_ += Vec3::Distance(s.Corner(i - 1), s.Corner(i));
  }
}

}  // namespace kx
