// Mixer cost: 32 voices into one 10 ms stereo block (441 frames at 44.1 kHz).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"

namespace kx {
namespace {

constexpr int kBlock = 441;
constexpr int kVoices = 32;

void BM_MixBlock32Voices(benchmark::State& state) {
  AudioMixer mixer;
  const auto names = AudioClips::Names();
  // Play receives a bare pointer, so this vector holds the clips while they are being mixed.
  std::vector<AudioClipPtr> keep;
  for (int i = 0; i < kVoices; ++i) {
    // The remainder reuses clips from the start when there are fewer names than voices.
    keep.push_back(AudioClips::ByName(names[static_cast<size_t>(i) % names.size()]));
    VoiceParams p;
    p.gen = 1;
    p.gainLeft = 0.03f + 0.001f * static_cast<float>(i);
    p.gainRight = 0.03f;
    // Argument 0 plays all voices at pitch 1; argument 1 spreads them from 0.8 to about 1.2, so
    // each steps through its clip at its own rate.
    p.pitch = state.range(0) ? 0.8f + 0.013f * static_cast<float>(i) : 1.0f;
    // Looping keeps the voices sounding however many blocks the benchmark runs.
    p.loop = true;
    mixer.Play(i, 1, keep.back().get(), 0.0, p);
  }
  mixer.Commit();
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    mixer.MixBlock(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  // An item is one frame of one voice, so a block counts as 441 * 32 = 14112 items.
  state.SetItemsProcessed(state.iterations() * kBlock * kVoices);
  state.counters["blocks/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixBlock32Voices)->Arg(0)->Arg(1)->ArgName("varied_pitch");

// The main-thread side for the same load: spatial settings for 32 sources, then the commit.
void BM_AudioFrameUpdate32Sources(benchmark::State& state) {
  World world;
  AudioSystem audio(AudioSettings{false, false, 512});
  audio.Attach(world);
  GameObject* cam = world.CreateGameObject("Camera");
  cam->AddComponent<AudioListener>();
  for (int i = 0; i < kVoices; ++i) {
    GameObject* go = world.CreateGameObject("Source");
    // A grid of eight columns and four rows: x runs from -12 to 9 and z from 0 to 12, so the
    // sources differ in distance and direction.
    go->transform()->SetPosition(
        {static_cast<float>(i % 8) * 3.0f - 12.0f, 0.0f, static_cast<float>(i / 8) * 4.0f});
    auto* s = go->AddComponent<AudioSource>();
    s->clip = AudioClips::EngineHum();
    s->loop = true;
    s->spatialBlend = 1.0f;
  }
  // One untimed world step comes first; the loop then calls the audio system directly, leaving the
  // other world work out of the figure.
  world.Step(0.01f);
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    audio.Update(world, 0.01f);
    audio.MixBlock(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  audio.Detach(world);
}
BENCHMARK(BM_AudioFrameUpdate32Sources);

}  // namespace
}  // namespace kx
