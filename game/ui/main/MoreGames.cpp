/*
 * Hands the fixed page addresses and the quit request to the platform layer.
 */
#include "game/ui/main/MoreGames.h"

#include "engine/platform/Application.h"

void MoreGames::OpenURL() { kx::Application::OpenURL(MoreGamesUrl); }
void MoreGames::Rate() { kx::Application::OpenURL(RateUrl); }

void ApplicationManager::Quit() { kx::Application::Quit(); }
