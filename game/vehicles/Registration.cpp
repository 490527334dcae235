#include "game/vehicles/Registration.h"

#include "engine/content/ValueKinds.h"

namespace Korvex {

// Each component of this folder is named here, beside its code, as it lands.
void RegisterVehicleTypes(kx::content::Registry&) {}

}  // namespace Korvex
