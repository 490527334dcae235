#include "game/ai/zombie/Registration.h"

#include "engine/content/ValueKinds.h"

namespace Korvex {

// Each component of this folder is named here, beside its code, as it lands.
void RegisterZombieTypes(kx::content::Registry&) {}

}  // namespace Korvex
