// Thirty soldiers in the town: one frame of their perceiving, deciding and moving (their own
// updates and the navigation agents), and the whole level's frame with them.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/Crowds.h"
#include "engine/core/Log.h"
#include "engine/nav/NavSystem.h"
#include "engine/scene/World.h"
#include "game/ai/enemy/EnemyBehaviour.h"
#include "game/player/PlayerBehaviour.h"
#include "game/runtime/Runtime.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSoldiers = 30;

// One frame in which the player is shot at but never killed, so the soldiers keep working.
void Frame(Korvex::Runtime& rt) {
  if (auto* p = Korvex::PlayerBehaviour::GetInstance()) p->hp = Korvex::PlayerBehaviour::MaxHP;
  rt.Step(kFrame);
}

// The level without its own soldiers, then thirty, with the player in the south where some see
// it, some hear it and some do not. A few seconds in, every kind of state is running.
std::vector<Korvex::EnemyBehaviour*> Populate(Korvex::Runtime& rt) {
  std::string error;
  if (!rt.StartScene("ShooterTown", error)) throw std::runtime_error(error);
  kx::bench::RemoveTownSoldiers(rt);
  std::vector<Korvex::EnemyBehaviour*> soldiers = kx::bench::PlaceSoldiers(rt, kSoldiers);
  if (auto* p = Korvex::PlayerBehaviour::GetInstance()) p->transform()->SetPosition({0, 0.05f, -8});
  for (int i = 0; i < 180; ++i) Frame(rt);
  return soldiers;
}

void BM_ThirtySoldiersThinkAndMove(benchmark::State& state) {
  kx::Log::SetEcho(false);
  Korvex::Runtime rt;
  std::vector<Korvex::EnemyBehaviour*> soldiers = Populate(rt);
  kx::NavSystem* nav = rt.World().Service<kx::NavSystem>();
  kx::TimeState& time = rt.World().time();
  for (auto _ : state) {
    ++time.frameCount;  // a new frame: the per-frame sight caches are stale
    for (Korvex::EnemyBehaviour* e : soldiers)
      if (e->isActiveAndEnabled()) e->Update();
    nav->UpdateAgents(kFrame);
  }
  int attacking = 0, moving = 0;
  for (Korvex::EnemyBehaviour* e : soldiers) {
    std::string_view s = e->CurrentStateName();
    attacking += s == "AttackState" || s == "StrafeAttackState";
    moving += s == "PatrolState" || s == "ChaseState" || s == "SearchState";
  }
  state.counters["soldiers"] = static_cast<double>(soldiers.size());
  state.counters["attacking"] = attacking;
  state.counters["moving"] = moving;
}
BENCHMARK(BM_ThirtySoldiersThinkAndMove)->Unit(benchmark::kMicrosecond);

void BM_ShooterTownFrameWithThirtySoldiers(benchmark::State& state) {
  kx::Log::SetEcho(false);
  Korvex::Runtime rt;
  Populate(rt);
  for (auto _ : state) Frame(rt);
  state.counters["objects"] = static_cast<double>(rt.World().ObjectCount());
}
BENCHMARK(BM_ShooterTownFrameWithThirtySoldiers)->Unit(benchmark::kMicrosecond);

}  // namespace
