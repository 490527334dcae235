#pragma once
// Makes the bullets and the decal table known to level content.
namespace kx::content {
class Registry;
}

namespace Korvex {

void RegisterProjectileTypes(kx::content::Registry& registry);

}  // namespace Korvex
