#pragma once
// Makes the melee AI, the simple movers and the keyboard character known to level content.
namespace kx::content {
class Registry;
}

namespace Korvex {

void RegisterMeleeTypes(kx::content::Registry& registry);

}  // namespace Korvex
