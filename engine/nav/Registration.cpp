/*
 * Binds names to the members of the navigation components and of the bake settings in the content
 * registry. Each entry pairs a string with a member pointer, so renaming a member in C++ leaves
 * its registered name unchanged.
 */
#include "engine/content/RegisterEngine.h"
#include "engine/content/ValueKinds.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"

namespace kx::content {

void RegisterNavTypes(Registry& r) {
  // Path, velocity and placement are private working state of the agent and are not registered.
  r.Component<NavMeshAgent>("NavMeshAgent")
      .Field("speed", &NavMeshAgent::speed)
      .Field("acceleration", &NavMeshAgent::acceleration)
      .Field("angularSpeed", &NavMeshAgent::angularSpeed)
      .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
      .Field("autoBraking", &NavMeshAgent::autoBraking)
      .Field("isStopped", &NavMeshAgent::isStopped)
      .Field("updatePosition", &NavMeshAgent::updatePosition)
      .Field("updateRotation", &NavMeshAgent::updateRotation)
      .Field("baseOffset", &NavMeshAgent::baseOffset)
      .Field("radius", &NavMeshAgent::radius)
      .Field("height", &NavMeshAgent::height);
  // The surface's settings field below has this type, so its members are named here.
  r.Record<NavBuildSettings>("NavBuildSettings")
      .Field("agentRadius", &NavBuildSettings::agentRadius)
      .Field("agentHeight", &NavBuildSettings::agentHeight)
      .Field("agentMaxClimb", &NavBuildSettings::agentMaxClimb)
      .Field("agentMaxSlope", &NavBuildSettings::agentMaxSlope)
      .Field("cellSize", &NavBuildSettings::cellSize)
      .Field("cellHeight", &NavBuildSettings::cellHeight);
  // The triangle count is left out because Build computes it.
  r.Component<NavMeshSurface>("NavMeshSurface")
      .Field("settings", &NavMeshSurface::settings)
      .Field("includeLayers", &NavMeshSurface::includeLayers);
}

}  // namespace kx::content
