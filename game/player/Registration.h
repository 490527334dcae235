#pragma once
// Makes the player's components and records known to level content.
namespace kx::content {
class Registry;
}

namespace Korvex {

void RegisterPlayerTypes(kx::content::Registry& registry);

}  // namespace Korvex
