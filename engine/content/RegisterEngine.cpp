/*
 * Runs the registration of each engine module on one registry, from rendering to first person.
 */
#include "engine/content/RegisterEngine.h"

namespace kx::content {

void RegisterEngineTypes(Registry& r) {
  RegisterRenderTypes(r);
  RegisterPhysicsTypes(r);
  RegisterAudioTypes(r);
  RegisterUiTypes(r);
  RegisterAnimationTypes(r);
  RegisterNavTypes(r);
  RegisterFirstPersonTypes(r);
}

}  // namespace kx::content
