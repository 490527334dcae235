#pragma once
// Makes the melee fighters' components known to level content.
namespace kx::content {
class Registry;
}

namespace Korvex {

void RegisterMeleeTypes(kx::content::Registry& registry);

}  // namespace Korvex
