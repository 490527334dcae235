#pragma once
// Put on a sound source: it plays at the stored music or effects volume. Both read 0 when nothing
// is stored, so a fresh install is silent until the options screen raises them.
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/ui/Graphics.h"

namespace Quillon::Vellum {

inline constexpr std::string_view MusicVolumeKey = "MusicVolume";
inline constexpr std::string_view SFXVolumeKey = "SFXVolume";

class CheckMusicVolume : public kx::Component {
 public:
  std::string_view TypeName() const override { return "CheckMusicVolume"; }
  void Start() override { UpdateVolume(); }
  void UpdateVolume();
};

class CheckSFXVolume : public kx::Component {
 public:
  std::string_view TypeName() const override { return "CheckSFXVolume"; }
  // Also writes the value read to the log.
  void Start() override;
  void UpdateVolume();
};

}  // namespace Quillon::Vellum

namespace Korvex::UI {

// A line on the main menu that tells a player with both volumes at 0 where to turn the sound up.
class SoundHint : public kx::Component {
 public:
  std::string_view TypeName() const override { return "SoundHint"; }
  kx::Handle<kx::Text> hint;
  void Update() override;
};

}  // namespace Korvex::UI
