#pragma once
// Makes the demo scenes' tools known to level content.
namespace kx::content {
class Registry;
}

namespace Korvex {

void RegisterShowcaseTypes(kx::content::Registry& registry);

}  // namespace Korvex
