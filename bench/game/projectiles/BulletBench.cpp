// 500 bullets in flight: through a town-sized block of buildings, missing, and in the town itself,
// hitting.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/RegisterEngine.h"
#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/core/Events.h"
#include "game/core/Registration.h"
#include "game/player/PlayerBehaviour.h"
#include "game/player/PlayerWeapon.h"
#include "game/projectiles/PlayerBullet.h"
#include "game/projectiles/Registration.h"
#include "game/runtime/Runtime.h"
#include "tests/support/AllocationCounter.h"

namespace Korvex {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kBullets = 500;

// "ShooterTown" started and run until the player's starting gun is in hand; null, with the
// benchmark skipped and told why, when that fails.
PlayerWeapon* TownGunInHand(Runtime& rt, benchmark::State& state) {
  kx::Log::SetEcho(false);
  std::string error;
  if (!rt.StartScene("ShooterTown", error)) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  for (int i = 0; i < 90; ++i) rt.Step(kFrame);
  PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  PlayerWeapon* gun = player ? player->CurrentWeaponBehaviour() : nullptr;
  if (!gun) state.SkipWithError("no gun in hand");
  return gun;
}

// Streets every 20 m with houses between them; bullets fly down the streets, past the walls.
struct Town {
  kx::PhysicsWorld physics;
  kx::World world;
  std::vector<PlayerBullet*> bullets;

