#pragma once
// The main menu: its panels, the settings tabs with their underlines, the two camera positions, the
// colour theme applied every frame, and the loading screen that waits for a key once the level is
// ready.
#include <memory>
#include <string>
#include <string_view>

#include "engine/animation/Animator.h"
#include "engine/core/Handle.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/ui/Controls.h"
#include "game/ui/main/FlexibleUI.h"

namespace Quillon::Vellum {

class MainMenuNew : public kx::Component {
 public:
  enum class Theme { custom1 = 0, custom2 = 1, custom3 = 2 };

  std::string_view TypeName() const override { return "MainMenuNew"; }

  kx::Handle<kx::Animator> CameraObject;  // taken from this object at start
  std::string sceneName;                  // only tested for being non-empty
  Theme theme = Theme::custom1;
  int themeIndex = 0;
  std::shared_ptr<FlexibleUIData> themeController;
  kx::Handle<kx::GameObject> mainCanvas;

  kx::Handle<kx::GameObject> PanelControls, PanelVideo, PanelGame, PanelKeyBindings;
  kx::Handle<kx::GameObject> PanelMovement, PanelCombat, PanelGeneral;
  kx::Handle<kx::GameObject> lineGame, lineVideo, lineControls, lineKeyBindings;
  kx::Handle<kx::GameObject> lineMovement, lineCombat, lineGeneral;

  kx::Handle<kx::GameObject> hoverSound, sliderSound, swooshSound;
  kx::Handle<kx::GameObject> mainMenu, firstMenu, playMenu, exitMenu, extrasMenu;
  kx::Handle<kx::GameObject> loadingMenu;
  kx::Handle<kx::Slider> loadBar;  // 0..1
  kx::Handle<kx::GameObject> finishedLoadingText;

  void Start() override;
  void Update() override { SetThemeColors(); }

  void PlayCampaign();
  void PlayCampaignMobile();
  void ReturnMenu();
  void DisablePlayCampaign();
  void AreYouSure();
  void AreYouSureMobile();
  void ExtrasMenu();
  void Yes();
  void Position1();
  void Position2();
  void GamePanel();
  void VideoPanel();
  void ControlsPanel();
  void KeyBindingsPanel();
  void MovementPanel();
  void CombatPanel();
  void GeneralPanel();
  void PlayHover();
  void PlaySFXHover();
  void PlaySwoosh();
  void NewGame();
  void OPW();
  // The theme buttons: 0, 1 or 2.
  void SetTheme(int index);

  void SetThemeColors();

 private:
  kx::Routine LoadAsynchronously(std::string scene);
  void ShowFirstGroup(kx::GameObject* panel, kx::GameObject* line);
  void ShowSecondGroup(kx::GameObject* panel, kx::GameObject* line);
  bool loading_ = false;
};

}  // namespace Quillon::Vellum
