/*
 * Tells the content registry about the HUD's components and records. Each entry ties a type name
 * to a C++ class, names its parent type where it has one, and maps field names to members.
 * Operations expose methods by name in the same way. The strings are the side that content sees,
 * so a C++ member can be renamed by changing its pointer alone, while a changed string no longer
 * matches content that uses the old one.
 */
#include "game/ui/hud/Registration.h"

#include "engine/content/ValueKinds.h"
#include "engine/ui/Graphics.h"
#include "game/ui/hud/EnemyHeadshot.h"
#include "game/ui/hud/PlayerBulletsCount.h"
#include "game/ui/hud/PlayerCrosshair.h"
#include "game/ui/hud/PlayerHP.h"
#include "game/ui/hud/PlayerHitMarker.h"
#include "game/ui/hud/Radar.h"
#include "game/ui/hud/StartHint.h"
#include "game/ui/hud/VehicleDetection.h"
#include "game/ui/hud/WeaponChoose.h"
#include "game/ui/hud/WeaponChooseButton.h"
#include "game/ui/hud/WeaponIconSnapshots.h"
#include "game/ui/hud/WeaponIcons.h"
#include "game/ui/hud/WorldCanvasOcclusion.h"

namespace Korvex {

void RegisterHUDTypes(kx::content::Registry& r) {
  using namespace UI;
  // The parent given for the canvas elements below; it has to agree with the C++ base class.
  constexpr const char* Element = "Nimbra.UI.CanvasElement";
  r.Component<Radar>("Korvex.UI.Radar", Element)
      .Field("radarImg", &Radar::radarImg)
      .Field("radarRadius", &Radar::radarRadius);
  // Tracked objects derive from Base, as they are not canvas elements themselves.
  r.Component<RadarableObject>("Korvex.UI.RadarableObject", "Nimbra.Core.Base")
      .Field("RadarableImagePrefab", &RadarableObject::RadarableImagePrefab);

  r.Component<PlayerHP>("Korvex.UI.PlayerHP", Element).Field("healthBar", &PlayerHP::healthBar);
  r.Component<PlayerCrosshair>("Korvex.UI.PlayerCrosshair", Element)
      .Field("peacefulCrosshair", &PlayerCrosshair::peacefulCrosshair)
      .Field("enemyCrosshair", &PlayerCrosshair::enemyCrosshair)
      .Field("showCrosshairWhileRunning", &PlayerCrosshair::showCrosshairWhileRunning);
  r.Component<PlayerBulletsCount>("Korvex.UI.PlayerBulletsCount", Element)
      .Field("bulletsCountText", &PlayerBulletsCount::bulletsCountText);
  // The zombiePosition hook is a static function pointer that code supplies, so it is not listed
  // as a field.
  r.Component<PlayerHitMarker>("Korvex.UI.PlayerHitMarker", Element)
      .Field("hitMarkerPrefab", &PlayerHitMarker::hitMarkerPrefab);
  // FadeTime and HoldTime are compile-time constants, which leaves info as the one value to set.
  r.Component<EnemyHeadshot>("Korvex.UI.EnemyHeadshot", Element).Field("info", &EnemyHeadshot::info);
  // The spelling getInVehichleUI is part of the registered name, so correcting the string would
  // also mean changing content that uses it.
  r.Component<VehicleDetection>("Korvex.UI.VehicleDetection", Element)
      .Field("getInVehichleUI", &VehicleDetection::getInVehichleUI)
      .Field("getOutVehicleUI", &VehicleDetection::getOutVehicleUI)
      .Operation("OnUseVehicleClick", &VehicleDetection::OnUseVehicleClick);

  r.Component<StartHint>("Korvex.UI.StartHint", Element)
      .Field("info", &StartHint::info)
      .Field("visibleTime", &StartHint::visibleTime)
      .Field("fadeTime", &StartHint::fadeTime);

  r.Component<WorldCanvasOcclusion>("Korvex.UI.WorldCanvasOcclusion", "Nimbra.Core.Base")
      .Field("canvas", &WorldCanvasOcclusion::canvas)
      .Field("occluderLayers", &WorldCanvasOcclusion::occluderLayers)
      .Field("checkInterval", &WorldCanvasOcclusion::checkInterval);

  // The entry record comes before WeaponIcons, which lists its weaponIconInfos, and both come
  // before the components with a weaponIcons field.
  r.Record<WeaponIcons::WeaponIconInfo>("Korvex.WeaponIcons.WeaponIconInfo")
      .Field("weaponIcon", &WeaponIcons::WeaponIconInfo::weaponIcon)
      .Field("gameObjectTag", &WeaponIcons::WeaponIconInfo::gameObjectTag);
  r.Record<WeaponIcons>("Korvex.WeaponIcons").Field("weaponIconInfos", &WeaponIcons::weaponIconInfos);
  r.Component<WeaponIconSnapshots>("Korvex.UI.WeaponIconSnapshots", "Nimbra.Core.Base")
      .Field("weaponIcons", &WeaponIconSnapshots::weaponIcons)
      .Field("weapons", &WeaponIconSnapshots::weapons)
      .Field("iconWidth", &WeaponIconSnapshots::iconWidth);
  r.Component<WeaponChooseButton>("Korvex.UI.WeaponChooseButton", "Nimbra.Core.Base")
      .Field("spriteButton", &WeaponChooseButton::spriteButton)
      .Field("spriteButtonSelected", &WeaponChooseButton::spriteButtonSelected)
      .Field("imageWeapon", &WeaponChooseButton::imageWeapon)
      .Field("textInfo", &WeaponChooseButton::textInfo);
  // Names WeaponChooseButton as its parent and lists just the two fields it adds.
  r.Component<WeaponChooseButtonMobile>("Korvex.UI.WeaponChooseButtonMobile", "Korvex.UI.WeaponChooseButton")
      .Field("requestWeaponSwap", &WeaponChooseButtonMobile::requestWeaponSwap)
      .Field("requestWeaponDrop", &WeaponChooseButtonMobile::requestWeaponDrop);
  r.Component<WeaponChoose>("Korvex.UI.WeaponChoose", Element)
      .Field("buttons", &WeaponChoose::buttons)
      .Field("weaponIcons", &WeaponChoose::weaponIcons);
  // Adds no fields of its own, but still needs an entry so that content can name the desktop
  // variant.
  r.Component<WeaponChooseDesktop>("Korvex.UI.WeaponChooseDesktop", "Korvex.UI.WeaponChoose");
  // TryShow is registered as an operation, so renaming the method must leave the string as it is.
  r.Component<WeaponChooseMobile>("Korvex.UI.WeaponChooseMobile", "Korvex.UI.WeaponChoose")
      .Operation("TryShow", &WeaponChooseMobile::TryShow);
}

}  // namespace Korvex