  Town() {
    kx::Log::SetEcho(false);
    physics.Attach(world);
    kx::GameObject* ground = world.CreateGameObject("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<kx::BoxCollider>()->size = {400, 1, 400};
    for (int x = -9; x <= 9; ++x)
      for (int z = -9; z <= 9; ++z) {
        kx::GameObject* house = world.CreateGameObject("House");
        house->transform()->SetPosition({x * 20.0f + 10.0f, 5.0f, z * 20.0f + 10.0f});
        house->AddComponent<kx::BoxCollider>()->size = {12, 10, 12};
      }
    world.Step(kFrame);
    Fire();
  }

  void Fire() {
    for (PlayerBullet* b : bullets) world.DestroyImmediate(b->gameObject());
    bullets.clear();
    for (int i = 0; i < kBullets; ++i) {
      world.HoldAwake();
      kx::GameObject* go = world.CreateGameObject("Bullet");
      // Down the streets x = 20k along +z, at heights from knee to roof.
      float x = static_cast<float>((i % 19) - 9) * 20.0f;
      go->transform()->SetPosition({x, 0.5f + static_cast<float>(i % 9), -180.0f});
      auto* b = go->AddComponent<PlayerBullet>();
      b->speed = 100.0f;
      b->lifeTime = 10.0f;
      b->hitLayers = 1u;
      world.ReleaseAwake();
      bullets.push_back(b);
    }
    // Wake them as the frame loop would, so their start calls have run.
    world.Step(0.0f);
  }
};

// The bullets' own frame work: one segment test and a move each.
void BM_BulletsInFlightOneFrame(benchmark::State& state) {
  Town town;
  int frames = 0;
  for (auto _ : state) {
    town.world.time().time += kFrame;
    for (PlayerBullet* b : town.bullets) b->Update();
    if (++frames == 180) {  // 3 s: well short of the far end of the streets
      state.PauseTiming();
      town.Fire();
      frames = 0;
      state.ResumeTiming();
    }
  }
  state.counters["bullets"] = kBullets;
}
BENCHMARK(BM_BulletsInFlightOneFrame)->Unit(benchmark::kMicrosecond);

// A whole frame of the world with those bullets: the loop's own cost around them included.
void BM_WorldFrameWith500Bullets(benchmark::State& state) {
  Town town;
  int frames = 0;
  for (auto _ : state) {
    town.world.Step(kFrame);
    if (++frames == 180) {
      state.PauseTiming();
      town.Fire();
      frames = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_WorldFrameWith500Bullets)->Unit(benchmark::kMicrosecond);

// 500 of the player's own bullets in flight in "ShooterTown", fired from around the player in every
// direction at heights from the knee to the eye and a little down: they meet walls, the ground,
// crates, loose bodies and soldiers. Each hit leaves its decals, is handed to its receiver (a push,
// damage) and removes the bullet; new ones are made to keep 500 in flight, as a fire fight would.
// The whole frame of the level is timed, the making of the new bullets included.
void BM_TownFrameWith500BulletsHitting(benchmark::State& state) {
  Runtime rt;
  PlayerWeapon* gun = TownGunInHand(rt, state);
  PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  kx::GameObject* prefab = gun ? gun->BulletPrefab.Get() : nullptr;
  if (!prefab) {
    if (gun) state.SkipWithError("no bullet template in hand");
    return;
  }
  kx::Vec3 centre = player->transform()->Position();
  std::vector<kx::Handle<kx::GameObject>> live;
  uint32_t seed = 12345u;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  long made = 0;
  auto refill = [&] {
    std::erase_if(live, [](const kx::Handle<kx::GameObject>& h) { return !h; });
    while (live.size() < static_cast<size_t>(kBullets)) {
      kx::Vec3 from = centre + kx::Vec3{next() * 4.0f - 2.0f, 0.4f + next() * 1.4f, next() * 4.0f - 2.0f};
      kx::Quat aim = kx::Quat::Euler(next() * 10.0f - 2.0f, next() * 360.0f, 0.0f);
      kx::GameObject* b = kx::Instantiate(prefab, from, aim);
      if (!b) break;
      // Long-lived, so every removal is a hit and not the end of a life.
      if (auto* bullet = b->GetComponent<PlayerBullet>()) bullet->lifeTime = 30.0f;
      live.emplace_back(b);
      ++made;
    }
  };
  refill();
  rt.Step(kFrame);
  long removed = 0, frames = 0;
  made = 0;
  for (auto _ : state) {
    refill();
    size_t before = live.size();
    rt.Step(kFrame);
    removed += static_cast<long>(before - static_cast<size_t>(std::count_if(
                                              live.begin(), live.end(), [](const auto& h) { return !!h; })));
    ++frames;
  }
  double n = frames ? static_cast<double>(frames) : 1.0;
  state.counters["bullets"] = kBullets;
  state.counters["hits/frame"] = static_cast<double>(removed) / n;
  state.counters["new/frame"] = static_cast<double>(made) / n;
}
BENCHMARK(BM_TownFrameWith500BulletsHitting)->Unit(benchmark::kMillisecond);

// The player holding the trigger in the town, magazine kept full: heap allocations of a frame with
// no trigger, of a held frame between shots (the rate-of-fire gate closed) and of a frame that shoots.
// The town's soldiers are taken out, so that their fight (and the player's death) is not counted.
void BM_PlayerHoldsTheTriggerInTheTown(benchmark::State& state) {
  Runtime rt;
  PlayerWeapon* gun = TownGunInHand(rt, state);
  if (!gun) return;
  for (const char* group : {"Soldiers", "Enemy Generator"}) {
    kx::GameObject* go = rt.World().Find(group);
    if (!go) {
      state.SkipWithError((std::string("the town has no \"") + group + "\"").c_str());
      return;
    }
    rt.World().DestroyImmediate(go);
  }
  // Warm up: the first shots fill the routine and contact lists.
  for (int i = 0; i < 120; ++i) {
    gun->BulletsInMag = gun->MagCapacity;
    Nimbra::Events::FireRequested.Call();
    rt.Step(kFrame);
  }
  for (int i = 0; i < 240; ++i) rt.Step(kFrame);  // every warm-up bullet is gone
  kx::test::StartCountingAllocations();
  long idle = 0, held = 0, shot = 0;
  long idleFrames = 0, heldFrames = 0, shots = 0;
  int frame = 0;
  for (auto _ : state) {
    gun->BulletsInMag = gun->MagCapacity;
    bool hold = (frame++ % 120) < 60;  // half a second on, half off
    long before = kx::test::CountedAllocations();
    if (hold) Nimbra::Events::FireRequested.Call();
    rt.Step(kFrame);
    long made = kx::test::CountedAllocations() - before;
    if (!hold) {
      idle += made;
      ++idleFrames;
    } else if (gun->BulletsInMag != gun->MagCapacity) {
      shot += made;
      ++shots;
    } else {
      held += made;
      ++heldFrames;
    }
  }
  kx::test::StopCountingAllocations();
  if (!PlayerBehaviour::GetInstance() || !PlayerBehaviour::GetInstance()->IsAlive())
    state.SkipWithError("the player died while holding the trigger");
  auto per = [](long n, long d) { return d ? static_cast<double>(n) / static_cast<double>(d) : 0.0; };
  state.counters["allocs/idle frame"] = per(idle, idleFrames);
  state.counters["allocs/held frame"] = per(held, heldFrames);
  state.counters["allocs/shot"] = per(shot, shots);
}
BENCHMARK(BM_PlayerHoldsTheTriggerInTheTown)->Unit(benchmark::kMicrosecond)->Iterations(1200);

// Taking a bullet from its template's pool and handing it back, as a shot and its hit do: time and
// heap allocations per bullet once the pool is warm.
void BM_BulletFromItsTemplatePool(benchmark::State& state) {
  kx::Log::SetEcho(false);
  // Copies of a template are made through the registered types.
  kx::content::Registry registry;
  kx::content::RegisterEngineTypes(registry);
  Nimbra::Core::RegisterCoreTypes(registry);
  RegisterProjectileTypes(registry);
  registry.Install();
  kx::PhysicsWorld physics;
  kx::World world;
  physics.Attach(world);
  kx::GameObject* prefab = world.CreateGameObject("Bullet Template");
  prefab->SetActive(false);
  auto* b = prefab->AddComponent<PlayerBullet>();
  b->lifeTime = 1.0f;
  world.Step(kFrame);
  auto cycle = [&] {
    kx::GameObject* go = AbstractBullet::Spawn(prefab, {0, 1, 0}, kx::Quat::Identity());
    Nimbra::Pool::PoolsManager::ReturnToTemplatePool(static_cast<uint64_t>(b->InstanceId()),
                                                     go->GetComponent<PlayerBullet>());
  };
  for (int i = 0; i < 8; ++i) cycle();
  kx::test::ResetAllocationCount();
  kx::test::StartCountingAllocations();
  long n = 0;
  for (auto _ : state) {
    cycle();
    ++n;
  }
  kx::test::StopCountingAllocations();
  state.counters["allocs/bullet"] =
      n ? static_cast<double>(kx::test::CountedAllocations()) / static_cast<double>(n) : 0.0;
  Nimbra::Pool::PoolsManager::ResetForTests();
}
BENCHMARK(BM_BulletFromItsTemplatePool)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Korvex
