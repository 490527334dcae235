/*
 * Checks the built-in clips and the WAV loader by looking at the samples themselves. Built-in
 * clips are fetched by name, through named accessors or freshly generated, and compared by pointer
 * or by content. The loader is fed a small file written by a helper here, so its input is known
 * exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioClip.h"

namespace kx {
namespace {

// Gives the largest absolute sample, or 0 for an empty clip. A NaN is skipped, because std::max
// keeps m when the comparison is false; that is why the clip test checks for finite samples
// separately.
float PeakOf(const std::vector<float>& s) {
  float m = 0.0f;
  for (float v : s) m = std::max(m, std::fabs(v));
  return m;
}

TEST(AudioClips, EveryProceduralClipIsAudibleFiniteAndDeterministic) {
  for (std::string_view name : AudioClips::Names()) {
    SCOPED_TRACE(std::string(name));
    AudioClipPtr shared = AudioClips::ByName(name);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->Name(), name);
    EXPECT_GT(shared->SampleCount(), 441);
    EXPECT_EQ(shared->Frequency(), AudioSampleRate);
    bool finite = std::all_of(shared->Samples().begin(), shared->Samples().end(),
                              [](float v) { return std::isfinite(v); });
    EXPECT_TRUE(finite);
    float peak = PeakOf(shared->Samples());
    EXPECT_GT(peak, 0.3f);
    EXPECT_LE(peak, 1.0f);
    // Generate must build a new clip rather than return the shared one; otherwise comparing the
    // samples would prove nothing about repeatable generation.
    AudioClipPtr again = AudioClips::Generate(name);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again.get(), shared.get());
    EXPECT_EQ(again->Samples(), shared->Samples());
  }
  EXPECT_EQ(AudioClips::ByName("kazoo"), nullptr);
  EXPECT_EQ(AudioClips::Generate("kazoo"), nullptr);
}

TEST(AudioClips, NamedAccessorsMatchTheTable) {
  EXPECT_EQ(AudioClips::Gunshot(2), AudioClips::ByName("gunshot2"));
  // Gunshot numbers wrap around four variants in both directions. Going below zero needs care,
  // since -1 % 4 is -1 in C++ and not 3.
  EXPECT_EQ(AudioClips::Gunshot(4), AudioClips::Gunshot(0));
  EXPECT_EQ(AudioClips::Gunshot(-1), AudioClips::Gunshot(3));
  EXPECT_EQ(AudioClips::Footstep(FootstepSurface::Metal), AudioClips::ByName("footstep_metal"));
  EXPECT_EQ(AudioClips::MusicLoop(), AudioClips::ByName("music_loop"));
  EXPECT_EQ(AudioClips::UIClick()->Name(), "ui_click");
}

TEST(AudioClips, VariantsAndSurfacesSoundDifferent) {
  EXPECT_NE(AudioClips::Gunshot(0)->Samples(), AudioClips::Gunshot(1)->Samples());
  const FootstepSurface all[] = {FootstepSurface::Concrete, FootstepSurface::Dirt, FootstepSurface::Wood,
                                 FootstepSurface::Metal, FootstepSurface::Grass};
  for (size_t i = 0; i < 5; ++i)
    for (size_t j = i + 1; j < 5; ++j)
      EXPECT_NE(AudioClips::Footstep(all[i])->Samples(), AudioClips::Footstep(all[j])->Samples())
          << i << " " << j;
}

// On repeat the last sample is followed by the first. That step may be at most about as large as
// the largest one inside the clip, or the seam would be heard as a click.
TEST(AudioClips, LoopingClipsJoinWithoutAJump) {
  for (AudioClipPtr c : {AudioClips::EngineHum(), AudioClips::MusicLoop()}) {
    SCOPED_TRACE(c->Name());
    const auto& s = c->Samples();
    float largestStep = 0.0f;
    for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
    EXPECT_LE(std::fabs(s.front() - s.back()), largestStep * 1.01f);
  }
}

// A clip that began or ended away from zero would click. The start must be exactly 0, while the
// end may keep a small remainder of a fading tail.
TEST(AudioClips, OneShotsStartAndEndAtSilence) {
  for (std::string_view name : {"gunshot", "explosion", "hit", "jump", "footstep_wood"}) {
    SCOPED_TRACE(std::string(name));
    const auto& s = AudioClips::ByName(name)->Samples();
    EXPECT_EQ(s.front(), 0.0f);
    EXPECT_LT(std::fabs(s.back()), 0.01f);
  }
}

// Writes a 16-bit PCM WAV with a 44-byte header; data holds the channels interleaved. Integers are
// copied as they lie in memory, so this relies on a little-endian host. The stream closes on
// return, so the file is complete before it is loaded.
void WriteWav16(const std::string& path, int rate, int channels, const std::vector<int16_t>& data) {
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  uint32_t bytes = static_cast<uint32_t>(data.size() * 2);
  f.write("RIFF", 4);
  // The RIFF size leaves out its own 8 leading bytes: 44 - 8 = 36, plus the samples.
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * channels * 2));
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  f.write("data", 4);
  u32(bytes);
  f.write(reinterpret_cast<const char*>(data.data()), bytes);
}

TEST(AudioClips, LoadsAWavAsMonoAtTheMixerRate) {
  std::string path = (std::filesystem::temp_directory_path() / "kx-audio-load.wav").string();
  // Half a second of stereo at 22050 Hz: left at half scale, right silent.
  std::vector<int16_t> data;
  for (int i = 0; i < 11025; ++i) {
    data.push_back(16384);
    data.push_back(0);
  }
  WriteWav16(path, 22050, 2, data);
  std::string error;
  AudioClipPtr clip = AudioClip::LoadWav(path, &error);
  // Removed before the assertion, which returns at once on failure and would leave the file
  // behind.
  std::remove(path.c_str());
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->Name(), "kx-audio-load");
  EXPECT_NEAR(clip->Length(), 0.5f, 0.01f);
  // 16384 is half of full scale, 0.5. Averaged with the silent right channel, it becomes 0.25 in
  // mono.
  EXPECT_NEAR(clip->Samples()[clip->Samples().size() / 2], 0.25f, 0.02f);
}

TEST(AudioClips, LoadFailureNamesTheFile) {
  std::string error;
  EXPECT_EQ(AudioClip::LoadWav("/no/such/dir/boom.wav", &error), nullptr);
  EXPECT_NE(error.find("/no/such/dir/boom.wav"), std::string::npos) << error;
}

}  // namespace
}  // namespace kx
