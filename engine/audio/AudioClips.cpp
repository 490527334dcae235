// Procedural sounds. Every generator draws its noise from its own fixed seed, so a clip is the
// same on every run and every machine with the same float arithmetic.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/audio/AudioClip.h"

namespace kx {
namespace {

constexpr float kRate = static_cast<float>(AudioSampleRate);
constexpr float kTau = 6.28318530717958647692f;

class Noise {
 public:
  // Zero is replaced because shifting and xoring zero gives zero, which would stick the generator
  // at one value.
  explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
  float Next() {  // -1..1
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Dividing by half the 32-bit range gives 0..2, and subtracting 1 centres it on zero.
    return static_cast<float>(state_) / 2147483647.5f - 1.0f;
  }

 private:
  uint32_t state_;
};

// One-pole low-pass; High() gives the complementary high-pass.
class OnePole {
 public:
  explicit OnePole(float cutoffHz) { SetCutoff(cutoffHz); }
  // Turns a cutoff into the share of the gap closed per sample: 2600 Hz gives about 0.31. The
  // running value y_ is kept, so the cutoff can be swept mid-sound without a jump.
  void SetCutoff(float hz) { a_ = 1.0f - std::exp(-kTau * hz / kRate); }
  float Low(float x) { return y_ += a_ * (x - y_); }
  // Calls Low(), which advances y_, so use either Low or High once per sample on a given filter;
  // calling both would step it twice.
  float High(float x) { return x - Low(x); }

