#pragma once
// Plays the click sound every menu action asks for.
#include <string_view>

#include "engine/audio/AudioSource.h"
#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace Korvex {

class MenuSoundManager : public kx::Component {
 public:
  std::string_view TypeName() const override { return "MenuSoundManager"; }

  kx::Handle<kx::AudioSource> clickSource;

  void Awake() override;
  void OnDestroy() override;

  void OnMenuClickSound();

 private:
  bool subscribed_ = false;
};

}  // namespace Korvex
