#include "game/modes/Registration.h"

#include "engine/content/ValueKinds.h"

namespace Korvex {

// Each component of this folder is named here, beside its code, as it lands.
void RegisterModeTypes(kx::content::Registry&) {}

}  // namespace Korvex
