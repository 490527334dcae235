#pragma once
// The real town with its navigation mesh, emptied of soldiers and waves, and builders that put one
// soldier and the player where a test wants them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/content/Library.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Physics.h"
#include "engine/scene/World.h"
#include "game/ai/enemy/EnemyBehaviour.h"
#include "game/ai/enemy/EnemyStates.h"
#include "game/ai/enemy/EnemyWeapon.h"
#include "game/core/Events.h"
#include "game/player/PlayerBehaviour.h"
#include "game/runtime/Runtime.h"
#include "tests/game/ai/enemy/TownSoldiers.h"

namespace Korvex::test {

using kx::Vec3;

// Places in the town the soldier tests use. A soldier on Main Street, looking south down it:
inline constexpr Vec3 kPost{0.0f, 0.05f, 10.0f};
// Inside the Grey Tower: seen by nobody.
inline constexpr Vec3 kHiddenInTower{-27.0f, 0.05f, -17.0f};
// Between two buildings, out of sight of the post (the Brick Apartments stand in the way).
inline constexpr Vec3 kHiddenAlley{-20.5f, 0.05f, 15.0f};

class TownWithSoldiers : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  void SetUp() override {
    kx::Log::SetEcho(false);
    kx::Log::Clear();
    rt = std::make_unique<Runtime>();
    std::string error;
    ASSERT_TRUE(rt->StartScene("ShooterTown", error)) << error;
    // The level's own soldiers and waves go before they start, so each test sees only its own.
    if (keepLevelSoldiers) return;
    RemoveTheTownsSoldiers(rt->World());
    player = PlayerBehaviour::GetInstance();
    ASSERT_NE(player, nullptr);
    // Bullets still land, but never kill: tests of the soldier's choices need a living target.
    player->hp = 1e9f;
  }
  void TearDown() override { rt.reset(); }

  // A copy of a soldier template standing at `feet` and facing `yaw`; `configure` runs before its
  // first frame, as level data would.
  EnemyBehaviour* Spawn(Vec3 feet, float yaw, const std::function<void(EnemyBehaviour*)>& configure = {},
                        const std::string& templ = "templates/Soldier.json") {
    kx::GameObject* t = rt->Scenes().Library().Template(templ);
    EXPECT_NE(t, nullptr) << templ;
    if (!t) return nullptr;
    kx::GameObject* go = kx::Instantiate(t, feet, kx::Quat::Euler(0, yaw, 0));
    auto* e = go->GetComponent<EnemyBehaviour>();
    if (configure) configure(e);
    return e;
  }
  void PlacePlayer(Vec3 feet, float yaw = 0.0f) {
    player->transform()->SetPosition(feet);
    player->transform()->SetEulerAngles({0, yaw, 0});
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) rt->Step(kDt);
  }
  void Seconds(float s) { Step(static_cast<int>(s / kDt + 0.5f)); }
  // Keeps the player's "firing" noise up for the coming frames.
  void FireNoise() { player->OnFireRequested(); }

  std::unique_ptr<Runtime> rt;
  PlayerBehaviour* player = nullptr;
  bool keepLevelSoldiers = false;
};

}  // namespace Korvex::test
