/*
 * Carries voice commands and settings from the controlling thread to the mixing thread in three
 * stages: staged arrays, shared arrays under the mutex, and a pending copy private to the mixer.
 * Play, Stop and SetParams only touch the staged side, so nothing is heard until Commit publishes
 * it. MixBlock takes the shared data, applies the commands in order, adds up the voices and
 * publishes their status. Sequence numbers run the other way: once one is reported complete, the
 * mixer has acted on that command.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace kx {

AudioMixer::AudioMixer() = default;

uint64_t AudioMixer::Play(int slot, uint32_t gen, const AudioClip* clip, double startSample,
                          const VoiceParams& params) {
  if (slot < 0 || slot >= MaxVoices || stagedCount_ >= kCommandCapacity) return 0;
  // Numbering starts at 1, so a return of 0 can only mean that nothing was queued.
  uint64_t seq = nextSeq_++;
  staged_[static_cast<size_t>(stagedCount_++)] =
      Command{CommandKind::Play, slot, gen, clip, startSample, params, seq};
  stagedParams_[static_cast<size_t>(slot)] = params;
  return seq;
}

uint64_t AudioMixer::Stop(int slot, uint32_t gen) {
  if (slot < 0 || slot >= MaxVoices || stagedCount_ >= kCommandCapacity) return 0;
  uint64_t seq = nextSeq_++;
  staged_[static_cast<size_t>(stagedCount_++)] = Command{CommandKind::Stop, slot, gen, nullptr, 0.0, {}, seq};
  return seq;
}

void AudioMixer::SetParams(int slot, const VoiceParams& params) {
  if (slot >= 0 && slot < MaxVoices) stagedParams_[static_cast<size_t>(slot)] = params;
}

void AudioMixer::Commit() {
  std::lock_guard<std::mutex> lock(mutex_);
  int room = kCommandCapacity - sharedCount_;
  // With 500 commands still unread by the mixer and 20 staged, 12 fit into the 512 places and 8
  // stay behind.
  int n = std::min(room, stagedCount_);
  std::copy_n(staged_.begin(), n, shared_.begin() + sharedCount_);
  sharedCount_ += n;
  // Whatever did not fit waits for the next frame, in order.
  std::copy(staged_.begin() + n, staged_.begin() + stagedCount_, staged_.begin());
  stagedCount_ -= n;
  // Settings are replaced whole rather than queued, so the mixer sees just the latest. They may
  // overtake a Play that is still waiting; the gen check in MixBlock keeps them off the slot's
  // older voice.
  sharedParams_ = stagedParams_;
  sharedMaster_ = stagedMaster_;
}

void AudioMixer::ReadStatus(std::array<VoiceStatus, MaxVoices>& out, uint64_t& completedSequence) {
  std::lock_guard<std::mutex> lock(mutex_);
  out = sharedStatus_;
  completedSequence = sharedCompleted_;
}

void AudioMixer::ApplyCommand(const Command& c) {
  Voice& v = voices_[static_cast<size_t>(c.slot)];
  if (c.kind == CommandKind::Play) {
    v.clip = c.clip;
    v.gen = c.gen;
    v.position = std::max(0.0, c.start);
    v.params = c.params;
    v.gainLeft = c.params.gainLeft;  // a new voice starts at its level, with no ramp
    v.gainRight = c.params.gainRight;
    v.active = c.clip != nullptr;
    v.fresh = true;
  } else if (v.gen == c.gen) {
    v.active = false;
    v.clip = nullptr;
  }
  // Advances even for a Stop whose gen no longer matches, because the caller waits on this number
  // before it drops a clip.
  completed_ = c.seq;
}

void AudioMixer::MixVoice(Voice& v, float* out, int frames) {
  const AudioClip& clip = *v.clip;
  const float* s = clip.Samples().data();
  const int n = clip.SampleCount();
  if (n == 0) {
    v.active = false;
    return;
  }
  const double len = static_cast<double>(n);
  const double step = v.params.pitch;
  const bool loop = v.params.loop;
  // Ramp the gains across the block so level and pan changes do not click.
  float gl = v.gainLeft, gr = v.gainRight;
  const float dl = (v.params.gainLeft - gl) / static_cast<float>(frames);
  const float dr = (v.params.gainRight - gr) / static_cast<float>(frames);
  double pos = v.position;
  for (int i = 0; i < frames; ++i) {
    // Tested before reading, so a start position beyond the end, or a step longer than the clip,
    // cannot index past the samples.
    if (pos >= len) {
      if (!loop) {
        v.active = false;
        break;
      }
      pos = std::fmod(pos, len);
    }
    const int i0 = static_cast<int>(pos);
    const float f = static_cast<float>(pos - i0);
    const float a = s[i0];
    // Position 2.25 gives three quarters of sample 2 and one quarter of sample 3. The last sample
    // blends towards the first when looping, and towards silence otherwise.
    const float b = i0 + 1 < n ? s[i0 + 1] : (loop ? s[0] : 0.0f);
    const float x = a + (b - a) * f;
    gl += dl;
    gr += dr;
    out[2 * i] += x * gl;
    out[2 * i + 1] += x * gr;
    pos += step;
  }
  // Catches a clip that ends exactly with the block, so its end is reported now and not one block
  // later.
  if (pos >= len) {
    if (loop)
      pos = std::fmod(pos, len);
    else
      v.active = false;
  }
  v.position = pos;
  v.gainLeft = v.params.gainLeft;
  v.gainRight = v.params.gainRight;
}

void AudioMixer::MixBlock(float* out, int frames) {
  if (!out || frames <= 0) return;
  int count = 0;
  float master = 1.0f;
  std::array<VoiceParams, MaxVoices> params;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    count = sharedCount_;
    std::copy_n(shared_.begin(), count, pending_.begin());
    sharedCount_ = 0;
    params = sharedParams_;
    master = sharedMaster_;
  }
  for (int i = 0; i < count; ++i) ApplyCommand(pending_[static_cast<size_t>(i)]);

  std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
  for (size_t s = 0; s < voices_.size(); ++s) {
    Voice& v = voices_[s];
    if (!v.active) continue;
    if (params[s].gen == v.gen) v.params = params[s];
    // The settings just picked up may be newer than those in the Play command, so the starting
    // gains are taken again.
    if (v.fresh) {
      v.gainLeft = v.params.gainLeft;
      v.gainRight = v.params.gainRight;
      v.fresh = false;
    }
    if (v.params.paused) continue;
    MixVoice(v, out, frames);
    if (!v.active) v.clip = nullptr;
  }
  const size_t total = 2 * static_cast<size_t>(frames);
  for (size_t i = 0; i < total; ++i) out[i] = std::clamp(out[i] * master, -1.0f, 1.0f);

  // Published only after mixing, when no sample of a stopped clip is being read any more.
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t s = 0; s < voices_.size(); ++s)
    sharedStatus_[s] = VoiceStatus{voices_[s].gen, voices_[s].position, voices_[s].active};
  sharedCompleted_ = completed_;
}

}  // namespace kx
