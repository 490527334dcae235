#include "engine/content/RegisterEngine.h"

namespace kx::content {

void RegisterEngineTypes(Registry& r) {
#ifdef KX_CONTENT_HAS_RENDER
  RegisterRenderTypes(r);
#endif
#ifdef KX_CONTENT_HAS_PHYSICS
  RegisterPhysicsTypes(r);
#endif
#ifdef KX_CONTENT_HAS_AUDIO
  RegisterAudioTypes(r);
#endif
#ifdef KX_CONTENT_HAS_UI
  RegisterUiTypes(r);
#endif
#ifdef KX_CONTENT_HAS_ANIMATION
  RegisterAnimationTypes(r);
#endif
#ifdef KX_CONTENT_HAS_NAV
  RegisterNavTypes(r);
#endif
  (void)r;
}

}  // namespace kx::content
