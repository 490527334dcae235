#pragma once
// Makes the zombies' components known to level content.
namespace kx::content {
class Registry;
}

namespace Korvex {

void RegisterZombieTypes(kx::content::Registry& registry);

}  // namespace Korvex
