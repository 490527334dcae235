/*
 * Describes the audio components to the content registry, so that their fields can be read from
 * and written to JSON by name. Clips need a value kind of their own: they are stored as a sound
 * name and looked up in AudioClips in both directions.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/RegisterEngine.h"
#include "engine/content/ValueKinds.h"

namespace kx::content {

void RegisterAudioTypes(Registry& r) {
  // A clip by the name of a sound the game makes in code.
  r.ValueKind<AudioClipPtr>(
      "audio clip",
      [](const Json& j, AudioClipPtr& out, std::string& why) {
        // Null is a valid value and means no clip, which matches what the writer below gives for
        // an empty one.
        if (j.is_null()) {
          out.reset();
          return true;
        }
        if (j.is_string())
          if (AudioClipPtr c = AudioClips::ByName(j.get<std::string>())) {
            out = c;
            return true;
          }
        // Reached for an unknown name as well as for a wrong JSON type; the message lists the
        // accepted names, joined with commas.
        std::string names;
        for (std::string_view n : AudioClips::Names()) names += (names.empty() ? "" : ", ") + std::string(n);
        why = "expected a sound name (one of: " + names + "), got " + detail::JsonTypeName(j);
        return false;
      },
      [](const AudioClipPtr& clip) -> Json {
        // Finds the name by comparing clip pointers, so a clip that ByName does not return is
        // written as null.
        for (std::string_view n : AudioClips::Names())
          if (clip && AudioClips::ByName(n) == clip) return std::string(n);
        return nullptr;
      });
  r.Enum<AudioRolloffMode>("AudioRolloffMode", {{"Logarithmic", AudioRolloffMode::Logarithmic},
                                                {"Linear", AudioRolloffMode::Linear}});
  r.Component<AudioSource>("AudioSource")
      .Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("mute", &AudioSource::mute)
      .Field("ignoreListenerPause", &AudioSource::ignoreListenerPause)
      .Field("spatialBlend", &AudioSource::spatialBlend)
      .Field("minDistance", &AudioSource::minDistance)
      .Field("maxDistance", &AudioSource::maxDistance)
      .Field("rolloffMode", &AudioSource::rolloffMode)
      .Operation("Play", &AudioSource::Play);
  r.Component<AudioListener>("AudioListener");
}

}  // namespace kx::content
