// Grenades in the real town, with the player's template, its animator graph, a soldier, a zombie and
// a car: the preview's ring shows where a thrown grenade stops, its blast kills the soldier and the
// zombie and wrecks the car standing there, and one held past its fuse kills the player. The town is loaded
// once; the last case kills the player.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/Library.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/ai/enemy/EnemyBehaviour.h"
#include "game/ai/zombie/ZombieBehaviour.h"
#include "game/core/Events.h"
#include "game/core/InputController.h"
#include "game/grenades/AbstractGrenade.h"
#include "game/grenades/PlayerGrenadeProjectile.h"
#include "game/input/SaveLoad.h"
#include "game/player/PlayerBehaviour.h"
#include "game/runtime/Runtime.h"
#include "game/vehicles/VehicleHP.h"

namespace Korvex::test {
namespace {

using kx::Vec3;
using Nimbra::Events;

constexpr float kFrame = 1.0f / 60.0f;

class GrenadeTown : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    kx::Log::SetEcho(false);
    InputController::Reset();
    SaveLoad::SetGrenadePathBounces(true);
    rt = std::make_unique<Runtime>();
    std::string error;
    ASSERT_TRUE(rt->StartScene("ShooterTown", error)) << error;
    // One soldier stays, out of sight, to be moved where the grenade comes down.
    kx::GameObject* soldiers = rt->World().Find("Soldiers");
    ASSERT_NE(soldiers, nullptr);
    soldier = nullptr;
    for (EnemyBehaviour* e : rt->World().FindObjectsOfType<EnemyBehaviour>()) {
      if (!soldier) {
        soldier = e;
        soldier->transform()->SetParent(nullptr, true);
      }
    }
    rt->World().DestroyImmediate(soldiers);
    if (kx::GameObject* g = rt->World().Find("Enemy Generator")) rt->World().DestroyImmediate(g);
    Step(90);
  }
  static void TearDownTestSuite() {
    rt.reset();
    InputController::Reset();
  }
  static void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) rt->Step(kFrame);
  }
  static PlayerBehaviour* Player() { return PlayerBehaviour::GetInstance(); }

  static inline std::unique_ptr<Runtime> rt;
  static inline EnemyBehaviour* soldier = nullptr;
};

TEST_F(GrenadeTown, AThrownGrenadeStopsAtThePreviewsRingAndItsBlastKillsAndWrecksWhatStandsThere) {
  PlayerBehaviour* player = Player();
  ASSERT_NE(player, nullptr);
  ASSERT_NE(soldier, nullptr);
  auto* preview = player->gameObject()->GetComponent<PlayerGrenadeProjectile>();
  ASSERT_NE(preview, nullptr);
  Events::GrenadeStartThrowRequest.Call();
  ASSERT_TRUE(player->IsThrowingGrenade());
  Step(20);
  ASSERT_TRUE(preview->LastEnd().atRest);
  Vec3 ring = preview->LastEnd().point;
  EXPECT_GT(Vec3::Distance(ring, player->transform()->Position()), 8.0f);
  // The soldier waits a little beside where the ring is.
  soldier->transform()->SetPosition(ring + Vec3(1.5f, -ring.y, 0));
  kx::GameObject* car = rt->World().Find("Saloon");
  ASSERT_NE(car, nullptr);
  auto* hp = car->GetComponent<VehicleHP>();
  ASSERT_NE(hp, nullptr);
  car->transform()->SetPosition(ring + Vec3(-3.0f, 0.9f - ring.y, 1.0f));
  kx::GameObject* zombieTemplate = rt->Scenes().Library().Template("templates/Zombie.json");
  ASSERT_NE(zombieTemplate, nullptr);
  kx::GameObject* walker =
      kx::Instantiate(zombieTemplate, ring + Vec3(0.5f, 0.05f - ring.y, 2.5f), kx::Quat::Identity());
  auto* zombie = walker->GetComponent<ZombieBehaviour>();
  ASSERT_NE(zombie, nullptr);
  Events::GrenadeFinishThrowRequest.Call();
  Step(60);  // the throw animation ends
  EXPECT_FALSE(player->IsThrowingGrenade());
  ASSERT_EQ(player->CurrentGrenade()->transform()->Parent(), nullptr);  // in flight
  auto* grenade = player->CurrentGrenade()->GetComponent<AbstractGrenade>();
  while (!grenade->HasExploded() && grenade->currentDelay > 0.1f) Step();
  // The landing was predicted while the throw was aimed; the throw left the hand a moment later.
  EXPECT_LT(Vec3::Distance(grenade->transform()->Position(), ring), 0.75f);
  Step(10);
  EXPECT_FALSE(soldier->IsAlive());
  EXPECT_TRUE(hp->WasExplode());
  EXPECT_FALSE(zombie->IsAlive());
  EXPECT_TRUE(player->IsAlive());
}

TEST_F(GrenadeTown, AGrenadeHeldPastItsFuseKillsThePlayer) {
  PlayerBehaviour* player = Player();
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(player->IsAlive());
  Events::GrenadeStartThrowRequest.Call();
  ASSERT_NE(player->CurrentGrenade(), nullptr);
  Step(5 * 60 + 2);
  EXPECT_FALSE(player->IsAlive());
  EXPECT_EQ(player->CurrentGrenade(), nullptr);
}

}  // namespace
}  // namespace Korvex::test
