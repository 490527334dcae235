#pragma once
// The buttons of the level-selection menus: each loads its scene by name, three with a loading
// bar and three after showing the loading canvas.
#include <string>
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/ui/Controls.h"

class MenuScript : public kx::Component {
 public:
  std::string_view TypeName() const override { return "MenuScript"; }

  kx::Handle<kx::GameObject> loadingScreen;
  kx::Handle<kx::Slider> slider;  // 0..1
  kx::Handle<kx::GameObject> LoadingCanvas;
  kx::Handle<kx::GameObject> Canvas;
  kx::Handle<kx::GameObject> Logo;
  bool isShowing = false;

  void playbutton();
  void quitt();
  void menuu();
  void droneselection();
  void gameplayselection();
  void collectorselection();
  void gastank();
  void openworldmayhem();
  void ToonCity();
  void deadlydesert();
  void WhiteCity();
  void instructionss();
  void credits();

 private:
  kx::Routine LoadAsychronously();
  kx::Routine LoadAsychronously1();
  kx::Routine LoadWithBar(std::string scene);
  void FlipLoadingCanvas();
  bool loading_ = false;
};
