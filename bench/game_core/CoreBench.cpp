// The bus and the frame loop under the framework's typical load. Heap allocations are counted by
// replacing the global operator new in this program.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "game/core/Base.h"
#include "game/core/Events.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// GCC sees malloc behind the replaced operator new once inlined and takes free() for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Listener {
  long hits = 0;
  void On() { ++hits; }
};

void BM_EventCallTwelveSubscribers(benchmark::State& state) {
  Nimbra::Events::ResetAllForTests();
  std::vector<Listener> listeners(12);
  for (Listener& l : listeners) Nimbra::Events::PlayerDied.Subscribe(&l, &Listener::On);
  long before = allocations.load();
  for (auto _ : state) {
    Nimbra::Events::PlayerDied.Call();
    benchmark::ClobberMemory();
  }
  state.counters["allocs/call"] = benchmark::Counter(static_cast<double>(allocations.load() - before),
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
    long before = allocations.load();
    for (auto _ : state) world.Step(1.0f / 60.0f);
    long made = allocations.load() - before;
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
