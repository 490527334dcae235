/*
 * Runs the level on two clocks: spawning follows game time, while the score and the speed-up
 * follow real time. As the time scale climbs, obstacles therefore come faster in real seconds: at
 * scale 1.4 a spawnRate of 2 takes about 1.43. DinoHit sets the scale to 0, which stops spawning
 * by itself; the real-time parts have to check gameStopped.
 */
#include "game/modes/runner/GameControl.h"

#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Random.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphics.h"

void GameControl::ResetForTests() {
  instance = nullptr;
  gameStopped = false;
}

void GameControl::Start() {
  if (!instance) {
    instance = this;
  } else if (instance.Get() != this) {
    kx::Destroy(gameObject());
  }
  if (kx::GameObject* b = restartButton.Get()) b->SetActive(false);
  if (kx::GameObject* b = quitButton.Get()) b->SetActive(false);
  yourScore = 0;
  gameStopped = false;
  kx::Time::SetTimeScale(1.0f);
  highScore = kx::Prefs::GetInt(kHighScoreKey, 0);
  // Deadlines count from now, so the first obstacle and the first boost each wait a full interval.
  nextSpawn = kx::Time::GameTime() + spawnRate;
  nextBoost = kx::Time::UnscaledTime() + timeToBoost;

  // Setup errors are logged once here, and canSpawn_ then keeps Spawn quiet instead of failing at
  // every interval.
  canSpawn_ = true;
  if (obstacles.empty()) {
    kx::Log::Error("GameControl: no obstacles to spawn on '" + gameObject()->Name() + "'.");
    canSpawn_ = false;
  }
  if (!spawnPoint) {
    kx::Log::Error("GameControl: no spawnPoint on '" + gameObject()->Name() + "'.");
    canSpawn_ = false;
  }
}

void GameControl::OnDestroy() {
  // Only the registered instance clears the handle, so destroying a duplicate leaves the first one
  // in place.
  if (instance.Get() == this) instance = nullptr;
}

void GameControl::Update() {
  const float real = kx::Time::UnscaledTime();
  if (!gameStopped && real > nextScoreIncrease) {
    yourScore += 1;
    // Counted from the current time, so a long frame gives one point and the missed seconds are
    // not made up.
    nextScoreIncrease = real + 1.0f;
  }
  if (kx::Text* t = highScoreText.Get()) t->SetText("High Score: " + std::to_string(highScore));
  if (kx::Text* t = yourScoreText.Get()) t->SetText("Your Score: " + std::to_string(yourScore));

  if (kx::Time::GameTime() > nextSpawn) {
    nextSpawn = kx::Time::GameTime() + spawnRate;
    Spawn();
  }
  // Without the gameStopped test, a boost after a hit would lift the scale from 0 to 0.2 and set
  // the stopped game moving.
  if (real > nextBoost && !gameStopped) {
    nextBoost = real + timeToBoost;
    kx::Time::SetTimeScale(kx::Time::TimeScale() + 0.2f);
  }
  if (kx::Input::GetKey(kx::KeyCode::Escape)) kx::Application::Quit();
}

void GameControl::Spawn() {
  if (!canSpawn_) return;
  kx::GameObject* point = spawnPoint.Get();
  if (!point) return;
  const int pick = kx::Random::Global().Range(0, static_cast<int>(obstacles.size()));
  kx::GameObject* tpl = obstacles[static_cast<size_t>(pick)].Get();
  if (!tpl) {
    kx::Log::Error("GameControl: obstacle " + std::to_string(pick) + " on '" + gameObject()->Name() +
                   "' is missing.");
    return;
  }
  kx::Instantiate(tpl, point->transform()->Position(), kx::Quat::Identity());
}

void GameControl::DinoHit() {
  // The highScore field is left alone, so the label shows the earlier best until Start reads the
  // stored value again.
  if (highScore < yourScore) kx::Prefs::SetInt(kHighScoreKey, yourScore);
  kx::Time::SetTimeScale(0.0f);
  gameStopped = true;
  if (kx::GameObject* b = restartButton.Get()) b->SetActive(true);
  if (kx::GameObject* b = quitButton.Get()) b->SetActive(true);
}

void GameControl::QuitGame() {
  kx::Application::Quit();
  kx::Log::Info("Game is exiting");
}

void GameControl::Load(std::string_view sceneName) {
  kx::Time::SetTimeScale(1.0f);
  kx::SceneManager::LoadScene(sceneName);
}
