#pragma once
// The one controller of play in a shooter level: pause, resume, finish, replay and going home,
// reached only through the event bus.
#include <string_view>

#include "engine/scene/Routine.h"
#include "game/core/Base.h"

namespace Korvex {

class GameManager : public Nimbra::Core::Base {
 public:
  std::string_view TypeName() const override { return "GameManager"; }

  // The play-state flags belong to the class: they outlive a scene change and are cleared only by
  // the next game manager's creation.
  static bool IsGamePaused() { return isGamePaused_; }
  static bool IsGameFinished() { return isGameFinished_; }
  static void ResetForTests() { isGamePaused_ = isGameFinished_ = false; }

  // Whether a replay or home load is under way; further requests are ignored meanwhile.
  bool IsLoading() const { return loading_; }

  void Awake() override;
  void OnDestroy() override;

 private:
  void OnGamePauseRequested();
  void OnGameResumeRequested();
  void OnGameReplayRequested();
  void OnGameLoadHomeSceneRequested();
  void OnPlayerDied();

  void PauseGame();
  void ResumeGame();
  void Replay();
  void LoadHomeScene();
  void FinishGame();
  kx::Routine LoadScene(int sceneIndex);

  static inline bool isGamePaused_ = false;
  static inline bool isGameFinished_ = false;
  bool loading_ = false;
  bool subscribed_ = false;
};

}  // namespace Korvex