 private:
  float a_ = 0.0f;
  float y_ = 0.0f;
};

// Rounds down: 2 ms is 88.2 samples and gives 88.
int Frames(float seconds) { return static_cast<int>(seconds * kRate); }
float T(int i) { return static_cast<float>(i) / kRate; }

// Scales the loudest sample to exactly peak, up or down. A silent or empty buffer comes back
// unchanged, which avoids dividing by zero.
std::vector<float> Normalise(std::vector<float> s, float peak = 0.9f) {
  float m = 0.0f;
  for (float v : s) m = std::max(m, std::fabs(v));
  if (m > 0.0f)
    for (float& v : s) v *= peak / m;
  return s;
}

// Fades the first and last milliseconds so one-shots start and end without a click.
std::vector<float> Edges(std::vector<float> s, float ms = 2.0f) {
  // Capped at half the clip so the two fades never overlap. When n is 0 the loop is skipped, and
  // with it the division by n.
  int n = std::min(static_cast<int>(s.size()) / 2, Frames(ms / 1000.0f));
  for (int i = 0; i < n; ++i) {
    float g = static_cast<float>(i) / static_cast<float>(n);
    s[static_cast<size_t>(i)] *= g;
    s[s.size() - 1 - static_cast<size_t>(i)] *= g;
  }
  return s;
}

std::vector<float> MakeGunshot(int v) {
  Noise noise(1000u + static_cast<uint32_t>(v));
  OnePole lp(2600.0f + 1400.0f * static_cast<float>(v));
  std::vector<float> s(static_cast<size_t>(Frames(0.4f)));
  float thumpHz = 95.0f - 12.0f * static_cast<float>(v);
  for (size_t i = 0; i < s.size(); ++i) {
    float t = T(static_cast<int>(i));
    float n = noise.Next();
    float body = lp.Low(n) * std::exp(-t / (0.04f + 0.01f * static_cast<float>(v)));
    // Unfiltered noise for the first 3 ms gives the sharp attack that the low-pass takes off the
    // body.
    float crack = t < 0.003f ? n * 0.8f : 0.0f;
    float thump = std::sin(kTau * thumpHz * t) * std::exp(-t / 0.07f) * 0.7f;
    s[i] = body * 2.0f + crack + thump;
  }
  // The fade is only 0.5 ms because the default 2 ms would swallow most of the 3 ms crack.
  return Edges(Normalise(std::move(s)), 0.5f);
}

std::vector<float> MakeReloadClick() {
  Noise noise(2000u);
  OnePole hp(1800.0f);
  std::vector<float> s(static_cast<size_t>(Frames(0.15f)));
  for (size_t i = 0; i < s.size(); ++i) {
    float t = T(static_cast<int>(i));
    float v = 0.0f;
    // Two clicks, 75 ms apart, are summed into one envelope.
    for (float at : {0.0f, 0.075f}) {
      // Before a click starts d would be negative and the decay would grow instead: exp(0.075 /
      // 0.004) is over a hundred million.
      if (t < at) continue;
      float d = t - at;
      v += std::exp(-d / 0.004f) + std::sin(kTau * 3200.0f * d) * std::exp(-d / 0.012f) * 0.3f;
    }
    // The envelope shapes the noise before the filter; the small direct share of v lets the 3200
    // Hz ring be heard as a tone.
    s[i] = hp.High(noise.Next() * v) + v * 0.05f;
  }
  return Edges(Normalise(std::move(s), 0.7f), 0.3f);
}

std::vector<float> MakeFootstep(FootstepSurface surface) {
  // Each surface gets its own seed, 3000 to 3004, so their noise differs.
  Noise noise(3000u + static_cast<uint32_t>(surface));
  std::vector<float> s;
  switch (surface) {
    case FootstepSurface::Concrete: {
      OnePole lp(4000.0f);
      s.resize(static_cast<size_t>(Frames(0.12f)));
      for (size_t i = 0; i < s.size(); ++i) {
        float t = T(static_cast<int>(i));
        s[i] = lp.Low(noise.Next()) * std::exp(-t / 0.02f) +
               std::sin(kTau * 150.0f * t) * std::exp(-t / 0.015f) * 0.3f;
      }
      break;
    }
    case FootstepSurface::Dirt: {
      OnePole lp(900.0f);
      s.resize(static_cast<size_t>(Frames(0.18f)));
      for (size_t i = 0; i < s.size(); ++i) {
        float t = T(static_cast<int>(i));
        // The 5 ms ramp softens the onset, where concrete and wood start at full level.
        float env = std::min(1.0f, t / 0.005f) * std::exp(-t / 0.04f);
        s[i] = lp.Low(noise.Next()) * env;
      }
      break;
    }
    case FootstepSurface::Wood: {
      OnePole lp(2000.0f);
      s.resize(static_cast<size_t>(Frames(0.2f)));
      for (size_t i = 0; i < s.size(); ++i) {
        float t = T(static_cast<int>(i));
        s[i] = lp.Low(noise.Next()) * std::exp(-t / 0.01f) +
               (std::sin(kTau * 320.0f * t) * 0.6f + std::sin(kTau * 180.0f * t) * 0.4f) *
                   std::exp(-t / 0.05f) * 0.5f;
      }
      break;
    }
    case FootstepSurface::Metal: {
      s.resize(static_cast<size_t>(Frames(0.35f)));
      for (size_t i = 0; i < s.size(); ++i) {
        float t = T(static_cast<int>(i));
        // The partials aren't whole multiples of one another, which makes the ring clang rather
        // than sound like a single note.
        float ring = std::sin(kTau * 1250.0f * t) + 0.6f * std::sin(kTau * 2830.0f * t) +
                     0.35f * std::sin(kTau * 4100.0f * t);
        s[i] = noise.Next() * std::exp(-t / 0.005f) + ring * std::exp(-t / 0.12f) * 0.4f;
      }
      break;
    }
    case FootstepSurface::Grass: {
      OnePole hp(1500.0f);
      s.resize(static_cast<size_t>(Frames(0.25f)));
      float len = 0.25f;
      for (size_t i = 0; i < s.size(); ++i) {
        float t = T(static_cast<int>(i));
        // Half a sine across the clip; squared below, it swells from silence, peaks at 0.125 s and
        // dies away smoothly.
        float bell = std::sin(3.14159265f * t / len);
        s[i] = hp.High(noise.Next()) * bell * bell;
      }
      break;
    }
  }
  // Grass is normalised to a lower peak, so it stays quieter than the other surfaces.
  return Edges(Normalise(std::move(s), surface == FootstepSurface::Grass ? 0.5f : 0.8f));
}

// Whole-number frequencies over exactly one second: the last sample runs into the first.
std::vector<float> MakeEngineHum() {
  std::vector<float> s(static_cast<size_t>(AudioSampleRate));
  for (size_t i = 0; i < s.size(); ++i) {
    float t = T(static_cast<int>(i));
    float tone = std::sin(kTau * 55.0f * t) + 0.5f * std::sin(kTau * 110.0f * t) +
                 0.3f * std::sin(kTau * 165.0f * t) + 0.15f * std::sin(kTau * 220.0f * t);
    // The 6 Hz throb moves the level between 0.6 and 1.0. It too must complete whole cycles in the
    // second, or the loop would jump.
    s[i] = tone * (0.8f + 0.2f * std::sin(kTau * 6.0f * t));
  }
  // No Edges() here: fading the ends would put a dip at every loop.
  return Normalise(std::move(s), 0.7f);
}

std::vector<float> MakeExplosion() {
  Noise noise(4000u);
  OnePole lp(2000.0f);
  std::vector<float> s(static_cast<size_t>(Frames(2.0f)));
  for (size_t i = 0; i < s.size(); ++i) {
    float t = T(static_cast<int>(i));
    // The cutoff falls from 2000 Hz towards 200 Hz, reaching about 264 Hz after one second, so the
    // blast gets duller as it fades.
    lp.SetCutoff(200.0f + 1800.0f * std::exp(-t / 0.3f));
    float env = std::min(1.0f, t / 0.005f) * std::exp(-t / 0.5f);
    s[i] = lp.Low(noise.Next()) * env * 3.0f + std::sin(kTau * 40.0f * t) * std::exp(-t / 0.7f) * 0.6f;
  }
  return Edges(Normalise(std::move(s), 0.95f), 5.0f);
}

std::vector<float> MakeZombieGroan() {
  Noise noise(5000u);
  OnePole lp(700.0f), breath(800.0f);
  const float len = 1.3f;
  std::vector<float> s(static_cast<size_t>(Frames(len)));
  float phase = 0.0f;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = T(static_cast<int>(i));
    // Phase is summed in cycles, sample by sample, because the pitch wobbles between 70 and 100
    // Hz. Multiplying a changing frequency by t would swing the pitch further as t grows.
    phase += (85.0f + 15.0f * std::sin(kTau * 2.3f * t)) / kRate;
    // Keeps phase in 0..1, which the sawtooth below needs and which preserves float precision.
    phase -= std::floor(phase);
    float saw = 2.0f * phase - 1.0f;
    lp.SetCutoff(600.0f + 300.0f * std::sin(kTau * 1.1f * t));
    // t stays below len, so the sine isn't negative; pow of a negative base with exponent 1.5
    // would be NaN.
    float env = std::pow(std::sin(3.14159265f * t / len), 1.5f);
    s[i] = (lp.Low(saw) + breath.Low(noise.Next()) * 0.3f) * env;
  }
  return Edges(Normalise(std::move(s), 0.8f), 5.0f);
}

std::vector<float> MakeUIClick() {
  std::vector<float> s(static_cast<size_t>(Frames(0.04f)));
  for (size_t i = 0; i < s.size(); ++i) {
    float t = T(static_cast<int>(i));
    // The clip lasts five decay times, so the tone is below one percent when it ends.
    s[i] = std::sin(kTau * 1800.0f * t) * std::exp(-t / 0.008f);
  }
  return Edges(Normalise(std::move(s), 0.6f), 0.5f);
}

std::vector<float> MakeJump() {
  const float len = 0.22f;
  std::vector<float> s(static_cast<size_t>(Frames(len)));
  float phase = 0.0f;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = T(static_cast<int>(i));
    // The pitch climbs in a straight line from 280 Hz to 620 Hz, summed as phase for the same
    // reason as in the groan.
    phase += (280.0f + 340.0f * t / len) / kRate;
    phase -= std::floor(phase);
    float tone = std::sin(kTau * phase);
    float env = std::min(1.0f, t / 0.005f) * (1.0f - t / len);
    // Adding a fixed step with the tone's sign mixes in a quiet square wave, giving the sine some
    // buzz.
    s[i] = (tone + (tone > 0.0f ? 0.2f : -0.2f)) * env;
  }
  return Edges(Normalise(std::move(s), 0.6f));
}

