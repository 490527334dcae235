// One frame of 50 agents walking a level with obstacles.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/nav/NavSystem.h"

namespace {

using namespace kx;

// The slab is 1 m thick and centred at -0.5, so its top is at y = 0, where the agents start. The
// 25 blocks stand on it 10 m apart, turned by 20 degrees times i + j, from -80 to 80, so paths
// meet walls at many angles.
NavGeometry Level() {
  NavGeometry g;
  g.AddBox(Vec3(0, -0.5f, 0), Vec3(60, 1, 60));
  for (int i = -2; i <= 2; ++i)
    for (int j = -2; j <= 2; ++j)
      g.AddBox(Vec3(10.0f * static_cast<float>(i), 1, 10.0f * static_cast<float>(j)), Vec3(3, 2, 3),
               Quat::Euler(0, 20.0f * static_cast<float>(i + j), 0));
  return g;
}

void BM_NavAgents50(benchmark::State& state) {
  World world;
  NavSystem nav(world);
  std::string error;
  if (!nav.Bake(Level(), {}, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 50; ++i) {
    GameObject* go = world.CreateGameObject("Agent");
    // Ten columns 5 m apart and five rows 2 m apart: agent 14 starts at x = -5, z = -23.
    go->transform()->SetPosition(
        Vec3(-25.0f + static_cast<float>(i % 10) * 5.0f, 0, -25.0f + static_cast<float>(i / 10) * 2.0f));
    auto* a = go->AddComponent<NavMeshAgent>();
    a->speed = 5.0f;
    a->acceleration = 20.0f;
    a->autoBraking = false;
    agents.push_back(a);
  }
  nav.UpdateAgents(1.0f / 60.0f);
  uint32_t seed = 7;
  // Unsigned overflow wraps by definition, and the top 24 bits fit a float exactly, so the result
  // runs from -25 up to but not including 25. The fixed seed repeats the same sequence in every
  // run.
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 50.0f - 25.0f;
  };
  for (NavMeshAgent* a : agents) a->SetDestination(Vec3(next(), 0, next()));
  for (auto _ : state) {
    nav.UpdateAgents(1.0f / 60.0f);
    // Agents without a path get a new destination off the clock, so the crowd keeps walking and
    // the timing holds UpdateAgents alone.
    state.PauseTiming();
    for (NavMeshAgent* a : agents)
      if (!a->hasPath()) a->SetDestination(Vec3(next(), 0, next()));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_NavAgents50)->Unit(benchmark::kMicrosecond);

void BM_NavSetDestination(benchmark::State& state) {
  World world;
  NavSystem nav(world);
  std::string error;
  if (!nav.Bake(Level(), {}, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  GameObject* go = world.CreateGameObject("Agent");
  go->transform()->SetPosition(Vec3(-25, 0, -25));
  auto* a = go->AddComponent<NavMeshAgent>();
  nav.UpdateAgents(1.0f / 60.0f);
  bool flip = false;
  for (auto _ : state) {
    // The target alternates so that no request repeats the one before. No update runs in this
    // loop, so work left to UpdateAgents is not in the figure.
    benchmark::DoNotOptimize(a->SetDestination(flip ? Vec3(25, 0, 25) : Vec3(24, 0, -25)));
    flip = !flip;
  }
}
BENCHMARK(BM_NavSetDestination)->Unit(benchmark::kMicrosecond);

}  // namespace
