#pragma once
// The icon of each gun, by the tag of the gun's scene object; shared with the content.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Graphics.h"

namespace Korvex {

struct WeaponIcons {
  struct WeaponIconInfo {
    kx::SpritePtr weaponIcon;
    std::string gameObjectTag;
  };
  std::vector<WeaponIconInfo> weaponIconInfos;

  // The first entry with exactly this tag, or none.
  kx::SpritePtr GetIconByGameObjectTag(std::string_view tag) const;
  // Replaces the icon of the entry with this tag, or adds one.
  void SetIcon(std::string_view tag, kx::SpritePtr icon);
};

}  // namespace Korvex
