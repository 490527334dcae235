// The bus and the frame loop under the framework's typical load. Heap allocations are counted by
// replacing the global operator new in this program.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "game/core/Base.h"
#include "game/core/Events.h"
#include "tests/support/AllocationCounter.h"


namespace {

// Every allocation of this program is counted from the start.
const bool countingFromStart = (kx::test::StartCountingAllocations(), true);

struct Listener {
  long hits = 0;
  void On() { ++hits; }
};

void BM_EventCallTwelveSubscribers(benchmark::State& state) {
  Nimbra::Events::ResetAllForTests();
  std::vector<Listener> listeners(12);
  for (Listener& l : listeners) Nimbra::Events::PlayerDied.Subscribe(&l, &Listener::On);
  long before = kx::test::CountedAllocations();
  for (auto _ : state) {
    Nimbra::Events::PlayerDied.Call();
    benchmark::ClobberMemory();
  }
  state.counters["allocs/call"] = benchmark::Counter(static_cast<double>(kx::test::CountedAllocations() - before),
                                                     benchmark::Counter::kAvgIterations);
  benchmark::DoNotOptimize(listeners[0].hits);
  Nimbra::Events::ResetAllForTests();
}
BENCHMARK(BM_EventCallTwelveSubscribers);

// A component doing a little work each frame through the base's helpers and the bus.
struct Mover : Nimbra::Core::Base {
  void Update() override {
    SetPositionX(GetPositionX() + 0.01f);
    Nimbra::Events::PlayerFire.Call();
  }
};

void BM_FrameThousandComponents(benchmark::State& state) {
  kx::Log::SetEcho(false);
  Nimbra::Events::ResetAllForTests();
  Listener listener;
  Nimbra::Events::PlayerFire.Subscribe(&listener, &Listener::On);
  {
    kx::World world;
    world.AddSubsystem(&kx::TweenEngine::Global());
    for (int i = 0; i < 1000; ++i) world.CreateGameObject("Mover")->AddComponent<Mover>();
    for (int i = 0; i < 10; ++i) world.Step(1.0f / 60.0f);  // starts run, buffers reach their size
    long before = kx::test::CountedAllocations();
    for (auto _ : state) world.Step(1.0f / 60.0f);
    long made = kx::test::CountedAllocations() - before;
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
    if (made != 0) state.SkipWithError("the steady-state frame allocated on the heap");
    world.RemoveSubsystem(&kx::TweenEngine::Global());
  }
  benchmark::DoNotOptimize(listener.hits);
  Nimbra::Events::ResetAllForTests();
}
BENCHMARK(BM_FrameThousandComponents)->Unit(benchmark::kMicrosecond);

}  // namespace
