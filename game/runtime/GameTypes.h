#pragma once
// The game's subsystems, as the runtime sees them: their content types and their part of the
// state dump. Each subsystem adds itself here when it lands.
#include <nlohmann/json.hpp>

namespace kx {
class World;
namespace content {
class Registry;
}
}  // namespace kx

namespace Korvex {

void RegisterGameTypes(kx::content::Registry& registry);
// Adds the player, enemies, zombies and scores of the running scene to the dump.
void DumpGameState(const kx::World& world, nlohmann::json& out);

}  // namespace Korvex
