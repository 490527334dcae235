#pragma once
// Makes the game manager, the in-game screens, the frame-rate setter and the canvas elements known
// to level content.
namespace kx::content {
class Registry;
}

namespace Korvex {

void RegisterMenuTypes(kx::content::Registry& registry);

}  // namespace Korvex
