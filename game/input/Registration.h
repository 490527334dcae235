#pragma once
// Makes the desktop input and the key names it is configured with known to level content.
namespace kx::content {
class Registry;
}

namespace Korvex {

void RegisterInputTypes(kx::content::Registry& registry);

}  // namespace Korvex
