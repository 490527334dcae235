#pragma once
// The screens of a shooter level: pause, finish and the loading bar. They show and hide on the game
// manager's notifications and raise the play requests from their buttons.
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/scene/Routine.h"
#include "engine/ui/Graphics.h"
#include "game/core/ui/BaseText.h"
#include "game/core/ui/CanvasElement.h"

namespace Korvex::UI {

class Pause : public Nimbra::UI::CanvasElement {
 public:
  std::string_view TypeName() const override { return "Pause"; }

  void Subscribe() override;
  void Unsubscribe() override;

  void OnResume();
  void OnReplay();
  void OnLoadHome();
};

class Finish : public Nimbra::UI::CanvasElement {
 public:
  std::string_view TypeName() const override { return "Finish"; }

  void Subscribe() override;
  void Unsubscribe() override;

  void OnReplay();
  void OnLoadHome();
};

// Fills its bar over one second of game time each time it starts showing; the bar does not follow
// the real loading progress.
class Downloading : public Nimbra::UI::CanvasElement {
 public:
  std::string_view TypeName() const override { return "Downloading"; }

  float progressWidth = 550.0f;  // travel of the label over the full bar, canvas units
  kx::Handle<kx::Image> foreground;
  kx::Handle<Nimbra::Core::Base> progressTextHolder;
  kx::Handle<Nimbra::UI::BaseText> progressText;

  void Awake() override;
  void Subscribe() override;
  void Unsubscribe() override;
  void OnStartShowing() override;

  virtual void FillProgress();
  virtual kx::Routine FillProgressCoroutine();

 private:
  kx::RoutineHandle fill_;
};

}  // namespace Korvex::UI

namespace Korvex {

// Fixes the application's target frame rate on creation, and gives it back when the level goes.
class DesiredFrameRate : public kx::Component {
 public:
  std::string_view TypeName() const override { return "DesiredFrameRate"; }

  int frameRate = 60;

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Korvex
