#pragma once
// Makes the vehicles' components known to level content.
namespace kx::content {
class Registry;
}

namespace Korvex {

void RegisterVehicleTypes(kx::content::Registry& registry);

}  // namespace Korvex
