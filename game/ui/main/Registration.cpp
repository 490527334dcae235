/*
 * Ties the main menu's components, records and enums to the names by which content refers to them,
 * so that data can fill their fields and call their methods. RegisterMainMenuTypes does this in a
 * single pass over the registry it is given, starting with a reader and a writer for 8-bit
 * colours. The strings are separate from the C++ names: a member can be renamed in code as long as
 * its string stays, while a changed string cuts off content that still uses the old one. A new
 * field or button method needs a line here before content can reach it.
 */
#include "game/ui/main/Registration.h"

#include <cstdint>
#include <string>

#include "engine/content/ValueKinds.h"
#include "game/ui/main/FlexibleUI.h"
#include "game/ui/main/KeyBindingsMenu.h"
#include "game/ui/main/MainMenuNew.h"
#include "game/ui/main/MenuScript.h"
#include "game/ui/main/MenuStart.h"
#include "game/ui/main/MoreGames.h"
#include "game/ui/main/OptionsMenuNew.h"
#include "game/ui/main/SettingsNotice.h"
#include "game/ui/main/VolumeCheck.h"

namespace {

using kx::content::Json;
using namespace Quillon::Vellum;

// 8-bit colours: "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] of 0..255.
bool ReadColor32(const Json& j, kx::Color32& out, std::string& why) {
  // Value of one hex digit in either case, or -1 for anything else: 'f' gives 'f' - 'a' + 10 = 15.
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    // Seven characters are '#' and three byte pairs, nine add a pair for alpha. Any other string
    // drops through to the error at the end.
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      // Alpha starts at 255, so the short form without alpha comes out opaque.
      uint8_t v[4] = {0, 0, 0, 255};
      bool ok = true;
      // i counts digits after the '#', two per channel, and i / 2 is the channel. For seven
      // characters i is 0, 2 and 4; at 6 the test 7 < 7 ends the loop before it reads past the
      // last digit.
      for (size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
        // ok never turns true again, so one bad digit rejects the whole colour.
        ok = ok && hi >= 0 && lo >= 0;
        // "#ff8000" gives 15 * 16 + 15 = 255, then 8 * 16 + 0 = 128, then 0, and with the default
        // alpha the result is 255, 128, 0, 255.
        if (ok) v[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
      }
      if (ok) {
        // The result is written only once every channel has been read, so a rejected value leaves
        // out untouched.
        out = {v[0], v[1], v[2], v[3]};
        return true;
      }
    }
  } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // As with the hex form, an array of three keeps alpha at 255.
    uint8_t v[4] = {0, 0, 0, 255};
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
      // The order of the tests matters: get<int> is reached only for elements known to be
      // integers. A 0.5, a -1 or a 256 rejects the whole array rather than being rounded or
      // wrapped.
      ok = ok && j[i].is_number_integer() && j[i].get<int>() >= 0 && j[i].get<int>() <= 255;
      // The range test above guarantees that the value fits in eight bits.
      if (ok) v[i] = static_cast<uint8_t>(j[i].get<int>());
    }
    if (ok) {
      out = {v[0], v[1], v[2], v[3]};
      return true;
    }
  }
  // Shared by all rejected input, whether the type, the length, a digit or the range was wrong;
  // the value itself is put in the message so that it can be found in the content.
  why = "an 8-bit colour is \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a] of 0..255, got " + j.dump();
  return false;
}

}  // namespace