std::vector<float> MakeLand() {
  Noise noise(6000u);
  OnePole lp(700.0f);
  std::vector<float> s(static_cast<size_t>(Frames(0.18f)));
  for (size_t i = 0; i < s.size(); ++i) {
    float t = T(static_cast<int>(i));
    // The low thump decays more slowly than the muffled noise, so the weight of the landing
    // outlasts its impact.
    s[i] = std::sin(kTau * 65.0f * t) * std::exp(-t / 0.05f) +
           lp.Low(noise.Next()) * std::exp(-t / 0.03f) * 1.5f;
  }
  return Edges(Normalise(std::move(s), 0.8f));
}

std::vector<float> MakeHit() {
  Noise noise(7000u);
  OnePole lp(2500.0f);
  std::vector<float> s(static_cast<size_t>(Frames(0.16f)));
  for (size_t i = 0; i < s.size(); ++i) {
    float t = T(static_cast<int>(i));
    // Built like the landing but brighter and shorter, with a 2500 Hz cutoff and a 210 Hz tone.
    s[i] = lp.Low(noise.Next()) * std::exp(-t / 0.025f) * 1.5f +
           std::sin(kTau * 210.0f * t) * std::exp(-t / 0.04f) * 0.7f;
  }
  return Edges(Normalise(std::move(s), 0.85f));
}

