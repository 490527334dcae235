/*
 * Ties the type names used in level content to the C++ classes, with the fields content can fill
 * and the operations it can call. RegisterMenuTypes is the way in: it registers the canvas
 * elements first, then the in-game types, then the shooter's menu chain. The screens name the
 * canvas element as their base through the second string. The strings are what content refers to,
 * so a C++ member can be renamed freely, but a changed string has to be changed in the content
 * too.
 */
#include "game/ui/menu/Registration.h"

#include "engine/content/ValueKinds.h"
#include "game/core/ui/Registration.h"
#include "game/ui/menu/GameManager.h"
#include "game/ui/menu/InGameScreens.h"
#include "game/ui/menu/MenuSoundManager.h"
#include "game/ui/menu/PointerHover.h"
#include "game/ui/menu/ShooterMenuScreens.h"

namespace Korvex {

namespace {

// The shooter's menu chain and its click sound.
void RegisterShooterMenuTypes(kx::content::Registry& r) {
  namespace M = UI::Menu;
  // The event itself is the field, so content decides what a hover calls. No operation is needed,
  // because the pointer handler invokes the event.
  r.Component<UI::PointerHover>("Korvex.UI.PointerHover")
      .Field("onPointerEnter", &UI::PointerHover::onPointerEnter);
  // The click handler is an operation as well as an event handler, so content can play the click
  // without raising the event.
  r.Component<MenuSoundManager>("Korvex.MenuSoundManager")
      .Field("clickSource", &MenuSoundManager::clickSource)
      .Operation("OnMenuClickSound", &MenuSoundManager::OnMenuClickSound);
  // The button fields serve the show animation. What a press does comes from the operations that
  // content binds to it.
  r.Component<M::Menu>("Korvex.UI.Menu.Menu", "Nimbra.UI.CanvasElement")
      .Field("playButton", &M::Menu::playButton)
      .Field("settingsButton", &M::Menu::settingsButton)
      .Field("exitButton", &M::Menu::exitButton)
      .Operation("OnPlay", &M::Menu::OnPlay)
      .Operation("OnSettings", &M::Menu::OnSettings)
      .Operation("OnExit", &M::Menu::OnExit);
  // The change operations take no value: each reads its control through the handle registered
  // here. The field must therefore point at the same control that calls the operation.
  r.Component<M::Settings>("Korvex.UI.Menu.Settings", "Nimbra.UI.CanvasElement")
      .Field("autoShootToggle", &M::Settings::autoShootToggle)
      .Field("touchpadSensitivitySlider", &M::Settings::touchpadSensitivitySlider)
      .Field("touchpadAimingSensitivitySlider", &M::Settings::touchpadAimingSensitivitySlider)
      .Operation("OnAutoshootValueChanged", &M::Settings::OnAutoshootValueChanged)
      .Operation("OnTouchpadSensitivityChanged", &M::Settings::OnTouchpadSensitivityChanged)
      .Operation("OnTouchpadAimingSensitivityChanged", &M::Settings::OnTouchpadAimingSensitivityChanged)
      .Operation("OnBack", &M::Settings::OnBack);
  // Content can set weaponIndex as the starting choice. It is wrapped when the screen shows, so
  // with three weapons 4 selects entry 1 and -1 selects entry 2.
  r.Component<M::WeaponChoose>("Korvex.UI.Menu.WeaponChoose", "Nimbra.UI.CanvasElement")
      .Field("infoText", &M::WeaponChoose::infoText)
      .Field("weapons", &M::WeaponChoose::weapons)
      .Field("weaponIndex", &M::WeaponChoose::weaponIndex)
      .Operation("OnNext", &M::WeaponChoose::OnNext)
      .Operation("OnPrevious", &M::WeaponChoose::OnPrevious)
      .Operation("OnPlay", &M::WeaponChoose::OnPlay)
      .Operation("OnBack", &M::WeaponChoose::OnBack);
  // A plain record, not a component: it is the entry type of the locations list registered below.
  r.Record<M::LocationChoose::LocationInfo>("LocationInfo")
      .Field("image", &M::LocationChoose::LocationInfo::image)
      .Field("sceneIndex", &M::LocationChoose::LocationInfo::sceneIndex)
      .Field("info", &M::LocationChoose::LocationInfo::info);
  r.Component<M::LocationChoose>("Korvex.UI.Menu.LocationChoose", "Nimbra.UI.CanvasElement")
      .Field("locationInfoText", &M::LocationChoose::locationInfoText)
      .Field("locationImage", &M::LocationChoose::locationImage)
      .Field("locations", &M::LocationChoose::locations)
      .Field("locationIndex", &M::LocationChoose::locationIndex)
      .Operation("OnNext", &M::LocationChoose::OnNext)
      .Operation("OnPrevious", &M::LocationChoose::OnPrevious)
      .Operation("OnPlay", &M::LocationChoose::OnPlay)
      .Operation("OnBack", &M::LocationChoose::OnBack);
  // Shares its short class name with the in-game loading screen, so only the full name tells them
  // apart. It has no operations because an event starts it, not a button.
  r.Component<M::Downloading>("Korvex.UI.Menu.Downloading", "Nimbra.UI.CanvasElement")
      .Field("progressBar", &M::Downloading::progressBar)
      .Field("progressText", &M::Downloading::progressText);
}

}  // namespace

void RegisterMenuTypes(kx::content::Registry& r) {
  Nimbra::UI::RegisterCanvasTypes(r);

  // Nothing is exposed to buttons here; they call the operations of the screens, which raise the
  // requests this class listens for.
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
  // Awake reads frameRate once, so a value from content counts only if it is in place by then.
  r.Component<DesiredFrameRate>("Korvex.DesiredFrameRate").Field("frameRate", &DesiredFrameRate::frameRate);
  RegisterShooterMenuTypes(r);
}

}  // namespace Korvex
