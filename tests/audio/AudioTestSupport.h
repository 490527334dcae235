/*
 * Lets a test pull blocks from the mixer by itself and measure the samples. Source and Listener
 * place objects in the world, a Step hands their state to the attached system, and Mix returns a
 * block for Peak and AudibleFrames to read.
 */
#pragma once
// A world with an offline audio system, and helpers to mix and measure.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "tests/support/TestWorld.h"

namespace kx::test {

class AudioWorld : public TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    audio.Attach(*world);
  }

  // A constant clip, so every mixed sample is exactly its gain.
  static AudioClipPtr Flat(int samples, float level = 1.0f) {
    return AudioClip::Create("flat", std::vector<float>(static_cast<size_t>(samples), level));
  }
  // Pass playNow as false when fields such as pitch or spatialBlend must be set before the sound
  // starts.
  AudioSource* Source(AudioClipPtr clip, Vec3 position = {}, bool playNow = true) {
    GameObject* go = Create("Source");
    go->transform()->SetPosition(position);
    auto* s = go->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->clip = std::move(clip);
    if (playNow) s->Play();
    return s;
  }
  AudioListener* Listener(Vec3 position = {}, Vec3 euler = {}) {
    GameObject* go = Create("Camera");
    go->transform()->SetPosition(position);
    go->transform()->SetEulerAngles(euler);
    return go->AddComponent<AudioListener>();
  }
  // Interleaved stereo.
  std::vector<float> Mix(int frames) {
    // The mixer never outputs -7, so a sample it failed to write shows up as a peak of 7.
    std::vector<float> out(2 * static_cast<size_t>(frames), -7.0f);
    audio.MixBlock(out.data(), frames);
    return out;
  }
  static float Peak(const std::vector<float>& s, int channel) {
    float m = 0.0f;
    for (size_t i = static_cast<size_t>(channel); i < s.size(); i += 2) m = std::max(m, std::fabs(s[i]));
    return m;
  }
  // Counts frames where either channel is not exactly zero.
  static int AudibleFrames(const std::vector<float>& s) {
    int n = 0;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
      if (s[i] != 0.0f || s[i + 1] != 0.0f) ++n;
    return n;
  }

  AudioSystem audio{AudioSettings{false, false, 512}};
};

}  // namespace kx::test
