#pragma once
// The score levels' game-over buttons: restart, menu and next level, two screens with a loading
// bar and one set that loads at once.
#include <string>
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

namespace kx {
class Slider;
}

class LoadingBarScreen : public kx::Component {
 public:
  kx::Handle<kx::GameObject> loadingScreen;
  kx::Handle<kx::Slider> slider;  // 0..1
  void menu();

 protected:
  // Loads `scene` in the background and shows its progress, full once the load reports 0.9.
  kx::Routine LoadWithBar(std::string scene);

 private:
  bool loading_ = false;
};

class OPWGameOver : public LoadingBarScreen {
 public:
  std::string_view TypeName() const override { return "OPWGameOver"; }
  void restartt() { StartCoroutine(LoadAsychronously1()); }
  void OPWLevel2() { StartCoroutine(LoadAsychronously2()); }

 private:
  kx::Routine LoadAsychronously1() { return LoadWithBar("OPW"); }
  kx::Routine LoadAsychronously2() { return LoadWithBar("OPW2"); }
};

class GameplayGameOver : public LoadingBarScreen {
 public:
  std::string_view TypeName() const override { return "GameplayGameOver"; }
  void restartt() { StartCoroutine(LoadAsychronously1()); }
  void Level2() { StartCoroutine(LoadAsychronously2()); }

 private:
  kx::Routine LoadAsychronously1() { return LoadWithBar("Gameplay"); }
  kx::Routine LoadAsychronously2() { return LoadWithBar("Gameplay2"); }
};

class Restart : public kx::Component {
 public:
  std::string_view TypeName() const override { return "Restart"; }
  void restartt();
  void opwRestart();
  void DeadlyDesertRestart();
  void WhiteCityRestart();
  void MenuButton();
  void G2Restart();
  void OPW2Restart();
};
