#pragma once
// Registration of the engine's own component types, one function per module, each defined in its
// module's Registration.cpp (engine/physics/Registration.cpp) and built into the content library.
#include "engine/content/Registry.h"

namespace kx::content {

// Every engine module, in this order; the game's RegisterAllTypes() calls this first.
void RegisterEngineTypes(Registry& r);

void RegisterRenderTypes(Registry& r);
void RegisterPhysicsTypes(Registry& r);
void RegisterAudioTypes(Registry& r);
void RegisterUiTypes(Registry& r);
void RegisterAnimationTypes(Registry& r);
void RegisterNavTypes(Registry& r);
void RegisterFirstPersonTypes(Registry& r);

}  // namespace kx::content
