#pragma once
// A line on the main menu that tells the player their settings file could not be read, so the
// game started from the default settings, and where the old file was kept.
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/ui/Graphics.h"

namespace Korvex::UI {

class SettingsNotice : public kx::Component {
 public:
  std::string_view TypeName() const override { return "SettingsNotice"; }

  // The label; its object is hidden while there is nothing to say.
  kx::Handle<kx::Text> notice;

  void Start() override;
};

}  // namespace Korvex::UI
