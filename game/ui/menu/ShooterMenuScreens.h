#pragma once
// The shooter's own menu: the main screen, settings, the weapon and location choices and the loading
// screen. Screens never call each other: each button raises the next screen's request and hides its
// own screen, so exactly one of them is up at a time.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "game/core/ui/BaseButton.h"
#include "game/core/ui/CanvasElement.h"

namespace Korvex::UI::Menu {

class Menu : public Nimbra::UI::CanvasElement {
 public:
  std::string_view TypeName() const override { return "Menu"; }

  kx::Handle<Nimbra::UI::ButtonScale> playButton;
  kx::Handle<Nimbra::UI::ButtonScale> settingsButton;
  kx::Handle<Nimbra::UI::ButtonScale> exitButton;

  void Subscribe() override;
  void Unsubscribe() override;
  // The three buttons pop in one after another.
  void OnStartShowing() override;

  void OnPlay();
  void OnSettings();
  void OnExit();
};

class Settings : public Nimbra::UI::CanvasElement {
 public:
  std::string_view TypeName() const override { return "Settings"; }

  kx::Handle<kx::Toggle> autoShootToggle;
  kx::Handle<kx::Slider> touchpadSensitivitySlider;
  kx::Handle<kx::Slider> touchpadAimingSensitivitySlider;

  void Subscribe() override;
  void Unsubscribe() override;
  // The controls show the stored values.
  void OnStartShowing() override;

  void OnAutoshootValueChanged();
  void OnTouchpadSensitivityChanged();
  void OnTouchpadAimingSensitivityChanged();
  void OnBack();
};

class WeaponChoose : public Nimbra::UI::CanvasElement {
 public:
  std::string_view TypeName() const override { return "WeaponChoose"; }

  kx::Handle<kx::Text> infoText;
  // One preview per gun; the object's tag names the gun.
  std::vector<kx::Handle<kx::GameObject>> weapons;
  int weaponIndex = 0;

  void Subscribe() override;
  void Unsubscribe() override;
  void OnStartShowing() override;

  void OnNext();
  void OnPrevious();
  void OnPlay();
  void OnBack();

  // Shows the chosen preview alone and stores its tag as the gun the player starts with.
  void UpdateInfo();
};

class LocationChoose : public Nimbra::UI::CanvasElement {
 public:
  struct LocationInfo {
    kx::SpritePtr image;
    int sceneIndex = 0;  // build index of the level
    std::string info;
  };

  std::string_view TypeName() const override { return "LocationChoose"; }

  kx::Handle<kx::Text> locationInfoText;
  kx::Handle<kx::Image> locationImage;
  std::vector<LocationInfo> locations;
  int locationIndex = 0;

  void Subscribe() override;
  void Unsubscribe() override;
  void OnStartShowing() override;

  void OnNext();
  void OnPrevious();
  void OnPlay();
  void OnBack();

  void UpdateLocationInfo();
};

// Loads the chosen level by build index behind a one-second bar in game time; the bar does not
// follow the real loading progress.
class Downloading : public Nimbra::UI::CanvasElement {
 public:
  std::string_view TypeName() const override { return "Downloading"; }

  kx::Handle<kx::Slider> progressBar;  // 0..100 in content
  kx::Handle<kx::Text> progressText;

  void Subscribe() override;
  void Unsubscribe() override;

  void OnRequestMenuDownloading(int sceneIndex);

 private:
  kx::Routine AnimateProgressBar();
  kx::Routine LoadScene(int sceneIndex);
};

}  // namespace Korvex::UI::Menu
