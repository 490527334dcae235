/*
 * Changes scene in two ways: LoadLevel switches directly, and LoadWithBar loads in the background
 * while a slider follows the progress. Both put the time scale back to 1 first, since a level may
 * have been left paused.
 */
#include "game/modes/score/GameOverScreens.h"

#include <memory>

#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Controls.h"
#include "game/modes/score/LevelLoad.h"

void LoadLevel(std::string_view sceneName) {
  kx::Time::SetTimeScale(1.0f);
  kx::SceneManager::LoadScene(sceneName);
}

void LoadingBarScreen::menu() { LoadLevel("Menu"); }

// The name is taken by value because the routine outlives the call that starts it.
kx::Routine LoadingBarScreen::LoadWithBar(std::string scene) {
  if (loading_) co_return;  // one load at a time: a second press while the bar runs is ignored
  loading_ = true;
  kx::Time::SetTimeScale(1.0f);
  std::shared_ptr<kx::AsyncOperation> op = kx::SceneManager::LoadSceneAsync(scene);
  if (kx::GameObject* go = loadingScreen.Get()) go->SetActive(true);
  while (!op->isDone) {
    // A progress of 0.45 shows as half full; the clamp holds the bar at 1 beyond 0.9.
    if (kx::Slider* s = slider.Get()) s->SetValueWithoutNotify(kx::Mathf::Clamp01(op->progress / 0.9f));
    co_await kx::NextFrame{};
  }
  // The old scene is still there after a failed load, so the screen is hidden and clearing
  // loading_ allows another try.
  if (!op->error.empty()) {
    kx::Log::Error(std::string(TypeName()) + ": '" + scene + "' could not be loaded: " + op->error);
    if (kx::GameObject* go = loadingScreen.Get()) go->SetActive(false);
  }
  loading_ = false;
}

void Restart::restartt() { LoadLevel("GAMEP"); }
void Restart::opwRestart() { LoadLevel("OPW"); }
void Restart::DeadlyDesertRestart() { LoadLevel("DESERT"); }
void Restart::WhiteCityRestart() { LoadLevel("WHITE"); }
void Restart::MenuButton() { LoadLevel("Menu"); }
void Restart::G2Restart() { LoadLevel("Gameplay2"); }
void Restart::OPW2Restart() { LoadLevel("OPW2"); }
