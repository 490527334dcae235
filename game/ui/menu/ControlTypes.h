#pragma once
// Makes play control, the in-game screens, the desktop input and the canvas elements known to level
// content, with the operations their buttons call.
namespace kx::content {
class Registry;
}

namespace Korvex {

void RegisterControlTypes(kx::content::Registry& registry);

}  // namespace Korvex
