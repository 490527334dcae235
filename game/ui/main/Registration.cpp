#include "game/ui/main/Registration.h"

#include "engine/content/ValueKinds.h"
#include "game/ui/main/MenuStart.h"

void RegisterMainMenuTypes(kx::content::Registry& r) {
  r.Component<menuStart>("menuStart")
      .Operation("changemenuscene", &menuStart::changemenuscene)
      .Operation("QuitGame", &menuStart::QuitGame);
}
