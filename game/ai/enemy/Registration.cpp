#include "game/ai/enemy/Registration.h"

#include "engine/content/ValueKinds.h"

namespace Korvex {

// Each component of this folder is named here, beside its code, as it lands.
void RegisterEnemyTypes(kx::content::Registry&) {}

}  // namespace Korvex
