#pragma once
// Scene changes of the score levels. Time runs again before any of them, so a level left from its
// pause screen leaves no frozen game behind.
#include <string_view>

void LoadLevel(std::string_view sceneName);
