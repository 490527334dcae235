#pragma once
// Lives across scenes and turns application focus, pause and scene loads into catalogue events.
#include <string_view>

#include "engine/scene/Component.h"

namespace Nimbra::Core {

class ApplicationManager : public kx::Component {
 public:
  static constexpr std::string_view kObjectName = "ApplicationManager";

  std::string_view TypeName() const override { return "ApplicationManager"; }

  // When set, losing focus or being paused also stops time (scale 0) and coming back restarts it.
  bool isNeedToChangeTimeScale = false;

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationPause(bool paused) override;

  // Called after every scene load, whatever the mode.
  void OnSceneLoaded();

 private:
  int sceneLoadedId_ = 0;
};

}  // namespace Nimbra::Core
