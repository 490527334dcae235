#pragma once
// The content form of a click list: entries naming an object, an operation and an optional fixed
// argument, as in
//   "onClick": [{"target": "HUD/Pause", "operation": "OnResume"},
//               {"target": "HUD/Label", "operation": "SetText", "argument": "paused"}]
// "component" picks the receiving type by name when several components of the object have the
// operation; without it the first one that has it is taken.
namespace kx::content {
class Registry;
}

namespace Nimbra::UI {

// Installs the reader for kx::UIEvent<> fields unless another module already gave one.
void InstallClickListKind(kx::content::Registry& registry);

}  // namespace Nimbra::UI
