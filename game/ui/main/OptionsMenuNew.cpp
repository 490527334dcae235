/*
 * Moves the player's options between the stored preferences, the engine settings and the labels,
 * underlines and sliders on screen. Start reads the stored choices back and shows them; after that
 * each button or slider handler changes one option and its display. Shadows and textures go
 * through ApplyShadows and ApplyTextures both at start and on a press, so the two paths cannot
 * drift apart. Full screen and vsync are read from the engine, not from the preferences. A control
 * whose handle is empty is skipped.
 */
#include "game/ui/main/OptionsMenuNew.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/World.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "game/input/SaveLoad.h"
#include "game/ui/main/MenuObjects.h"
#include "game/ui/main/VolumeCheck.h"

namespace Quillon::Vellum {

namespace {

// What one shadow level means to the renderer.
struct ShadowPreset {
  int cascades;
  float distance;
};
// Indexed by the stored shadow level, 0 off, 1 low, 2 high: level 1 gives 2 cascades out to a
// distance of 75.
constexpr ShadowPreset kShadowPresets[] = {{0, 0.0f}, {2, 75.0f}, {4, 500.0f}};
// Indexed by the stored texture level. The scale runs backwards, since a reduction of 0 keeps full
// detail: level 2 gives 0.
constexpr int kTextureReduction[] = {2, 1, 0};  // low, medium, high

// A screen label or a 3D one, whichever the object has.
void SetLabel(const kx::Handle<kx::GameObject>& h, const char* text) {
  kx::GameObject* go = h.Get();
  if (!go) return;
  if (auto* t = go->GetComponent<kx::Text>()) t->text = text;
  // Not an else: an object that carries both kinds of label gets the text on both.
  if (auto* l = go->GetComponent<kx::TextLabel3D>()) l->text = text;
}

// Null when the handle is empty or the object has no slider, so callers test the result.
kx::Slider* SliderOf(const kx::Handle<kx::GameObject>& h) {
  kx::GameObject* go = h.Get();
  return go ? go->GetComponent<kx::Slider>() : nullptr;
}

// The slider's value now; `copied` is what the last frame saw, kept in step.
float Current(const kx::Handle<kx::GameObject>& h, float& copied) {
  // Without a slider the copy stays as it was, and that older value is what the caller stores.
  if (kx::Slider* s = SliderOf(h)) copied = s->value();
  return copied;
}

// Sources already playing take a new volume at once, not only at their next start.
template <class T>
void UpdateVolumes() {
  kx::World* w = kx::World::Current();
  if (!w) return;
  for (T* c : w->FindObjectsOfType<T>(true)) c->UpdateVolume();
}

}  // namespace

void OptionsMenuNew::Start() {
  // Only a stored 1 underlines normal; a key never stored reads as 0 and underlines hardcore.
  if (kx::Prefs::GetInt("NormalDifficulty", 0) == 1) {
    SetActive(difficultynormaltextLINE, true);
    SetActive(difficultyhardcoretextLINE, false);
  } else {
    SetActive(difficultyhardcoretextLINE, true);
    SetActive(difficultynormaltextLINE, false);
  }

  // Fills the copy even when the slider is missing, and moves the slider without a change event,
  // so restoring a value does not set off the handler that stores it.
  auto restore = [](const Ref& slider, std::string_view key, float& copy) {
    copy = kx::Prefs::GetFloat(key, 0.0f);
    if (kx::Slider* s = SliderOf(slider)) s->SetValueWithoutNotify(copy);
  };
  restore(musicSlider, MusicVolumeKey, sliderValue);
  restore(sfxSlider, SFXVolumeKey, sliderValueSFX);
  restore(sensitivityXSlider, "XSensitivity", sliderValueXSensitivity);
  restore(sensitivityYSlider, "YSensitivity", sliderValueYSensitivity);
  restore(mouseSmoothSlider, "MouseSmoothing", sliderValueSmoothing);

  SetLabel(fullscreentext, kx::Screen::fullScreen() ? "on" : "off");
  SetLabel(showhudtext, kx::Prefs::GetInt("ShowHUD", 0) != 0 ? "on" : "off");
  SetLabel(tooltipstext, kx::Prefs::GetInt("ToolTips", 0) != 0 ? "on" : "off");

  // Desktop and mobile keep their shadow level under separate keys, so a choice on one does not
  // alter the other.
  int shadows =
      platform == Platform::Desktop ? kx::Prefs::GetInt("Shadows", 0) : kx::Prefs::GetInt("MobileShadows", 0);
  // ApplyShadows indexes its table unchecked, so a stored level outside 0..2 is dropped here and
  // the renderer keeps what it has.
  if (shadows >= 0 && shadows <= 2) ApplyShadows(shadows, platform == Platform::Mobile);

  // Any count other than 0 or 1 leaves the label with the text it already has.
  int sync = kx::QualitySettings::vSyncCount();
  if (sync == 0) SetLabel(vsynctext, "off");
  if (sync == 1) SetLabel(vsynctext, "on");

  auto restoreSwitch = [](std::string_view key, const Ref& label) {
    int v = kx::Prefs::GetInt(key, 0);
    if (v == 0) SetLabel(label, "off");
    if (v == 1) SetLabel(label, "on");
  };
  restoreSwitch("Inverted", invertmousetext);
  restoreSwitch("MotionBlur", motionblurtext);
  restoreSwitch("AmbientOcclusion", ambientocclusiontext);
  // Not done with restoreSwitch, which reads a key never stored as off, while this switch starts
  // on.
  SetLabel(grenadebouncestext, Korvex::SaveLoad::GrenadePathBounces() ? "on" : "off");

  // The same range check as for shadows, for the same reason: the level becomes a table index.
  int textures = kx::Prefs::GetInt("Textures", 0);
  if (textures >= 0 && textures <= 2) ApplyTextures(textures);
}

// Only refreshes the copies. Nothing is stored here; the handlers read the slider again themselves
// when it changes.
void OptionsMenuNew::Update() {
  if (kx::Slider* s = SliderOf(musicSlider)) sliderValue = s->value();
  if (kx::Slider* s = SliderOf(sfxSlider)) sliderValueSFX = s->value();
  if (kx::Slider* s = SliderOf(sensitivityXSlider)) sliderValueXSensitivity = s->value();
  if (kx::Slider* s = SliderOf(sensitivityYSlider)) sliderValueYSensitivity = s->value();
  if (kx::Slider* s = SliderOf(mouseSmoothSlider)) sliderValueSmoothing = s->value();
}

void OptionsMenuNew::FullScreen() {
  kx::Screen::SetFullScreen(!kx::Screen::fullScreen());
  // The label follows what the screen reports after the request, not the value asked for.
  SetLabel(fullscreentext, kx::Screen::fullScreen() ? "on" : "off");
}

// The sliders store the value they have now: a copy from the last frame would lose the last change.
void OptionsMenuNew::MusicSlider() {
  // Stored before the volume components are told, so an update that reads the key gets the new
  // value.
  kx::Prefs::SetFloat(MusicVolumeKey, Current(musicSlider, sliderValue));
  UpdateVolumes<CheckMusicVolume>();
}

void OptionsMenuNew::SFXSlider() {
  kx::Prefs::SetFloat(SFXVolumeKey, Current(sfxSlider, sliderValueSFX));
  UpdateVolumes<CheckSFXVolume>();
}

void OptionsMenuNew::SensitivityXSlider() {
  kx::Prefs::SetFloat("XSensitivity", Current(sensitivityXSlider, sliderValueXSensitivity));
}

void OptionsMenuNew::SensitivityYSlider() {
  kx::Prefs::SetFloat("YSensitivity", Current(sensitivityYSlider, sliderValueYSensitivity));
}

void OptionsMenuNew::SensitivitySmoothing() {
  kx::Prefs::SetFloat("MouseSmoothing", Current(mouseSmoothSlider, sliderValueSmoothing));
  kx::Log::Info(std::to_string(kx::Prefs::GetFloat("MouseSmoothing", 0.0f)));
}

// The default decides which way the first press goes. With unset 1, as for the grenade bounces, a
// key never stored reads as on, so the first press stores 0 and shows "off"; with unset 0 it
// stores 1 and shows "on".
void OptionsMenuNew::Toggle(std::string_view key, const Ref& label, int unset) {
  int v = kx::Prefs::GetInt(key, unset);
  if (v == 0) {
    kx::Prefs::SetInt(key, 1);
    SetLabel(label, "on");
  } else if (v == 1) {
    kx::Prefs::SetInt(key, 0);
    SetLabel(label, "off");
  }
}

void OptionsMenuNew::ShowHUD() { Toggle("ShowHUD", showhudtext); }
void OptionsMenuNew::MobileSFXMute() { Toggle("Mobile_MuteSfx", mobileSFXtext); }
void OptionsMenuNew::MobileMusicMute() { Toggle("Mobile_MuteMusic", mobileMusictext); }
void OptionsMenuNew::ToolTips() { Toggle("ToolTips", tooltipstext); }
void OptionsMenuNew::InvertMouse() { Toggle("Inverted", invertmousetext); }
// On until the player turns it off.
void OptionsMenuNew::GrenadeBounces() {
  Toggle(Korvex::SaveLoad::GrenadePathBouncesKey, grenadebouncestext, 1);
}
void OptionsMenuNew::MotionBlur() { Toggle("MotionBlur", motionblurtext); }
void OptionsMenuNew::AmbientOcclusion() { Toggle("AmbientOcclusion", ambientocclusiontext); }
void OptionsMenuNew::CameraEffects() { Toggle("CameraEffects", cameraeffectstext); }

void OptionsMenuNew::NormalDifficulty() {
  SetActive(difficultyhardcoretextLINE, false);
  SetActive(difficultynormaltextLINE, true);
  // The two keys are written as a pair so that one is 1 and the other 0; Start looks only at this
  // one.
  kx::Prefs::SetInt("NormalDifficulty", 1);
  kx::Prefs::SetInt("HardCoreDifficulty", 0);
}

void OptionsMenuNew::HardcoreDifficulty() {
  SetActive(difficultyhardcoretextLINE, true);
  SetActive(difficultynormaltextLINE, false);
  kx::Prefs::SetInt("NormalDifficulty", 0);
  kx::Prefs::SetInt("HardCoreDifficulty", 1);
}

// The level must be 0..2. The mobile flag only picks which three underlines move; cascades and
// distance come from the same table for both.
void OptionsMenuNew::ApplyShadows(int level, bool mobile) {
  kx::QualitySettings::SetShadowCascades(kShadowPresets[level].cascades);
  kx::QualitySettings::SetShadowDistance(kShadowPresets[level].distance);
  const Ref* all[] = {mobile ? &mobileShadowofftextLINE : &shadowofftextLINE,
                      mobile ? &mobileShadowlowtextLINE : &shadowlowtextLINE,
                      mobile ? &mobileShadowhightextLINE : &shadowhightextLINE};
  // Sets all three underlines each time, so whichever was lit before goes out. The array must stay
  // in level order: off, low, high.
  for (int i = 0; i < 3; ++i) SetActive(*all[i], i == level);
}

// Storing is kept out of ApplyShadows so that Start can apply a level without writing it back. The
// other shadow buttons follow the same pattern.
void OptionsMenuNew::ShadowsOff() {
  kx::Prefs::SetInt("Shadows", 0);
  ApplyShadows(0, false);
}
void OptionsMenuNew::ShadowsLow() {
  kx::Prefs::SetInt("Shadows", 1);
  ApplyShadows(1, false);
}
void OptionsMenuNew::ShadowsHigh() {
  kx::Prefs::SetInt("Shadows", 2);
  ApplyShadows(2, false);
}
void OptionsMenuNew::MobileShadowsOff() {
  kx::Prefs::SetInt("MobileShadows", 0);
  ApplyShadows(0, true);
}
void OptionsMenuNew::MobileShadowsLow() {
  kx::Prefs::SetInt("MobileShadows", 1);
  ApplyShadows(1, true);
}
void OptionsMenuNew::MobileShadowsHigh() {
  kx::Prefs::SetInt("MobileShadows", 2);
  ApplyShadows(2, true);
}

// Switches between 0 and 1 only; with any other count a press changes nothing. The engine's count
// is the only state, as no preference is written.
void OptionsMenuNew::vsync() {
  int sync = kx::QualitySettings::vSyncCount();
  if (sync == 0) {
    kx::QualitySettings::SetVSyncCount(1);
    SetLabel(vsynctext, "on");
  } else if (sync == 1) {
    kx::QualitySettings::SetVSyncCount(0);
    SetLabel(vsynctext, "off");
  }
}

// The level must be 0..2, because it indexes both the reduction table and the underlines; the
// buttons pass constants and Start checks the stored value.
void OptionsMenuNew::ApplyTextures(int level) {
  kx::QualitySettings::SetGlobalTextureReduction(kTextureReduction[level]);
  const Ref* all[] = {&texturelowtextLINE, &texturemedtextLINE, &texturehightextLINE};
  for (int i = 0; i < 3; ++i) SetActive(*all[i], i == level);
}

void OptionsMenuNew::TexturesLow() {
  kx::Prefs::SetInt("Textures", 0);
  ApplyTextures(0);
}
void OptionsMenuNew::TexturesMed() {
  kx::Prefs::SetInt("Textures", 1);
  ApplyTextures(1);
}
void OptionsMenuNew::TexturesHigh() {
  kx::Prefs::SetInt("Textures", 2);
  ApplyTextures(2);
}

}  // namespace Quillon::Vellum
