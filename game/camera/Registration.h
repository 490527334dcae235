#pragma once
// Makes the camera and its settings known to level content.
namespace kx::content {
class Registry;
}

namespace Korvex {

void RegisterCameraTypes(kx::content::Registry& registry);

}  // namespace Korvex
