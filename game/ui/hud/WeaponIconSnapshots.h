#pragma once
// Draws each gun template once, when the level loads, into a small picture seen from the side, and
// gives it to the icon table under the gun's tag, so that the icons always match the guns. Without
// a window a plain plate named after the tag stands in.
#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/ui/Graphics.h"
#include "game/core/Base.h"
#include "game/ui/hud/WeaponIcons.h"

namespace kx {
class GameObject;
}

namespace Korvex::UI {

class WeaponIconSnapshots : public Nimbra::Core::Base {
 public:
  std::string_view TypeName() const override { return "WeaponIconSnapshots"; }

  std::shared_ptr<WeaponIcons> weaponIcons;
  std::vector<kx::Handle<kx::GameObject>> weapons;  // gun templates, each tagged as in the table
  int iconWidth = 256;                              // pixels; the height follows the view's shape

  // The picture of one gun: drawn when a window is there, else a plain plate named after the tag.
  kx::SpritePtr MakeIcon(kx::GameObject* weaponTemplate) const;

  void Awake() override;
  void OnValidate() override;
};

}  // namespace Korvex::UI
