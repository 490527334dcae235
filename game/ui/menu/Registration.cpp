#include "game/ui/menu/Registration.h"

#include "engine/content/Registry.h"
#include "game/core/ui/Registration.h"
#include "game/ui/menu/GameManager.h"
#include "game/ui/menu/InGameScreens.h"

namespace Korvex {

void RegisterMenuTypes(kx::content::Registry& r) {
  Nimbra::UI::RegisterCanvasTypes(r);

  r.Component<GameManager>("Korvex.GameManager", "Nimbra.Core.Base");
  r.Component<UI::Pause>("Korvex.UI.Pause", "Nimbra.UI.CanvasElement")
      .Operation("OnResume", &UI::Pause::OnResume)
      .Operation("OnReplay", &UI::Pause::OnReplay)
      .Operation("OnLoadHome", &UI::Pause::OnLoadHome);
  r.Component<UI::Finish>("Korvex.UI.Finish", "Nimbra.UI.CanvasElement")
      .Operation("OnReplay", &UI::Finish::OnReplay)
      .Operation("OnLoadHome", &UI::Finish::OnLoadHome);
  r.Component<UI::Downloading>("Korvex.UI.Downloading", "Nimbra.UI.CanvasElement")
      .Field("progressWidth", &UI::Downloading::progressWidth)
      .Field("foreground", &UI::Downloading::foreground)
      .Field("progressTextHolder", &UI::Downloading::progressTextHolder)
      .Field("progressText", &UI::Downloading::progressText);
  r.Component<DesiredFrameRate>("Korvex.DesiredFrameRate").Field("frameRate", &DesiredFrameRate::frameRate);
}

}  // namespace Korvex
