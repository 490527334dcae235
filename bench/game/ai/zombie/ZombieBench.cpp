// Sixty zombies in the night town: one frame of their perceiving, deciding and moving (their own
// updates and the navigation agents), and the whole level's frame with them.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/Crowds.h"
#include "engine/core/Log.h"
#include "engine/nav/NavSystem.h"
#include "engine/scene/World.h"
#include "game/ai/zombie/ZombieBehaviour.h"
#include "game/player/PlayerBehaviour.h"
#include "game/runtime/Runtime.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kZombies = 60;

// One frame in which the player is struck but never killed, so the zombies keep working.
void Frame(Korvex::Runtime& rt) {
  if (auto* p = Korvex::PlayerBehaviour::GetInstance()) p->hp = Korvex::PlayerBehaviour::MaxHP;
  rt.Step(kFrame);
}

// The level's own zombies, topped up to sixty along the streets, with the player firing at the
// crossing now and then: some walk their routes, some stand, some hunt the noise, some run at the
// player and some strike. A few seconds in, every kind of state is running.
std::vector<Korvex::ZombieBehaviour*> Populate(Korvex::Runtime& rt) {
  std::string error;
  if (!rt.StartScene("ShooterZombies", error)) throw std::runtime_error(error);
  int placed = static_cast<int>(rt.World().FindObjectsOfType<Korvex::ZombieBehaviour>().size());
  kx::bench::PlaceZombies(rt, kZombies - placed);
  auto* p = Korvex::PlayerBehaviour::GetInstance();
  if (p) p->transform()->SetPosition({0, 0.05f, -8});
  for (int i = 0; i < 180; ++i) {
    if (p && i % 30 == 0) p->OnFireRequested();
    Frame(rt);
  }
  return rt.World().FindObjectsOfType<Korvex::ZombieBehaviour>();
}

void BM_SixtyZombiesThinkAndMove(benchmark::State& state) {
  kx::Log::SetEcho(false);
  Korvex::Runtime rt;
  std::vector<Korvex::ZombieBehaviour*> zombies = Populate(rt);
  kx::NavSystem* nav = rt.World().Service<kx::NavSystem>();
  kx::TimeState& time = rt.World().time();
  for (auto _ : state) {
    ++time.frameCount;  // a new frame: the per-frame sight caches are stale
    for (Korvex::ZombieBehaviour* z : zombies)
      if (z->isActiveAndEnabled()) z->Update();
    nav->UpdateAgents(kFrame);
  }
  int moving = 0, attacking = 0, standing = 0;
  for (Korvex::ZombieBehaviour* z : zombies) {
    std::string_view s = z->CurrentStateName();
    moving += s == "PatrolState" || s == "ChaseState" || s == "SearchState";
    attacking += s == "AttackState";
    standing += s == "IdleState";
  }
  state.counters["zombies"] = static_cast<double>(zombies.size());
  state.counters["moving"] = moving;
  state.counters["attacking"] = attacking;
  state.counters["standing"] = standing;
}
BENCHMARK(BM_SixtyZombiesThinkAndMove)->Unit(benchmark::kMicrosecond);

void BM_ShooterZombiesFrameWithSixtyZombies(benchmark::State& state) {
  kx::Log::SetEcho(false);
  Korvex::Runtime rt;
  Populate(rt);
  for (auto _ : state) Frame(rt);
  state.counters["objects"] = static_cast<double>(rt.World().ObjectCount());
}
BENCHMARK(BM_ShooterZombiesFrameWithSixtyZombies)->Unit(benchmark::kMicrosecond);

void BM_ShooterZombiesFrameAsPlaced(benchmark::State& state) {
  kx::Log::SetEcho(false);
  Korvex::Runtime rt;
  std::string error;
  if (!rt.StartScene("ShooterZombies", error)) throw std::runtime_error(error);
  for (int i = 0; i < 60; ++i) Frame(rt);
  for (auto _ : state) Frame(rt);
  state.counters["zombies"] =
      static_cast<double>(rt.World().FindObjectsOfType<Korvex::ZombieBehaviour>().size());
}
BENCHMARK(BM_ShooterZombiesFrameAsPlaced)->Unit(benchmark::kMicrosecond);

}  // namespace
