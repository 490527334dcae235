#pragma once
// How a soldier or a zombie moves on its navigation agent: turning towards a point a little each
// frame, stopping and going on, heading for a point, facing the next corner of its path.
#include "engine/math/Math.h"

namespace kx {
class NavMeshAgent;
class Transform;
}  // namespace kx

namespace Korvex::AgentMoves {

// Turns `t` towards facing `lookAt`, by `lerp` times `dt` of the way; a point on `t` itself is
// left alone.
void LookAtLerp(kx::Transform* t, kx::Vec3 lookAt, float lerp, float dt);
// Stops the agent where it stands, its velocity cleared; none is left alone.
void Stop(kx::NavMeshAgent* agent);
void Resume(kx::NavMeshAgent* agent);
// Sets the agent's destination while it is active and enabled.
void SetDestination(kx::NavMeshAgent* agent, kx::Vec3 target);

// Turns `t` towards the next corner of the agent's path.
void FaceThePath(kx::NavMeshAgent* agent, kx::Transform* t, float dt);

}  // namespace Korvex::AgentMoves
