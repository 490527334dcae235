/*
 * Assigns the sources' sounds to a fixed set of slots that mirror the mixer's voices, and runs the
 * per-frame exchange with the mixer. Update reads back finished voices, starts waiting sources,
 * works out the settings of each used slot and commits them. A slot's gen rises with each new
 * voice, so old references and late status reports can be told from current ones. Clips of stopped
 * voices are held in a retired list until the mixer has completed the stop. When no device is
 * open, the system can mix into a scratch buffer to keep time moving.
 */
#include "engine/audio/AudioSystem.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace kx {
namespace {

constexpr int kScratchFrames = 1024;

// Of looks pointers up in this list, so it can reject a system that is gone without touching its
// memory.
std::vector<AudioSystem*>& LiveSystems() {
  static std::vector<AudioSystem*> live;
  return live;
}

// Returns the distance gain. With distances 1 and 11, a source 6 away gives 0.5 in linear mode; in
// logarithmic mode one 4 away gives 0.25, and beyond the maximum the gain stays at minD / maxD
// instead of reaching zero.
float Rolloff(const AudioSource& s, float distance) {
  // Keeps the divisor below above zero and the range in order, even if the fields were set without
  // OnValidate.
  float minD = std::max(s.minDistance, 0.01f);
  float maxD = std::max(s.maxDistance, minD);
  if (distance <= minD) return 1.0f;
  if (s.rolloffMode == AudioRolloffMode::Linear) {
    if (maxD <= minD) return 0.0f;
    return Mathf::Clamp01(1.0f - (std::min(distance, maxD) - minD) / (maxD - minD));
  }
  return minD / std::min(distance, maxD);
}

}  // namespace

AudioSystem::AudioSystem(AudioSettings settings) : settings_(settings) {
  LiveSystems().push_back(this);
  scratch_.resize(2 * kScratchFrames);
  retired_.reserve(MaxVoices * 2);
  sources_.reserve(64);
  if (settings_.openDevice) OpenDevice();
}

AudioSystem::~AudioSystem() {
  // The device goes first, because its callback uses the mixer and the clips held by members that
  // are destroyed after this body.
  if (device_) {
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  // Sources can outlive the system, so their references to its slots are cleared.
  for (AudioSource* s : sources_) {
    s->main_ = {};
    s->oneShots_ = {};
  }
  std::erase(LiveSystems(), this);
}

void AudioSystem::Attach(World& world) {
  world.AddSubsystem(this);
  world.SetService<AudioSystem>(this);
}

void AudioSystem::Detach(World& world) {
  world.RemoveSubsystem(this);
  if (world.Service<AudioSystem>() == this) world.SetService<AudioSystem>(nullptr);
}

AudioSystem* AudioSystem::Of(const World* world) {
  if (!world) return nullptr;
  AudioSystem* s = world->Service<AudioSystem>();
  if (!s) return nullptr;
  auto& live = LiveSystems();
  return std::find(live.begin(), live.end(), s) != live.end() ? s : nullptr;
}

void AudioSystem::OpenDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("Audio: no audio driver (") + SDL_GetError() + "); running silent");
    // Mixing by elapsed time lets clips still advance and end although nothing is heard.
    settings_.autoMix = true;
    return;
  }
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = AudioSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(std::clamp(settings_.deviceBufferFrames, 64, 8192));
  want.callback = &AudioSystem::DeviceCallback;
  want.userdata = this;
  // No change flags: SDL converts from our format to the device's.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    Log::Warning(std::string("Audio: no sound device (") + SDL_GetError() + "); running silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    settings_.autoMix = true;
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

void AudioSystem::DeviceCallback(void* self, unsigned char* stream, int len) {
  auto* sys = static_cast<AudioSystem*>(self);
  // The length is in bytes and a stereo float frame takes 8, so 4096 bytes are 512 frames.
  sys->mixer_.MixBlock(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

void AudioSystem::MixBlock(float* out, int frames) {
  if (device_) return;
  mixer_.MixBlock(out, frames);
}

void AudioSystem::SetMasterVolume(float v) { masterVolume_ = Mathf::Clamp01(v); }

int AudioSystem::ActiveVoiceCount() const {
  return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.used; }));
}

void AudioSystem::Register(AudioSource* s) {
  if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}
void AudioSystem::Unregister(AudioSource* s) { std::erase(sources_, s); }
void AudioSystem::Register(AudioListener* l) {
  if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}
void AudioSystem::Unregister(AudioListener* l) { std::erase(listeners_, l); }

