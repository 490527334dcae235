/*
 * Copies the stored volumes onto the sound source beside the component and drives a hint text from
 * the same two keys. A source takes its volume at Start and again when UpdateVolume is called,
 * while the hint reads the preferences on each frame and so follows a change by itself.
 */
#include "game/ui/main/VolumeCheck.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/GameObject.h"

namespace Quillon::Vellum {

namespace {

void Apply(kx::Component& c, std::string_view key, std::string_view owner) {
  kx::AudioSource* source = c.GetComponent<kx::AudioSource>();
  if (!source) {
    kx::Log::Error(std::string(owner) + ": '" + c.gameObject()->Name() + "' has no sound source.");
    return;
  }
  // A hand-edited settings file must not make a source louder than full volume.
  float v = kx::Prefs::GetFloat(key, 0.0f);
  // 1.7 becomes 1, -0.2 becomes 0 and 0.4 stays. A NaN fails both comparisons and ends as 0.
  source->volume = v > 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f);
}

}  // namespace

void CheckMusicVolume::UpdateVolume() { Apply(*this, MusicVolumeKey, "CheckMusicVolume"); }

void CheckSFXVolume::Start() {
  UpdateVolume();
  kx::Log::Info(std::to_string(kx::Prefs::GetFloat(SFXVolumeKey, 0.0f)));
}

void CheckSFXVolume::UpdateVolume() { Apply(*this, SFXVolumeKey, "CheckSFXVolume"); }

}  // namespace Quillon::Vellum

namespace Korvex::UI {

void SoundHint::Update() {
  kx::Text* t = hint.Get();
  if (!t) return;
  bool silent = kx::Prefs::GetFloat(Quillon::Vellum::MusicVolumeKey, 0.0f) <= 0.0f &&
                kx::Prefs::GetFloat(Quillon::Vellum::SFXVolumeKey, 0.0f) <= 0.0f;
  t->text = silent ? "Sound is off. Settings > Game: raise the music and effects volumes." : "";
}

}  // namespace Korvex::UI
