#pragma once
// The voice mixer. The main thread queues commands and per-voice settings and publishes them once
// per frame (Commit); MixBlock, on the device's callback thread or called directly when there is no
// device, picks them up under a briefly held lock and mixes into the caller's stereo buffer. No
// allocation happens while mixing: voices, commands and status live in fixed arrays.
#include <array>
#include <cstdint>
#include <mutex>

#include "engine/audio/AudioClip.h"

namespace kx {

inline constexpr int MaxVoices = 64;

struct VoiceParams {
  uint32_t gen = 0;  // applies only to the voice started with this generation
  float gainLeft = 0.0f;
  float gainRight = 0.0f;
  float pitch = 1.0f;  // playback rate
  bool loop = false;
  bool paused = false;
};

struct VoiceStatus {
  uint32_t gen = 0;       // the generation the mixer is playing (or last played) in this slot
  double position = 0.0;  // in clip samples
  bool active = false;
};

class AudioMixer {
 public:
  AudioMixer();

  // Main thread. The clip must stay alive until CompletedSequence() reaches the returned
  // sequence number, or until the voice is seen finished. Returns 0 when the queue is full.
  uint64_t Play(int slot, uint32_t gen, const AudioClip* clip, double startSample, const VoiceParams& params);
  uint64_t Stop(int slot, uint32_t gen);
  void SetParams(int slot, const VoiceParams& params);
  void SetMasterVolume(float volume) { stagedMaster_ = volume; }
  // Hands the queued commands and the current settings to the mixing side.
  void Commit();
  // The mixing side's state as of its last finished block.
  void ReadStatus(std::array<VoiceStatus, MaxVoices>& out, uint64_t& completedSequence);

  // Any one thread: mixes `frames` interleaved stereo frames into out (overwriting it).
  void MixBlock(float* out, int frames);

 private:
  enum class CommandKind : uint8_t { Play, Stop };
  struct Command {
    CommandKind kind;
    int slot;
    uint32_t gen;
    const AudioClip* clip;
    double start;
    VoiceParams params;
    uint64_t seq;
  };
  struct Voice {
    const AudioClip* clip = nullptr;
    uint32_t gen = 0;
    double position = 0.0;
    float gainLeft = 0.0f, gainRight = 0.0f;  // current, ramped toward params each block
    VoiceParams params;
    bool active = false;
    bool fresh = false;  // started this block: takes its first settings without a ramp
  };
  static constexpr int kCommandCapacity = 512;

  void ApplyCommand(const Command& c);
  static void MixVoice(Voice& v, float* out, int frames);

  // Main-thread side.
  std::array<Command, kCommandCapacity> staged_;
  int stagedCount_ = 0;
  std::array<VoiceParams, MaxVoices> stagedParams_{};
  float stagedMaster_ = 1.0f;
  uint64_t nextSeq_ = 1;

  // Shared, under mutex_.
  std::mutex mutex_;
  std::array<Command, kCommandCapacity> shared_;
  int sharedCount_ = 0;
  std::array<VoiceParams, MaxVoices> sharedParams_{};
  float sharedMaster_ = 1.0f;
  std::array<VoiceStatus, MaxVoices> sharedStatus_{};
  uint64_t sharedCompleted_ = 0;

  // Mixing side.
  std::array<Command, kCommandCapacity> pending_;
  std::array<Voice, MaxVoices> voices_{};
  uint64_t completed_ = 0;
};

}  // namespace kx
