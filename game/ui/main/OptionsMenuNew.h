#pragma once
// The settings tabs of the main menu: every choice is stored at once and shown as "on"/"off" or by
// the underline of the chosen option; the graphics choices go to the renderer and the window at
// once. When the menu starts the stored choices come back in a fixed order.
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Quillon::Vellum {

enum class Platform { Desktop = 0, Mobile = 1 };

class OptionsMenuNew : public kx::Component {
 public:
  std::string_view TypeName() const override { return "OptionsMenuNew"; }

  Platform platform = Platform::Desktop;
  using Ref = kx::Handle<kx::GameObject>;
  Ref mobileSFXtext, mobileMusictext;
  Ref mobileShadowofftextLINE, mobileShadowlowtextLINE, mobileShadowhightextLINE;
  Ref fullscreentext, ambientocclusiontext, vsynctext, motionblurtext, cameraeffectstext, showhudtext,
      tooltipstext, invertmousetext;
  Ref grenadebouncestext;  // the grenade arc's preview follows its bounces, or stops at the first hit
  Ref shadowofftextLINE, shadowlowtextLINE, shadowhightextLINE;
  Ref aaofftextLINE, aa2xtextLINE, aa4xtextLINE, aa8xtextLINE;  // in the content, driven by nothing
  Ref texturelowtextLINE, texturemedtextLINE, texturehightextLINE;
  Ref difficultynormaltext, difficultyhardcoretext;  // in the content, driven by nothing
  Ref difficultynormaltextLINE, difficultyhardcoretextLINE;
  Ref musicSlider, sensitivityXSlider, sensitivityYSlider, mouseSmoothSlider;
  Ref sfxSlider;  // the effects volume, stored as "SFXVolume"

  float sliderValue = 0.0f;
  float sliderValueXSensitivity = 0.0f;
  float sliderValueYSensitivity = 0.0f;
  float sliderValueSmoothing = 0.0f;
  float sliderValueSFX = 0.0f;

  void Start() override;
  void Update() override;

  void FullScreen();
  void MusicSlider();
  void SFXSlider();
  void SensitivityXSlider();
  void SensitivityYSlider();
  void SensitivitySmoothing();
  void ShowHUD();
  void MobileSFXMute();
  void MobileMusicMute();
  void ToolTips();
  void NormalDifficulty();
  void HardcoreDifficulty();
  void ShadowsOff();
  void ShadowsLow();
  void ShadowsHigh();
  void MobileShadowsOff();
  void MobileShadowsLow();
  void MobileShadowsHigh();
  void vsync();
  void InvertMouse();
  void GrenadeBounces();
  void MotionBlur();
  void AmbientOcclusion();
  void CameraEffects();
  void TexturesLow();
  void TexturesMed();
  void TexturesHigh();

 private:
  // Flips a stored 0/1 switch and its label; `unset` is what a key never stored reads as. Any other
  // stored value is left alone.
  void Toggle(std::string_view key, const Ref& label, int unset = 0);
  void ApplyShadows(int level, bool mobile);
  void ApplyTextures(int level);
};

}  // namespace Quillon::Vellum
