#pragma once
// Makes the framework's components known to level content.
namespace kx::content {
class Registry;
}

namespace Nimbra::Core {

void RegisterCoreTypes(kx::content::Registry& registry);

}  // namespace Nimbra::Core
