#pragma once
// Sound data: mono float samples at the mixer's rate, generated in code or loaded from a WAV file.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

inline constexpr int AudioSampleRate = 44100;

class AudioClip {
 public:
  AudioClip(std::string name, std::vector<float> samples, int frequency = AudioSampleRate)
      : name_(std::move(name)), samples_(std::move(samples)), frequency_(frequency) {}

  static std::shared_ptr<const AudioClip> Create(std::string name, std::vector<float> samples) {
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples));
  }
  // Reads a WAV file, mixed down to mono and converted to the mixer's rate. Null and `error` set on failure.
  static std::shared_ptr<const AudioClip> LoadWav(const std::string& path, std::string* error = nullptr);

  const std::string& Name() const { return name_; }
  const std::vector<float>& Samples() const { return samples_; }
  int SampleCount() const { return static_cast<int>(samples_.size()); }
  int Frequency() const { return frequency_; }
  float Length() const { return static_cast<float>(samples_.size()) / static_cast<float>(frequency_); }

 private:
  std::string name_;
  std::vector<float> samples_;
  int frequency_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

enum class FootstepSurface { Concrete, Dirt, Wood, Metal, Grass };

// Sounds made in code so the game has audio without asset files. Each call with the same
// arguments returns the same clip (generated once, from fixed seeds).
namespace AudioClips {
AudioClipPtr Gunshot(int variant = 0);  // four variants; others wrap
AudioClipPtr ReloadClick();
AudioClipPtr Footstep(FootstepSurface surface);
AudioClipPtr EngineHum();  // loops seamlessly
AudioClipPtr Explosion();
AudioClipPtr ZombieGroan();
AudioClipPtr UIClick();
AudioClipPtr Jump();
AudioClipPtr Land();
AudioClipPtr Hit();
AudioClipPtr MusicLoop();  // loops seamlessly
// By name, for level data: "gunshot", "gunshot1".."gunshot3", "reload_click", "footstep_concrete"
// (dirt, wood, metal, grass), "engine_hum", "explosion", "zombie_groan", "ui_click", "jump", "land",
// "hit", "music_loop". Null when unknown.
AudioClipPtr ByName(std::string_view name);
std::vector<std::string_view> Names();
// A freshly generated copy, bypassing the shared one.
AudioClipPtr Generate(std::string_view name);
}  // namespace AudioClips

}  // namespace kx
