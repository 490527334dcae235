/*
 * Turns calls on a source into voices of the world's AudioSystem and keeps the references, slot
 * plus gen, that name them. One reference is for the main clip and a small array holds the
 * one-shots. The system writes back through them: it updates the playback time and clears the
 * playing state when a voice ends. Without a system the calls still update the source's own state,
 * but no voice is started.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace kx {

AudioSystem* AudioSource::System() const { return AudioSystem::Of(world()); }

void AudioSource::Play() {
  // An explicit Play cancels the pending automatic start, which would otherwise restart the clip
  // in the next Update.
  awakePending_ = false;
  AudioSystem* sys = System();
  if (sys) {
    sys->Register(this);
    sys->StopVoice(main_);
  }
  paused_ = false;
  time_ = 0.0f;
  if (!clip) {
    playing_ = false;
    Log::Warning("AudioSource on '" + (gameObject() ? gameObject()->Name() : std::string("?")) +
                 "': Play with no clip");
    return;
  }
  playing_ = true;
  if (sys) main_ = sys->StartVoice(this, clip, 1.0f, false, 0.0);
}

void AudioSource::Stop() {
  awakePending_ = false;
  if (AudioSystem* sys = System()) {
    sys->StopVoice(main_);
    for (VoiceRef& o : oneShots_) sys->StopVoice(o);
  }
  main_ = {};
  oneShots_ = {};
  playing_ = false;
  paused_ = false;
  time_ = 0.0f;
}

// Has an effect only while the main clip is playing, but the flag then holds the one-shots too,
// since ParamsFor reads it for each voice of the source.
void AudioSource::Pause() {
  if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(AudioClipPtr oneShot, float volumeScale) {
  if (!oneShot) {
    Log::Warning("AudioSource on '" + (gameObject() ? gameObject()->Name() : std::string("?")) +
                 "': PlayOneShot with no clip");
    return;
  }
  AudioSystem* sys = System();
  if (!sys) return;
  sys->Register(this);
  VoiceRef* free = nullptr;
  for (VoiceRef& o : oneShots_)
    if (o.slot < 0) {
      free = &o;
      break;
    }
  if (!free) {
    // Every one-shot voice is busy: the oldest gives way.
    sys->StopVoice(oneShots_[0]);
    for (size_t i = 1; i < oneShots_.size(); ++i) oneShots_[i - 1] = oneShots_[i];
    free = &oneShots_.back();
    *free = {};
  }
  *free = sys->StartVoice(this, oneShot, Mathf::Clamp(volumeScale, 0.0f, 10.0f), true, 0.0);
}

void AudioSource::SetTime(float seconds) {
  if (!clip) return;
  time_ = Mathf::Clamp(seconds, 0.0f, clip->Length());
  AudioSystem* sys = System();
  if (sys && main_.slot >= 0) {
    sys->StopVoice(main_);
    // A voice cannot be moved, so a new one starts at the sample offset: 1.5 seconds of a 44100 Hz
    // clip is sample 66150.
    main_ = sys->StartVoice(this, clip, 1.0f, false, static_cast<double>(time_) * clip->Frequency());
  }
}

void AudioSource::OnValidate() {
  volume = Mathf::Clamp01(volume);
  pitch = Mathf::Clamp(pitch, 0.0f, 3.0f);
  spatialBlend = Mathf::Clamp01(spatialBlend);
  // The lower bound is corrected first because the next line depends on it: -2 and -5 become 0 and
  // 0.
  if (minDistance < 0.0f) minDistance = 0.0f;
  if (maxDistance < minDistance) maxDistance = minDistance;
}

void AudioSource::OnEnable() {
  if (AudioSystem* sys = System()) sys->Register(this);
  // Only marks the source; AudioSystem::Update does the start, and checks the clip and playOnAwake
  // again at that point.
  awakePending_ = playOnAwake;
}

void AudioSource::OnDisable() {
  Stop();
  if (AudioSystem* sys = System()) sys->Unregister(this);
}

void AudioSource::OnDestroy() {
  if (AudioSystem* sys = System()) sys->Unregister(this);
}

void AudioListener::OnEnable() {
  if (AudioSystem* sys = AudioSystem::Of(world())) sys->Register(this);
}

void AudioListener::OnDisable() {
  if (AudioSystem* sys = AudioSystem::Of(world())) sys->Unregister(this);
}

float AudioListener::Volume() {
  AudioSystem* sys = AudioSystem::Of(World::Current());
  return sys ? sys->MasterVolume() : 1.0f;
}
void AudioListener::SetVolume(float volume) {
  if (AudioSystem* sys = AudioSystem::Of(World::Current())) sys->SetMasterVolume(volume);
}
bool AudioListener::Pause() {
  AudioSystem* sys = AudioSystem::Of(World::Current());
  return sys && sys->Paused();
}
void AudioListener::SetPause(bool paused) {
  if (AudioSystem* sys = AudioSystem::Of(World::Current())) sys->SetPaused(paused);
}

}  // namespace kx