// Note 69 is 440 Hz and twelve notes make an octave, so note 45, two octaves down, is 110 Hz.
float MidiHz(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

// Two bars of eighth notes at 120 beats a minute. Every note fades out inside its own step, so the
// loop point is silent on both sides.
std::vector<float> MakeMusicLoop() {
  constexpr int kSteps = 16;
  constexpr float kStep = 0.25f;
  constexpr int lead[kSteps] = {69, 72, 76, 74, 72, 69, 67, 69, 69, 72, 76, 79, 76, 74, 72, 74};
  // One entry per pair of steps: steps 4 and 5 both play bass[2].
  constexpr int bass[kSteps / 2] = {45, 45, 41, 41, 43, 43, 45, 40};
  Noise noise(8000u);
  OnePole hat(6000.0f);
  const int stepFrames = Frames(kStep);
  std::vector<float> s(static_cast<size_t>(stepFrames * kSteps));
  const int fade = Frames(0.006f);
  for (int step = 0; step < kSteps; ++step) {
    for (int j = 0; j < stepFrames; ++j) {
      float d = T(j);
      // Rises over the first 6 ms of the step, falls over the last 6 ms, and is exactly zero on
      // the first and last sample.
      float edge = std::min({1.0f, static_cast<float>(j) / static_cast<float>(fade),
                             static_cast<float>(stepFrames - 1 - j) / static_cast<float>(fade)});
      float p = MidiHz(lead[step]) * d;
      // The distance to the nearest whole cycle, 0 to 0.5, is stretched to a triangle wave: p = 0
      // gives -1, 0.25 gives 0 and 0.5 gives 1.
      float tri = 4.0f * std::fabs(p - std::floor(p + 0.5f)) - 1.0f;
      float v = tri * std::exp(-d / 0.12f) * 0.5f;
      // A very short noise tick, louder on even steps to mark the beat.
      v += hat.High(noise.Next()) * std::exp(-d / 0.01f) * (step % 2 == 0 ? 0.15f : 0.08f);
      // Bass notes span two steps; this is the time since the bass note began.
      float bd = d + (step % 2 == 1 ? kStep : 0.0f);
      float bassEdge =
          step % 2 == 0 ? std::min(1.0f, static_cast<float>(j) / static_cast<float>(fade))
                        : std::min(1.0f, static_cast<float>(stepFrames - 1 - j) / static_cast<float>(fade));
      // On an odd step bd carries on from 0.25 s, so the sine and its decay continue rather than
      // restart.
      v += std::sin(kTau * MidiHz(bass[step / 2]) * bd) * std::exp(-bd / 0.35f) * 0.45f * bassEdge;
      s[static_cast<size_t>(step * stepFrames + j)] = v * edge;
    }
  }
  return Normalise(std::move(s), 0.7f);
}

using Generator = std::vector<float> (*)();

struct Named {
  const char* name;
  Generator make;
};

// The one list of sounds. Names() returns it in this order, and the accessors below look their
// strings up here, so renaming an entry means changing its accessor too.
const Named kGenerators[] = {
    {"gunshot", [] { return MakeGunshot(0); }},
    {"gunshot1", [] { return MakeGunshot(1); }},
    {"gunshot2", [] { return MakeGunshot(2); }},
    {"gunshot3", [] { return MakeGunshot(3); }},
    {"reload_click", MakeReloadClick},
    {"footstep_concrete", [] { return MakeFootstep(FootstepSurface::Concrete); }},
    {"footstep_dirt", [] { return MakeFootstep(FootstepSurface::Dirt); }},
    {"footstep_wood", [] { return MakeFootstep(FootstepSurface::Wood); }},
    {"footstep_metal", [] { return MakeFootstep(FootstepSurface::Metal); }},
    {"footstep_grass", [] { return MakeFootstep(FootstepSurface::Grass); }},
    {"engine_hum", MakeEngineHum},
    {"explosion", MakeExplosion},
    {"zombie_groan", MakeZombieGroan},
    {"ui_click", MakeUIClick},
    {"jump", MakeJump},
    {"land", MakeLand},
    {"hit", MakeHit},
    {"music_loop", MakeMusicLoop},
};

const Named* FindGenerator(std::string_view name) {
  for (const Named& g : kGenerators)
    if (name == g.name) return &g;
  return nullptr;
}

}  // namespace

