#pragma once
// The endless runner's level rules: obstacles at a fixed game-time interval, one point per real
// second, the whole game sped up by 0.2 every few real seconds, and the stop when the runner is hit,
// with the best score kept between runs.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace kx {
class Text;
}

class GameControl : public kx::Component {
 public:
  std::string_view TypeName() const override { return "GameControl"; }

  static inline kx::Handle<GameControl> instance;
  static inline bool gameStopped = false;
  static void ResetForTests();

  kx::Handle<kx::GameObject> restartButton;
  kx::Handle<kx::GameObject> quitButton;
  kx::Handle<kx::Text> highScoreText;
  kx::Handle<kx::Text> yourScoreText;
  std::vector<kx::Handle<kx::GameObject>> obstacles;  // templates
  kx::Handle<kx::GameObject> spawnPoint;
  float spawnRate = 2.0f;  // seconds of game time
  float nextSpawn = 0.0f;
  float timeToBoost = 5.0f;  // seconds of real time
  float nextBoost = 0.0f;
  int highScore = 0;
  int yourScore = 0;
  float nextScoreIncrease = 0.0f;

  static constexpr const char* kHighScoreKey = "highScore";

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Ends the run: stores a better score, stops game time and shows the buttons.
  void DinoHit();
  void RestartGame() { Load("Scene"); }
  void RestartGame2() { Load("Scene2"); }
  void RestartDayHard() { Load("DayHard"); }
  void RestartDayMedium() { Load("DayMedium"); }
  void RestartNightMedium() { Load("NightMedium"); }
  void RestartNightHard() { Load("NightHard"); }
  void QuitGame();
  void changemenuscene(const std::string& sceneName) { Load(sceneName); }

 private:
  void Spawn();
  // Time runs again before any scene change, so a level left after a hit leaves no frozen game behind.
  static void Load(std::string_view sceneName);
  bool canSpawn_ = true;
};
