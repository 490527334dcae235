/*
 * Keeps the icons in a plain list searched from the front; SetIcon overwrites the first match, so
 * it adds no second entry for a tag.
 */
#include "game/ui/hud/WeaponIcons.h"

namespace Korvex {

kx::SpritePtr WeaponIcons::GetIconByGameObjectTag(std::string_view tag) const {
  for (const WeaponIconInfo& info : weaponIconInfos)
    if (info.gameObjectTag == tag) return info.weaponIcon;
  return nullptr;
}

void WeaponIcons::SetIcon(std::string_view tag, kx::SpritePtr icon) {
  for (WeaponIconInfo& info : weaponIconInfos)
    if (info.gameObjectTag == tag) {
      info.weaponIcon = std::move(icon);
      return;
    }
  weaponIconInfos.push_back({std::move(icon), std::string(tag)});
}

}  // namespace Korvex
