/*
 * Makes the navigation agent's movement, stopping and size settings available to content files
 * under fixed names.
 */
#include "engine/content/RegisterEngine.h"
#include "engine/nav/NavMeshAgent.h"

namespace kx::content {

void RegisterNavTypes(Registry& r) {
  // The quoted names are what content files contain, so changing one breaks existing files, while
  // a member can be renamed freely if its pointer here follows.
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
}

}  // namespace kx::content
