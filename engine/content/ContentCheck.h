#pragma once
// Checks every file under the content folder without running a game: scenes, templates, data
// records, the build list, and folders other modules check for themselves.
#include <string>
#include <vector>

#include "engine/content/Registry.h"

namespace kx::content {

// One line per problem, each naming the file and where in it; empty when all is well.
std::vector<std::string> CheckAllContent(const std::string& contentDir, Registry& registry);
// With the installed registry.
std::vector<std::string> CheckAllContent(const std::string& contentDir);

}  // namespace kx::content
