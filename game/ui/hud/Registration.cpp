#include "game/ui/hud/Registration.h"

#include "engine/content/ValueKinds.h"
#include "engine/ui/Graphics.h"
#include "game/ui/hud/HitPointsText.h"
#include "game/ui/hud/Radar.h"

namespace Korvex {

void RegisterHUDTypes(kx::content::Registry& r) {
  using UI::Radar;
  using UI::RadarableObject;
  r.Component<Radar>("Korvex.UI.Radar", "Nimbra.UI.CanvasElement")
      .Field("radarImg", &Radar::radarImg)
      .Field("radarRadius", &Radar::radarRadius);
  r.Component<RadarableObject>("Korvex.UI.RadarableObject", "Nimbra.Core.Base")
      .Field("RadarableImagePrefab", &RadarableObject::RadarableImagePrefab);
  r.Component<UI::HitPointsText>("Korvex.UI.HitPointsText", "Nimbra.Core.Base")
      .Field("text", &UI::HitPointsText::text)
      .Field("prefix", &UI::HitPointsText::prefix);
}

}  // namespace Korvex
