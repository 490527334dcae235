// One frame of the tween engine at the load the game is sized for: 500 tweens and 100 sequences,
// all looping so the frame stays in steady state. Heap allocations are counted per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/tween/Tween.h"
#include "tests/support/AllocationCounter.h"


namespace {

// Every allocation of this program is counted from the start.
const bool countingFromStart = (kx::test::StartCountingAllocations(), true);

using kx::Ease;
using kx::TweenEngine;

struct Scene {
  std::vector<float> floats = std::vector<float>(300);
  std::vector<kx::Vec3> positions = std::vector<kx::Vec3>(200);
  std::vector<kx::Color> colours = std::vector<kx::Color>(100);
  std::vector<float> fades = std::vector<float>(100);
  std::string label;
  int callbacks = 0;
};

void Build(TweenEngine& tweens, Scene& s) {
  const Ease eases[] = {Ease::Linear, Ease::InSine, Ease::OutSine, Ease::InOutQuad, Ease::OutBack};
  for (size_t i = 0; i < s.floats.size(); ++i) {
    float* v = &s.floats[i];
    tweens.To([v] { return *v; }, [v](float x) { *v = x; }, 10.0f, 0.5f + 0.01f * static_cast<float>(i))
        .SetEase(eases[i % 5])
        .SetLoops(-1);
  }
  for (size_t i = 0; i < s.positions.size(); ++i) {
    kx::Vec3* p = &s.positions[i];
    tweens.To([p] { return *p; }, [p](kx::Vec3 x) { *p = x; }, kx::Vec3{1, 2, 3}, 0.7f)
        .SetEase(eases[i % 5])
        .SetLoops(-1)
        .SetUpdate(i % 2 == 0);
  }
  // 100 sequences holding the remaining tweens: fade in, wait, fade out, callback, colour.
  for (size_t i = 0; i < 100; ++i) {
    float* f = &s.fades[i];
    kx::Color* c = &s.colours[i];
    kx::Sequence seq = tweens.CreateSequence();
    seq.Append(tweens.To([f] { return *f; }, [f](float x) { *f = x; }, 1.0f, 0.3f).SetEase(Ease::InSine))
        .AppendInterval(0.2f)
        .AppendCallback([&s] { ++s.callbacks; })
        .Append(tweens.To([c] { return *c; }, [c](kx::Color x) { *c = x; }, kx::Color::Red(), 0.4f))
        .SetLoops(-1)
        .SetId("seq");
  }
}

void BM_TweenFrame(benchmark::State& state) {
  TweenEngine tweens;
  tweens.Init(false, false, kx::LogLevel::Error, 500, 100);
  Scene scene;
  Build(tweens, scene);
  for (int i = 0; i < 120; ++i) tweens.Update(1.0f / 60.0f, 1.0f / 60.0f);  // past every first start

  long long before = kx::test::CountedAllocations();
  long long frames = 0;
  for (auto _ : state) {
    tweens.Update(1.0f / 60.0f, 1.0f / 60.0f);
    benchmark::DoNotOptimize(scene.floats.data());
    benchmark::ClobberMemory();
    ++frames;
  }
  long long allocations = kx::test::CountedAllocations() - before;
  state.counters["tweens"] = tweens.TweenCount();
  state.counters["sequences"] = tweens.SequenceCount();
  state.counters["allocs_per_frame"] =
      frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  if (scene.callbacks == 0) state.SkipWithError("the sequences never reached their callbacks");
}
BENCHMARK(BM_TweenFrame)->Unit(benchmark::kMicrosecond);

// Creating and finishing short tweens each frame, as button presses and hit flashes do.
void BM_TweenChurn(benchmark::State& state) {
  TweenEngine tweens;
  tweens.Init(state.range(0) != 0);
  float v = 0.0f;
  long long before = kx::test::CountedAllocations();
  long long frames = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i)
      tweens.To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 0.05f).OnComplete([&v] { v = 0.0f; });
    tweens.Update(1.0f / 60.0f, 1.0f / 60.0f);
    ++frames;
  }
  state.counters["live"] = tweens.TweenCount();
  state.counters["allocs_per_frame"] =
      frames ? static_cast<double>(kx::test::CountedAllocations() - before) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_TweenChurn)->Arg(0)->Arg(1)->ArgName("recycle")->Unit(benchmark::kMicrosecond);

}  // namespace
