#pragma once
// Makes the score levels' components known to level content.
namespace kx::content {
class Registry;
}

namespace Korvex {

void RegisterScoreTypes(kx::content::Registry& registry);

}  // namespace Korvex
