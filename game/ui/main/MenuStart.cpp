/*
 * Forwards each button press straight to the engine and keeps no state.
 */
#include "game/ui/main/MenuStart.h"

#include "engine/content/SceneManager.h"
#include "engine/platform/Application.h"

void menuStart::changemenuscene(const std::string& sceneName) { kx::SceneManager::LoadScene(sceneName); }

void menuStart::QuitGame() { kx::Application::Quit(); }
