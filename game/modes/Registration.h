#pragma once
// Makes the game modes' components known to level content.
namespace kx::content {
class Registry;
}

namespace Korvex {

void RegisterModeTypes(kx::content::Registry& registry);

}  // namespace Korvex
