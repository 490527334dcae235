#pragma once
// Makes the endless runner's components known to level content.
namespace kx::content {
class Registry;
}

namespace Korvex {

void RegisterRunnerTypes(kx::content::Registry& registry);

}  // namespace Korvex
