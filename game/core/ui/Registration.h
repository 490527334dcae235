#pragma once
// Makes the canvas elements, buttons and texts known to level content.
namespace kx::content {
class Registry;
}

namespace Nimbra::UI {

void RegisterCanvasTypes(kx::content::Registry& registry);

}  // namespace Nimbra::UI
