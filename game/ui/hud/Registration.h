#pragma once
// Makes the heads-up display's components known to level content.
namespace kx::content {
class Registry;
}

namespace Korvex {

void RegisterHUDTypes(kx::content::Registry& registry);

}  // namespace Korvex
