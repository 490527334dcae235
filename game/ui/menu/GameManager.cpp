/*
 * Turns request events into changes of play state and time scale, and announces each change with a
 * notification of its own. The request handlers check the flags first and drop what does not fit
 * the current state; the private methods then do the work. Replay and going home share the
 * LoadScene coroutine, with loading_ set from its start until a failed load clears it.
 */
#include "game/ui/menu/GameManager.h"

#include <memory>
#include <string>

#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/core/Events.h"

namespace Korvex {

using Nimbra::Bind;
using Nimbra::Events;

namespace {
constexpr float kUnloadWait = 0.1f;
// An asynchronous load with activation held stops here.
constexpr float kHeldProgress = 0.9f;
}  // namespace

void GameManager::Awake() {
  isGamePaused_ = false;
  isGameFinished_ = false;
  Events::GamePauseRequested += Bind(this, &GameManager::OnGamePauseRequested);
  Events::GameResumeRequested += Bind(this, &GameManager::OnGameResumeRequested);
  Events::GameReplayRequested += Bind(this, &GameManager::OnGameReplayRequested);
  Events::GameLoadHomeSceneRequested += Bind(this, &GameManager::OnGameLoadHomeSceneRequested);
  Events::PlayerDied += Bind(this, &GameManager::OnPlayerDied);
  subscribed_ = true;
}

void GameManager::OnDestroy() {
  if (!subscribed_) return;
  subscribed_ = false;
  // Bindings point at this object, so each one added in Awake needs its removal here; an event
  // raised later would otherwise call a destroyed object.
  Events::GamePauseRequested -= Bind(this, &GameManager::OnGamePauseRequested);
  Events::GameResumeRequested -= Bind(this, &GameManager::OnGameResumeRequested);
  Events::GameReplayRequested -= Bind(this, &GameManager::OnGameReplayRequested);
  Events::GameLoadHomeSceneRequested -= Bind(this, &GameManager::OnGameLoadHomeSceneRequested);
  Events::PlayerDied -= Bind(this, &GameManager::OnPlayerDied);
}

void GameManager::OnGamePauseRequested() {
  // A pause during a load would stop the scaled wait before it and hold the load forever.
  if (!isGamePaused_ && !loading_) PauseGame();
}

void GameManager::OnGameResumeRequested() {
  if (isGamePaused_) ResumeGame();
}

void GameManager::OnGameReplayRequested() {
  if (!loading_) Replay();
}

void GameManager::OnGameLoadHomeSceneRequested() {
  if (!loading_) LoadHomeScene();
}

void GameManager::OnPlayerDied() {
  // A further death after the first is dropped, so GameFinished goes out once per level.
  if (!isGameFinished_) FinishGame();
}

void GameManager::PauseGame() {
  // A finished game cannot be paused, so the pause screen does not come up over the finish screen.
  if (isGameFinished_) return;
  kx::Time::SetTimeScale(0.0f);
  isGamePaused_ = true;
  Events::GamePaused.Call();
}

void GameManager::ResumeGame() {
  kx::Time::SetTimeScale(1.0f);
  isGamePaused_ = false;
  Events::GameResumed.Call();
}

void GameManager::FinishGame() {
  isGameFinished_ = true;
  Events::GameFinished.Call();
}

void GameManager::Replay() {
  // Replay can be asked for while paused, at time scale 0. The scale has to be back at 1 before
  // LoadScene starts, because its first wait counts scaled time.
  kx::Time::SetTimeScale(1.0f);
  Events::GameReplay.Call();
  // If no coroutine was started the handle converts to false, so later requests are still
  // accepted.
  loading_ = static_cast<bool>(StartCoroutine(LoadScene(kx::SceneManager::GetActiveScene().buildIndex)));
}

void GameManager::LoadHomeScene() {
  kx::Time::SetTimeScale(1.0f);
  Events::GameLoadHomeScene.Call();
  // The home scene has to stay at build index 0.
  loading_ = static_cast<bool>(StartCoroutine(LoadScene(0)));
}

kx::Routine GameManager::LoadScene(int sceneIndex) {
  Events::SceneUnload.Call();
  co_await kx::WaitForSeconds(kUnloadWait);
  std::shared_ptr<kx::AsyncOperation> op = kx::SceneManager::LoadSceneAsync(sceneIndex);
  op->allowSceneActivation = false;
  while (!op->isDone) {
    // A held load does not finish by itself, so activation must be released inside the loop;
    // otherwise isDone would stay false and the loop would not end.
    if (op->progress >= kHeldProgress) op->allowSceneActivation = true;
    co_await kx::NextFrame{};
  }
  // Reached only when the load failed: this scene stays, so play control must go on working.
  if (!op->error.empty())
    kx::Log::Error("GameManager: the scene with build index " + std::to_string(sceneIndex) +
                   " could not be loaded: " + op->error);
  loading_ = false;
}

}  // namespace Korvex
