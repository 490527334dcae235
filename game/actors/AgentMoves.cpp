/*
 * Small steering helpers that tolerate a null agent; turning goes through LookAtLerp, which eases
 * the rotation frame by frame.
 */
#include "game/actors/AgentMoves.h"

#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/Transform.h"

namespace Korvex::AgentMoves {

void LookAtLerp(kx::Transform* t, kx::Vec3 lookAt, float lerp, float dt) {
  kx::Vec3 dir = lookAt - t->Position();
  // A near-zero vector gives LookRotation no direction to face.
  if (dir.SqrMagnitude() < 1e-8f) return;
  kx::Quat q0 = t->Rotation();
  kx::Quat q1 = kx::Quat::LookRotation(dir);
  // At lerp 5 and dt 0.02 the step is 0.1 of the remaining turn, so turning slows as it nears the
  // target.
  t->SetRotation(kx::Quat::Lerp(q0, q1, dt * lerp));
}

void Stop(kx::NavMeshAgent* agent) {
  if (!agent) return;
  agent->isStopped = true;
  agent->SetVelocity(kx::Vec3::Zero());
}

void Resume(kx::NavMeshAgent* agent) {
  if (agent) agent->isStopped = false;
}

void SetDestination(kx::NavMeshAgent* agent, kx::Vec3 target) {
  if (agent && agent->isActiveAndEnabled()) agent->SetDestination(target);
}

void FaceThePath(kx::NavMeshAgent* agent, kx::Transform* t, float dt) {
  if (agent) LookAtLerp(t, agent->steeringTarget(), 5.0f, dt);
}

}  // namespace Korvex::AgentMoves
