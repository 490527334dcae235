#pragma once
// Makes the touch controls' components known to level content.
namespace kx::content {
class Registry;
}

namespace Korvex {

void RegisterMobileTypes(kx::content::Registry& registry);

}  // namespace Korvex
