#pragma once
// A small yard with a wall, its navigation mesh, the player and zombies built where a test wants
// them, with the engine, player and zombie types registered.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/content/Registry.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Physics.h"
#include "game/ai/zombie/ZombieBehaviour.h"
#include "game/ai/zombie/ZombieStates.h"
#include "game/core/Events.h"
#include "game/player/PlayerBehaviour.h"
#include "tests/support/TestWorld.h"

namespace Korvex::test {

using kx::GameObject;
using kx::Vec3;
using Nimbra::Events;

class ZombieYard : public kx::test::TestWorld {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;
  // The wall stands across z = 8, from x = -5 to 5, 3 m high: behind it the player is out of sight.
  static constexpr Vec3 kBehindWall{0.0f, 0.0f, 11.0f};

  void SetUp() override;
  void TearDown() override;

  // A zombie with its feet at `feet`, facing `yaw` (0 looks along +z). `configure` runs before it
  // wakes, as level data would. With `contentGraph` it runs the game's zombie animator, whose
  // attack clip strikes by itself; otherwise blows come only when a test calls OnAttack.
  ZombieBehaviour* MakeZombie(Vec3 feet, float yaw = 0.0f,
                              const std::function<void(ZombieBehaviour*)>& configure = {},
                              bool contentGraph = false);
  // The player's body on the "Player" layer; hit points are set high unless a test needs death.
  PlayerBehaviour* MakePlayer(Vec3 feet);
  // Physics queries see the body where the next frame's physics step puts it.
  void PlacePlayer(Vec3 feet) { player->transform()->SetPosition(feet); }
  // Keeps the player's firing noise (30 m) up for the next frames.
  void FireNoise() { player->OnFireRequested(); }
  // A point on the floor for waypoints.
  kx::Transform* Point(Vec3 at);
  // Errors logged about zombies (the bare test player logs its missing sounds).
  int ZombieErrors() const {
    int n = 0;
    for (const std::string& e : Errors()) n += e.find("Zombie") != std::string::npos;
    return n;
  }
  void Frames(int n = 1) { Step(n, kDt); }
  void Seconds(float s) { Frames(static_cast<int>(s / kDt + 0.5f)); }

  std::unique_ptr<kx::PhysicsWorld> physics;
  std::unique_ptr<kx::AnimationSystem> anim;
  std::unique_ptr<kx::NavSystem> nav;
  std::unique_ptr<kx::content::Registry> registry;
  PlayerBehaviour* player = nullptr;
};

// Counts the zombie notices of the event bus.
struct ZombieNotices {
  std::vector<ZombieBehaviour*> hits, killed, created;
  int headshots = 0, enemyHeadshots = 0, playerDied = 0;
  void Hit(ZombieBehaviour* z) { hits.push_back(z); }
  void Killed(ZombieBehaviour* z) { killed.push_back(z); }
  void Created(ZombieBehaviour* z) { created.push_back(z); }
  void Headshot() { ++headshots; }
  void EnemyHeadshot() { ++enemyHeadshots; }
  void Died() { ++playerDied; }
  void Attach() {
    Events::PlayerZombieHit.Subscribe(this, &ZombieNotices::Hit);
    Events::ZobmieKilled.Subscribe(this, &ZombieNotices::Killed);
    Events::ZombieCreated.Subscribe(this, &ZombieNotices::Created);
    Events::ZombieHeadshot.Subscribe(this, &ZombieNotices::Headshot);
    Events::EnemyHeadshot.Subscribe(this, &ZombieNotices::EnemyHeadshot);
    Events::PlayerDied.Subscribe(this, &ZombieNotices::Died);
  }
};

}  // namespace Korvex::test
