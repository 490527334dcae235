#pragma once
// Audio for a world: voices for the sources, the listener's view, and the output device.
//
// Once a frame (after the late updates) the system starts sources waiting to play on awake, reads
// back which voices have ended, computes each voice's level, pan and rate from its source and the
// listener, and publishes it all to the mixer. The mixer runs on the device's thread; without a
// device, MixBlock is called by tests, or by the system itself each frame when autoMix is set.
#include <array>
#include <memory>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/World.h"

namespace kx {

struct AudioSettings {
  bool openDevice = false;       // live runs; tests and headless runs leave it off
  bool autoMix = false;          // without a device: mix the elapsed time each frame and discard it
  int deviceBufferFrames = 512;  // per device callback
};

class AudioSystem : public Subsystem {
 public:
  explicit AudioSystem(AudioSettings settings = {});
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // Adds itself to the world's frame loop and as its AudioSystem service; Detach undoes both.
  // Destroy the system before its world, or Detach it first.
  void Attach(World& world);
  void Detach(World& world);
  // The world's service if it is a live system (a destroyed one is never returned).
  static AudioSystem* Of(const World* world);

  void Render(World& world) override;
  void EndFrame(World& world) override;
  void OnComponentDestroyed(Component* c) override;
  // The per-frame pass, callable directly (dt in unscaled seconds, for autoMix).
  void Update(World& world, float dt);

  bool DeviceOpen() const { return device_ != 0; }
  // Offline mixing: only when no device is open (the device owns the mixer's output otherwise).
  void MixBlock(float* out, int frames);
  AudioMixer& Mixer() { return mixer_; }

  float MasterVolume() const { return masterVolume_; }
  void SetMasterVolume(float v);
  bool Paused() const { return paused_; }
  void SetPaused(bool p) { paused_ = p; }

  int ActiveVoiceCount() const;

 private:
  friend class AudioSource;
  friend class AudioListener;
  struct Slot {
    bool used = false;
    uint32_t gen = 0;
    AudioSource* owner = nullptr;
    AudioClipPtr clip;
    float volumeScale = 1.0f;
    bool oneShot = false;
    bool stopPending = false;  // the stop did not fit the command queue; retried next frame
  };
  struct Retired {
    uint64_t seq;
    AudioClipPtr clip;
  };

  void Register(AudioSource* s);
  void Unregister(AudioSource* s);
  void Register(AudioListener* l);
  void Unregister(AudioListener* l);
  // Starts a voice; returns its reference, or slot -1 when none is free.
  AudioSource::VoiceRef StartVoice(AudioSource* owner, const AudioClipPtr& clip, float volumeScale,
                                   bool oneShot, double startSample);
  void StopVoice(AudioSource::VoiceRef& ref);
  VoiceParams ParamsFor(const Slot& slot, const AudioListener* listener) const;
  void FinishVoice(int slot);
  void ProcessStatus();
  void OpenDevice();
  static void DeviceCallback(void* self, unsigned char* stream, int len);

  AudioSettings settings_;
  AudioMixer mixer_;
  std::array<Slot, MaxVoices> slots_{};
  std::array<VoiceStatus, MaxVoices> status_{};
  std::vector<Retired> retired_;
  std::vector<AudioSource*> sources_;
  std::vector<AudioListener*> listeners_;
  std::vector<float> scratch_;
  double pendingFrames_ = 0.0;
  float masterVolume_ = 1.0f;
  bool paused_ = false;
  bool scanned_ = false;
  bool reportedFull_ = false;
  uint32_t device_ = 0;
};

}  // namespace kx