// Slots and lists hold raw pointers, which later passes would follow into a destroyed component if
// they stayed.
void AudioSystem::OnComponentDestroyed(Component* c) {
  if (auto* s = dynamic_cast<AudioSource*>(c)) {
    for (Slot& slot : slots_)
      if (slot.owner == s) slot.owner = nullptr;
    Unregister(s);
  } else if (auto* l = dynamic_cast<AudioListener*>(c)) {
    Unregister(l);
  }
}

AudioSource::VoiceRef AudioSystem::StartVoice(AudioSource* owner, const AudioClipPtr& clip, float volumeScale,
                                              bool oneShot, double startSample) {
  AudioSource::VoiceRef ref;
  auto free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.used; });
  if (free == slots_.end()) {
    if (!reportedFull_)
      Log::Warning("Audio: all " + std::to_string(MaxVoices) + " voices are busy; a sound was dropped");
    reportedFull_ = true;
    return ref;
  }
  int index = static_cast<int>(free - slots_.begin());
  Slot& slot = *free;
  // The new gen is written to the slot only once the mixer has accepted the Play, so a dropped
  // sound leaves the slot as it was.
  uint32_t gen = slot.gen + 1;
  Slot next{true, gen, owner, clip, volumeScale, oneShot, false};
  // No listener is passed here, so the gains are not yet placed in the world. Update supplies
  // placed ones, and the mixer adopts them without a ramp if they arrive together with the Play.
  VoiceParams params = ParamsFor(next, nullptr);
  if (mixer_.Play(index, gen, clip.get(), startSample, params) == 0) {
    if (!reportedFull_) Log::Warning("Audio: the mixer's command queue is full; a sound was dropped");
    reportedFull_ = true;
    return ref;
  }
  slot = next;
  ref.slot = index;
  ref.gen = gen;
  return ref;
}

// Ends the voice only if the gen still matches, as the slot may have passed to another sound, and
// clears the caller's reference in either case.
void AudioSystem::StopVoice(AudioSource::VoiceRef& ref) {
  if (ref.slot >= 0 && ref.slot < MaxVoices) {
    Slot& slot = slots_[static_cast<size_t>(ref.slot)];
    if (slot.used && slot.gen == ref.gen && !slot.stopPending) {
      uint64_t seq = mixer_.Stop(ref.slot, ref.gen);
      slot.owner = nullptr;
      if (seq == 0) {
        // The slot stays used and keeps its clip, since the mixer is still playing it; Update
        // sends the stop again.
        slot.stopPending = true;
      } else {
        // The mixer may be reading the clip until it completes this stop, so ownership moves to
        // the retired list. The slot itself is free at once, because a later Play is queued behind
        // the stop.
        retired_.push_back({seq, std::move(slot.clip)});
        slot.clip.reset();
        slot.used = false;
      }
    }
  }
  ref = {};
}

void AudioSystem::FinishVoice(int index) {
  Slot& slot = slots_[static_cast<size_t>(index)];
  if (AudioSource* s = slot.owner) {
    // The source may have started another voice since, so its state is reset only if it still
    // refers to this one.
    if (s->main_.slot == index && s->main_.gen == slot.gen) {
      s->main_ = {};
      s->playing_ = false;
      s->paused_ = false;
      s->time_ = 0.0f;
    }
    for (auto& o : s->oneShots_)
      if (o.slot == index && o.gen == slot.gen) o = {};
  }
  // The mixer has let go of the clip: it reported the voice finished after its last block.
  slot.used = false;
  slot.owner = nullptr;
  slot.clip.reset();
  slot.stopPending = false;
}

void AudioSystem::ProcessStatus() {
  uint64_t completed = 0;
  mixer_.ReadStatus(status_, completed);
  std::erase_if(retired_, [completed](const Retired& r) { return r.seq <= completed; });
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    const VoiceStatus& st = status_[i];
    // A different gen means that the mixer has not reached this slot's Play yet; its inactive
    // state belongs to the previous voice and must not end the new one.
    if (!slot.used || st.gen != slot.gen) continue;
    if (!st.active) {
      FinishVoice(static_cast<int>(i));
    } else if (AudioSource* s = slot.owner; s && s->main_.slot == static_cast<int>(i) && slot.clip) {
      s->time_ = static_cast<float>(st.position / static_cast<double>(slot.clip->Frequency()));
    }
  }
}

