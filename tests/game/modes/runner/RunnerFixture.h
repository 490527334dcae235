#pragma once
// The real game with a fresh settings store and the runner's statics reset, with builders for a
// bare runner rule set and helpers to run frames of real time.
#include <vector>

#include "engine/content/SceneManager.h"
#include "engine/physics/Collider.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphics.h"
#include "game/modes/runner/GameControl.h"
#include "game/modes/runner/Movers.h"
#include "tests/game/ui/menu/MenuSceneFixture.h"

namespace Korvex::test {

class RunnerFixture : public MenuSceneFixture {
 protected:
  void SetUp() override {
    MenuSceneFixture::SetUp();
    GameControl::ResetForTests();
    kx::Time::SetTimeScale(1.0f);
  }
  void TearDown() override {
    GameControl::ResetForTests();
    MenuSceneFixture::TearDown();
  }
  // Runs whole frames until `seconds` of real time have passed.
  void RunReal(float seconds) {
    const int frames = static_cast<int>(seconds / kFrame + 0.5f);
    Step(frames);
  }
  // A rule set with one obstacle kind (the level's crate) and its labels, not yet started.
  GameControl* MakeControl() {
    kx::World& w = rt->World();
    obstacle = rt->Scenes().Library().Template("templates/RunnerObstacleLow.json");
    kx::GameObject* point = w.CreateGameObject("Spawn Point");
    point->transform()->SetPosition({0, 0, -60});
    restart = w.CreateGameObject("Restart");
    quit = w.CreateGameObject("Quit");
    kx::GameObject* go = w.CreateGameObject("Game Control");
    auto* gc = go->AddComponent<GameControl>();
    gc->obstacles.emplace_back(obstacle);
    gc->spawnPoint = point;
    gc->restartButton = restart;
    gc->quitButton = quit;
    gc->highScoreText = w.CreateGameObject("High", true)->AddComponent<kx::Text>();
    gc->yourScoreText = w.CreateGameObject("Yours", true)->AddComponent<kx::Text>();
    return gc;
  }
  // Live copies of the obstacle (the inactive template itself is not counted).
  int Spawned() const {
    int n = 0;
    for (Forward* f : rt->World().FindObjectsOfType<Forward>()) n += f->gameObject() != obstacle;
    return n;
  }

  kx::GameObject* obstacle = nullptr;
  kx::GameObject* restart = nullptr;
  kx::GameObject* quit = nullptr;
};

}  // namespace Korvex::test
