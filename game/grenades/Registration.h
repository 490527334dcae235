#pragma once
// Makes the grenades and the throw preview known to level content, and wires the blast to the
// soldiers and the player.
namespace kx::content {
class Registry;
}

namespace Korvex {

void RegisterGrenadeTypes(kx::content::Registry& registry);

}  // namespace Korvex
