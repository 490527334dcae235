#include "game/ui/mobile/Registration.h"

#include "engine/content/ValueKinds.h"

namespace Korvex {

// Each component of this folder is named here, beside its code, as it lands.
void RegisterMobileTypes(kx::content::Registry&) {}

}  // namespace Korvex
