#pragma once
// Makes the soldiers' components known to level content.
namespace kx::content {
class Registry;
}

namespace Korvex {

void RegisterEnemyTypes(kx::content::Registry& registry);

}  // namespace Korvex
