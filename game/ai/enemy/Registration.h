#pragma once
// Content registration of the soldiers' components and records.
namespace kx::content {
class Registry;
}

namespace Korvex {
void RegisterEnemyTypes(kx::content::Registry& registry);
}