void RegisterMainMenuTypes(kx::content::Registry& r) {
  // Colours are written as an array of four, a form ReadColor32 accepts, so they read back
  // unchanged. The hex spelling is not kept: "#ff8000" is written as [255, 128, 0, 255].
  r.ValueKind<kx::Color32>("8-bit colour", ReadColor32, [](const kx::Color32& c) {
    return Json::array({c.r, c.g, c.b, c.a});
  });

  // The scene name is an argument of the operation, so the caller decides where the button leads.
  r.Component<menuStart>("menuStart")
      .Operation("changemenuscene", &menuStart::changemenuscene)
      .Operation("QuitGame", &menuStart::QuitGame);
  // The options menu calls the same UpdateVolume directly when the music slider moves; here it
  // also becomes callable by name.
  r.Component<CheckMusicVolume>("Quillon.Vellum.CheckMusicVolume")
      .Operation("UpdateVolume", &CheckMusicVolume::UpdateVolume);
  r.Component<Korvex::UI::SoundHint>("Korvex.UI.SoundHint").Field("hint", &Korvex::UI::SoundHint::hint);
  r.Component<Korvex::UI::SettingsNotice>("Korvex.UI.SettingsNotice")
      .Field("notice", &Korvex::UI::SettingsNotice::notice);
  // The effects counterpart, which the options menu calls when the effects slider moves.
  r.Component<CheckSFXVolume>("Quillon.Vellum.CheckSFXVolume")
      .Operation("UpdateVolume", &CheckSFXVolume::UpdateVolume);

  // The three theme parts need a record each because their field names carry the number: graphic1
  // and text1 here, graphic2 and text2 in the next.
  r.Record<FlexibleUIData::Custom1>("FlexibleUIData.Custom1")
      .Field("graphic1", &FlexibleUIData::Custom1::graphic1)
      .Field("text1", &FlexibleUIData::Custom1::text1);
  r.Record<FlexibleUIData::Custom2>("FlexibleUIData.Custom2")
      .Field("graphic2", &FlexibleUIData::Custom2::graphic2)
      .Field("text2", &FlexibleUIData::Custom2::text2);
  r.Record<FlexibleUIData::Custom3>("FlexibleUIData.Custom3")
      .Field("graphic3", &FlexibleUIData::Custom3::graphic3)
      .Field("text3", &FlexibleUIData::Custom3::text3);
  // A record and not a component: the main menu refers to it through a shared pointer instead of
  // finding it on an object.
  r.Record<FlexibleUIData>("Quillon.Vellum.FlexibleUIData")
      .Field("custom1", &FlexibleUIData::custom1)
      .Field("custom2", &FlexibleUIData::custom2)
      .Field("custom3", &FlexibleUIData::custom3)
      .Field("currentColor", &FlexibleUIData::currentColor)
      .Field("textColor", &FlexibleUIData::textColor);
  r.Component<FlexibleUI>("Quillon.Vellum.FlexibleUI").Field("themeController", &FlexibleUI::themeController);
  // The second string names the parent type, which is where themeController is registered, so that
  // field is not repeated here.
  r.Component<FlexibleUIElement>("Quillon.Vellum.FlexibleUIElement", "Quillon.Vellum.FlexibleUI")
      .Field("outline", &FlexibleUIElement::outline)
      .Field("hasImage", &FlexibleUIElement::hasImage)
      .Field("isText", &FlexibleUIElement::isText);

  using MM = MainMenuNew;
  // Content picks a theme by these words, while the SetTheme operation below takes a number from 0
  // to 2.
  r.Enum<MM::Theme>(
      "MainMenuNew.Theme",
      {{"custom1", MM::Theme::custom1}, {"custom2", MM::Theme::custom2}, {"custom3", MM::Theme::custom3}});
  // CameraObject is left out because the menu takes it from its own object at start, so content
  // has nothing to set. SetThemeColors is no operation either; Update calls it every frame.
  r.Component<MM>("Quillon.Vellum.MainMenuNew")
      .Field("sceneName", &MM::sceneName)
      .Field("theme", &MM::theme)
      .Field("themeController", &MM::themeController)
      .Field("mainCanvas", &MM::mainCanvas)
      .Field("PanelControls", &MM::PanelControls)
      .Field("PanelVideo", &MM::PanelVideo)
      .Field("PanelGame", &MM::PanelGame)
      .Field("PanelKeyBindings", &MM::PanelKeyBindings)
      .Field("PanelMovement", &MM::PanelMovement)
      .Field("PanelCombat", &MM::PanelCombat)
      .Field("PanelGeneral", &MM::PanelGeneral)
      .Field("lineGame", &MM::lineGame)
      .Field("lineVideo", &MM::lineVideo)
      .Field("lineControls", &MM::lineControls)
      .Field("lineKeyBindings", &MM::lineKeyBindings)
      .Field("lineMovement", &MM::lineMovement)
      .Field("lineCombat", &MM::lineCombat)
      .Field("lineGeneral", &MM::lineGeneral)
      .Field("hoverSound", &MM::hoverSound)
      .Field("sliderSound", &MM::sliderSound)
      .Field("swooshSound", &MM::swooshSound)
      .Field("mainMenu", &MM::mainMenu)
      .Field("firstMenu", &MM::firstMenu)
      .Field("playMenu", &MM::playMenu)
      .Field("exitMenu", &MM::exitMenu)
      .Field("extrasMenu", &MM::extrasMenu)
      .Field("loadingMenu", &MM::loadingMenu)
      .Field("loadBar", &MM::loadBar)
      .Field("finishedLoadingText", &MM::finishedLoadingText)
      .Operation("PlayCampaign", &MM::PlayCampaign)
      .Operation("PlayCampaignMobile", &MM::PlayCampaignMobile)
      .Operation("ReturnMenu", &MM::ReturnMenu)
      .Operation("DisablePlayCampaign", &MM::DisablePlayCampaign)
      .Operation("AreYouSure", &MM::AreYouSure)
      .Operation("AreYouSureMobile", &MM::AreYouSureMobile)
      .Operation("ExtrasMenu", &MM::ExtrasMenu)
      .Operation("Yes", &MM::Yes)
      .Operation("Position1", &MM::Position1)
      .Operation("Position2", &MM::Position2)
      .Operation("GamePanel", &MM::GamePanel)
      .Operation("VideoPanel", &MM::VideoPanel)
      .Operation("ControlsPanel", &MM::ControlsPanel)
      .Operation("KeyBindingsPanel", &MM::KeyBindingsPanel)
      .Operation("MovementPanel", &MM::MovementPanel)
      .Operation("CombatPanel", &MM::CombatPanel)
      .Operation("GeneralPanel", &MM::GeneralPanel)
      .Operation("PlayHover", &MM::PlayHover)
      .Operation("PlaySFXHover", &MM::PlaySFXHover)
      .Operation("PlaySwoosh", &MM::PlaySwoosh)
      .Operation("NewGame", &MM::NewGame)
      .Operation("OPW", &MM::OPW)
      .Operation("SetTheme", &MM::SetTheme);

  // The loading coroutines are private and are reached through gastank and openworldmayhem.
  // isShowing is a field, so content can set where the toggle starts: from false, the first flip
  // shows the loading canvas.
  r.Component<MenuScript>("MenuScript")
      .Field("loadingScreen", &MenuScript::loadingScreen)
      .Field("slider", &MenuScript::slider)
      .Field("LoadingCanvas", &MenuScript::LoadingCanvas)
      .Field("Canvas", &MenuScript::Canvas)
      .Field("Logo", &MenuScript::Logo)
      .Field("isShowing", &MenuScript::isShowing)
      .Operation("playbutton", &MenuScript::playbutton)
      .Operation("quitt", &MenuScript::quitt)
      .Operation("menuu", &MenuScript::menuu)
      .Operation("droneselection", &MenuScript::droneselection)
      .Operation("gameplayselection", &MenuScript::gameplayselection)
      .Operation("collectorselection", &MenuScript::collectorselection)
      .Operation("gastank", &MenuScript::gastank)
      .Operation("openworldmayhem", &MenuScript::openworldmayhem)
      .Operation("ToonCity", &MenuScript::ToonCity)
      .Operation("deadlydesert", &MenuScript::deadlydesert)
      .Operation("WhiteCity", &MenuScript::WhiteCity)
      .Operation("instructionss", &MenuScript::instructionss)
      .Operation("credits", &MenuScript::credits);
  using OM = OptionsMenuNew;
  // The choice decides which stored shadow level the options menu restores at start and which set
  // of shadow underlines it lights.
  r.Enum<Platform>("Platform", {{"Desktop", Platform::Desktop}, {"Mobile", Platform::Mobile}});
  // The sliderValue numbers are not listed, because Start fills them from the preferences and
  // Update from the sliders. The aa lines and the two plain difficulty texts are listed although
  // no method moves them; without these entries the content that names them would have no field to
  // fill.
  r.Component<OM>("Quillon.Vellum.OptionsMenuNew")
      .Field("platform", &OM::platform)
      .Field("mobileSFXtext", &OM::mobileSFXtext)
      .Field("mobileMusictext", &OM::mobileMusictext)
      .Field("mobileShadowofftextLINE", &OM::mobileShadowofftextLINE)
      .Field("mobileShadowlowtextLINE", &OM::mobileShadowlowtextLINE)
      .Field("mobileShadowhightextLINE", &OM::mobileShadowhightextLINE)
      .Field("fullscreentext", &OM::fullscreentext)
      .Field("ambientocclusiontext", &OM::ambientocclusiontext)
      .Field("vsynctext", &OM::vsynctext)
      .Field("motionblurtext", &OM::motionblurtext)
      .Field("cameraeffectstext", &OM::cameraeffectstext)
      .Field("showhudtext", &OM::showhudtext)
      .Field("tooltipstext", &OM::tooltipstext)
      .Field("invertmousetext", &OM::invertmousetext)
      .Field("grenadebouncestext", &OM::grenadebouncestext)
      .Field("shadowofftextLINE", &OM::shadowofftextLINE)
      .Field("shadowlowtextLINE", &OM::shadowlowtextLINE)
      .Field("shadowhightextLINE", &OM::shadowhightextLINE)
      .Field("aaofftextLINE", &OM::aaofftextLINE)
      .Field("aa2xtextLINE", &OM::aa2xtextLINE)
      .Field("aa4xtextLINE", &OM::aa4xtextLINE)
      .Field("aa8xtextLINE", &OM::aa8xtextLINE)
      .Field("texturelowtextLINE", &OM::texturelowtextLINE)
      .Field("texturemedtextLINE", &OM::texturemedtextLINE)
      .Field("texturehightextLINE", &OM::texturehightextLINE)
      .Field("difficultynormaltext", &OM::difficultynormaltext)
      .Field("difficultyhardcoretext", &OM::difficultyhardcoretext)
      .Field("difficultynormaltextLINE", &OM::difficultynormaltextLINE)
      .Field("difficultyhardcoretextLINE", &OM::difficultyhardcoretextLINE)
      .Field("musicSlider", &OM::musicSlider)
      .Field("sensitivityXSlider", &OM::sensitivityXSlider)
      .Field("sensitivityYSlider", &OM::sensitivityYSlider)
      .Field("mouseSmoothSlider", &OM::mouseSmoothSlider)
      .Field("sfxSlider", &OM::sfxSlider)
      .Operation("FullScreen", &OM::FullScreen)
      .Operation("MusicSlider", &OM::MusicSlider)
      .Operation("SFXSlider", &OM::SFXSlider)
      .Operation("SensitivityXSlider", &OM::SensitivityXSlider)
      .Operation("SensitivityYSlider", &OM::SensitivityYSlider)
      .Operation("SensitivitySmoothing", &OM::SensitivitySmoothing)
      .Operation("ShowHUD", &OM::ShowHUD)
      .Operation("MobileSFXMute", &OM::MobileSFXMute)
      .Operation("MobileMusicMute", &OM::MobileMusicMute)
      .Operation("ToolTips", &OM::ToolTips)
      .Operation("NormalDifficulty", &OM::NormalDifficulty)
      .Operation("HardcoreDifficulty", &OM::HardcoreDifficulty)
      .Operation("ShadowsOff", &OM::ShadowsOff)
      .Operation("ShadowsLow", &OM::ShadowsLow)
      .Operation("ShadowsHigh", &OM::ShadowsHigh)
      .Operation("MobileShadowsOff", &OM::MobileShadowsOff)
      .Operation("MobileShadowsLow", &OM::MobileShadowsLow)
      .Operation("MobileShadowsHigh", &OM::MobileShadowsHigh)
      .Operation("vsync", &OM::vsync)
      .Operation("InvertMouse", &OM::InvertMouse)
      .Operation("GrenadeBounces", &OM::GrenadeBounces)
      .Operation("MotionBlur", &OM::MotionBlur)
      .Operation("AmbientOcclusion", &OM::AmbientOcclusion)
      .Operation("CameraEffects", &OM::CameraEffects)
      .Operation("TexturesLow", &OM::TexturesLow)
      .Operation("TexturesMed", &OM::TexturesMed)
      .Operation("TexturesHigh", &OM::TexturesHigh);

  namespace UI = Korvex::UI;
  // Each row is a component of its own, so its action and its two texts are set on the row and not
  // on the menu.
  r.Component<UI::KeyBindingRow>("Korvex.UI.KeyBindingRow")
      .Field("action", &UI::KeyBindingRow::action)
      .Field("labelText", &UI::KeyBindingRow::labelText)
      .Field("keyText", &UI::KeyBindingRow::keyText);
  // Both colours are fields, so the look of keys and conflicts can be changed in content without
  // touching code.
  r.Component<UI::KeyBindingsMenu>("Korvex.UI.KeyBindingsMenu")
      .Field("rows", &UI::KeyBindingsMenu::rows)
      .Field("noteText", &UI::KeyBindingsMenu::noteText)
      .Field("keyColor", &UI::KeyBindingsMenu::keyColor)
      .Field("conflictColor", &UI::KeyBindingsMenu::conflictColor)
      .Operation("StartRebind", &UI::KeyBindingsMenu::StartRebind)
      .Operation("ResetToDefaults", &UI::KeyBindingsMenu::ResetToDefaults);
  r.Component<UI::ControlsText>("Korvex.UI.ControlsText")
      .Field("keyboardText", &UI::ControlsText::keyboardText);
  // The page addresses are constants in the class and are not registered, so content can open the
  // pages but not redirect them.
  r.Component<MoreGames>("MoreGames")
      .Operation("OpenURL", &MoreGames::OpenURL)
      .Operation("Rate", &MoreGames::Rate);
  // This string stands for the menus' quit button, not for the start-up service that shares the
  // name.
  r.Component<ApplicationManager>("ApplicationManager").Operation("Quit", &ApplicationManager::Quit);
}