VoiceParams AudioSystem::ParamsFor(const Slot& slot, const AudioListener* listener) const {
  VoiceParams p;
  p.gen = slot.gen;
  const AudioSource* src = slot.owner;
  if (!src || !slot.clip) {
    p.paused = true;
    return p;
  }
  float vol = src->mute ? 0.0f : Mathf::Clamp01(src->volume) * slot.volumeScale;
  float blend = Mathf::Clamp01(src->spatialBlend);
  float left3d = 1.0f, right3d = 1.0f;
  if (listener && blend > 0.0f && src->transform() && listener->transform()) {
    Vec3 d = src->transform()->Position() - listener->transform()->Position();
    float dist = d.Magnitude();
    float att = Rolloff(*src, dist);
    float pan = 0.0f;
    // At the listener's own position there is no direction to divide out, so the sound stays
    // centred.
    if (dist > 1e-4f) {
      Vec3 local = Quat::Inverse(listener->transform()->Rotation()) * d;
      pan = Mathf::Clamp(local.x / dist, -1.0f, 1.0f);
    }
    // Panning lowers the far side and leaves the near one at full level: a pan of 0.25 gives 0.75
    // left and 1 right, before distance.
    left3d = att * std::min(1.0f, 1.0f - pan);
    right3d = att * std::min(1.0f, 1.0f + pan);
  }
  // Volume 0.8, blend 0.5 and a placed level of 0.5 give 0.8 * (0.5 + 0.25) = 0.6.
  p.gainLeft = vol * ((1.0f - blend) + blend * left3d);
  p.gainRight = vol * ((1.0f - blend) + blend * right3d);
  // Converts to clip samples per output frame: a clip recorded at half of AudioSampleRate advances
  // by 0.5 at pitch 1.
  p.pitch = Mathf::Clamp(src->pitch, 0.0f, 3.0f) * static_cast<float>(slot.clip->Frequency()) /
            static_cast<float>(AudioSampleRate);
  p.loop = !slot.oneShot && src->loop;
  p.paused = src->paused_ || (paused_ && !src->ignoreListenerPause);
  return p;
}

void AudioSystem::Render(World& world) { Update(world, world.time().unscaledDeltaTime); }

// Stops from end-of-frame destruction reach the mixer this frame rather than the next.
void AudioSystem::EndFrame(World&) { mixer_.Commit(); }

void AudioSystem::Update(World& world, float dt) {
  if (!scanned_) {
    // Sources enabled before the system existed.
    scanned_ = true;
    for (AudioSource* s : world.FindObjectsOfType<AudioSource>())
      if (s->isActiveAndEnabled()) Register(s);
    for (AudioListener* l : world.FindObjectsOfType<AudioListener>())
      if (l->isActiveAndEnabled()) Register(l);
  }
  // Comes before any start, so that slots of ended voices can be used again in this pass.
  ProcessStatus();

  for (size_t i = 0; i < sources_.size(); ++i) {
    AudioSource* s = sources_[i];
    if (!s->awakePending_) continue;
    // Cleared before the checks, so a source that has no clip now does not start by itself when it
    // gets one later.
    s->awakePending_ = false;
    if (s->clip && s->playOnAwake && s->isActiveAndEnabled()) s->Play();
  }

  const AudioListener* listener = nullptr;
  for (AudioListener* l : listeners_)
    if (l->isActiveAndEnabled()) {
      listener = l;
      break;
    }
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    if (!slot.used) continue;
    if (slot.stopPending) {
      if (uint64_t seq = mixer_.Stop(static_cast<int>(i), slot.gen)) {
        retired_.push_back({seq, std::move(slot.clip)});
        // The gen is kept, so the next voice here gets a number that no earlier one had.
        slot = Slot{false, slot.gen, nullptr, nullptr, 1.0f, false, false};
      }
      continue;
    }
    mixer_.SetParams(static_cast<int>(i), ParamsFor(slot, listener));
  }
  mixer_.SetMasterVolume(masterVolume_);
  mixer_.Commit();

  if (!device_ && settings_.autoMix) {
    pendingFrames_ += static_cast<double>(std::max(dt, 0.0f)) * AudioSampleRate;
    auto frames = static_cast<int>(pendingFrames_);
    // The fraction is carried over: 800.6 frames mix 800 now and leave 0.6, which keeps the timing
    // from drifting.
    pendingFrames_ -= frames;
    while (frames > 0) {
      // Split to fit the scratch buffer, so 2500 frames run as 1024, 1024 and 452.
      int n = std::min(frames, kScratchFrames);
      mixer_.MixBlock(scratch_.data(), n);
      frames -= n;
    }
    // Read again so that voices which ended in this mixing are released in the same frame.
    ProcessStatus();
  }
}

}  // namespace kx
