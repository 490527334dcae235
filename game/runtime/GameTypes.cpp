#include "game/runtime/GameTypes.h"

#include "engine/scene/World.h"

namespace Korvex {

void RegisterGameTypes(kx::content::Registry&) {}

void DumpGameState(const kx::World&, nlohmann::json& out) { out["player"] = nullptr; }

}  // namespace Korvex
