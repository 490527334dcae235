#pragma once
// Makes the home scene's components known to level content.
namespace kx::content {
class Registry;
}

void RegisterMainMenuTypes(kx::content::Registry& registry);
