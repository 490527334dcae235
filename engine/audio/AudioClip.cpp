/*
 * Reads a WAV through SDL, converts it in a scratch buffer and wraps the result in a clip named
 * after the file.
 */
#include "engine/audio/AudioClip.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

namespace kx {

AudioClipPtr AudioClip::LoadWav(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> AudioClipPtr {
    if (error) *error = "audio clip '" + path + "': " + why;
    return nullptr;
  };
  SDL_AudioSpec format;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV(path.c_str(), &format, &buf, &len)) return fail(SDL_GetError());
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_F32SYS, 1, AudioSampleRate) < 0) {
    SDL_FreeWAV(buf);
    return fail(std::string("cannot convert: ") + SDL_GetError());
  }
  // SDL converts in place and may need len_mult times the input size on the way, so the buffer is
  // sized for that.
  std::vector<Uint8> work(static_cast<size_t>(len) * static_cast<size_t>(cvt.len_mult));
  std::memcpy(work.data(), buf, len);
  SDL_FreeWAV(buf);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(len);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return fail(std::string("cannot convert: ") + SDL_GetError());
  // len_cvt is only filled in by a conversion; without one the loaded length stands.
  size_t bytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : len;
  std::vector<float> samples(bytes / sizeof(float));
  std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
  if (samples.empty()) return fail("the file holds no samples");
  std::string name = path;
  // The folder goes first, so a dot in a folder name can't cut the name: "a.b/door.wav" gives
  // "door".
  if (size_t slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
  if (size_t dot = name.rfind('.'); dot != std::string::npos) name = name.substr(0, dot);
  return Create(name, std::move(samples));
}

}  // namespace kx
