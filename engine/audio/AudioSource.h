#pragma once
// Sound-emitting components and the listener they are heard by.
#include <array>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace kx {

class AudioSystem;

enum class AudioRolloffMode { Logarithmic, Linear };

class AudioSource : public Component {
 public:
  std::string_view TypeName() const override { return "AudioSource"; }
  bool IsBehaviour() const override { return false; }

  AudioClipPtr clip;
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;   // playback rate, 0..3
  bool loop = false;
  bool playOnAwake = true;
  bool mute = false;
  bool ignoreListenerPause = false;
  float spatialBlend = 0.0f;  // 0 = flat, 1 = fully placed in the world
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;

  // Play restarts the clip from its start.
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Plays the clip once on its own voice, over whatever the source plays; Stop ends these too.
  void PlayOneShot(AudioClipPtr oneShot, float volumeScale = 1.0f);

  // True from Play until the clip ends or is stopped; false while paused.
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return playing_ && paused_; }
  // Seconds into the clip.
  float time() const { return time_; }
  void SetTime(float seconds);

  void OnValidate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;
  static constexpr int kMaxOneShots = 8;
  struct VoiceRef {
    int slot = -1;
    uint32_t gen = 0;
  };
  AudioSystem* System() const;

  VoiceRef main_;
  std::array<VoiceRef, kMaxOneShots> oneShots_{};
  bool playing_ = false;
  bool paused_ = false;
  bool awakePending_ = false;
  float time_ = 0.0f;
};

// Where sounds are heard from: put it on the main camera's object. Only the first enabled one counts.
class AudioListener : public Component {
 public:
  std::string_view TypeName() const override { return "AudioListener"; }
  bool IsBehaviour() const override { return false; }
  void OnEnable() override;
  void OnDisable() override;

  // Master volume (0..1) and a global pause of every source that does not ignore it; both act on
  // the current world's audio and read neutral (1, false) without one.
  static float Volume();
  static void SetVolume(float volume);
  static bool Pause();
  static void SetPause(bool paused);
};

}  // namespace kx