namespace AudioClips {

std::vector<std::string_view> Names() {
  std::vector<std::string_view> out;
  // The views point at string literals, so they stay valid for the whole run.
  for (const Named& g : kGenerators) out.push_back(g.name);
  return out;
}

AudioClipPtr Generate(std::string_view name) {
  const Named* g = FindGenerator(name);
  // Synthesises the samples on every call; ByName() is the cheaper way to get a clip for playback.
  return g ? AudioClip::Create(g->name, g->make()) : nullptr;
}

AudioClipPtr ByName(std::string_view name) {
  // std::less<> lets find() take the string_view directly, without building a std::string for each
  // lookup.
  static std::map<std::string, AudioClipPtr, std::less<>> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  AudioClipPtr clip = Generate(name);
  // Unknown names aren't stored, so bad names can't fill the cache.
  if (clip) cache.emplace(std::string(name), clip);
  return clip;
}

AudioClipPtr Gunshot(int variant) {
  static const char* names[] = {"gunshot", "gunshot1", "gunshot2", "gunshot3"};
  // In C++ the remainder of a negative number is negative, so 4 is added before the second one: -1
  // becomes 3 and 5 becomes 1.
  return ByName(names[((variant % 4) + 4) % 4]);
}
AudioClipPtr ReloadClick() { return ByName("reload_click"); }
AudioClipPtr Footstep(FootstepSurface surface) {
  // Indexed by the enum's value, so the order must match FootstepSurface.
  static const char* names[] = {"footstep_concrete", "footstep_dirt", "footstep_wood", "footstep_metal",
                                "footstep_grass"};
  return ByName(names[static_cast<int>(surface)]);
}
AudioClipPtr EngineHum() { return ByName("engine_hum"); }
AudioClipPtr Explosion() { return ByName("explosion"); }
AudioClipPtr ZombieGroan() { return ByName("zombie_groan"); }
AudioClipPtr UIClick() { return ByName("ui_click"); }
AudioClipPtr Jump() { return ByName("jump"); }
AudioClipPtr Land() { return ByName("land"); }
AudioClipPtr Hit() { return ByName("hit"); }
AudioClipPtr MusicLoop() { return ByName("music_loop"); }

}  // namespace AudioClips
}  // namespace kx
