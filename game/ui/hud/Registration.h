#pragma once
// Content registration of the heads-up display's components.
namespace kx::content {
class Registry;
}

namespace Korvex {
void RegisterHudTypes(kx::content::Registry& registry);
}
