#pragma once
// Screens, panels and HUD widgets: elements that show and hide with hooks at both ends of each
// transition, and the manager that owns their subscriptions for the life of the interface.
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/scene/Routine.h"
#include "game/core/Base.h"

namespace Nimbra::UI {

// Shown means the scene object is active. Transitions run in unscaled time, so they complete
// while the game is paused. Inside a parent that is switched off nothing is on screen to wait for,
// so a transition started there finishes at once; one cut short by its parent switching off
// finishes when the element is next on, so a hidden element never comes back with its parent.
class CanvasElement : public Core::Base {
 public:
  std::string_view TypeName() const override { return "CanvasElement"; }

  float showTime = 0.0f;  // seconds from Show to OnFinishShowing
  float hideTime = 0.0f;  // seconds from Hide to OnFinishHiding and deactivation
  kx::RoutineHandle showCoroutine;
  kx::RoutineHandle hideCoroutine;

  // Overrides call the base version first.
  virtual void Subscribe();
  virtual void Unsubscribe();
  virtual void OnStartShowing() {}
  virtual void OnFinishShowing() {}
  virtual void OnStartHiding() {}
  virtual void OnFinishHiding() {}

  void Show();
  void InstantShow();
  void Hide();
  void InstantHide();
  void StopShowCoroutine();
  void StopHideCoroutine();

  bool IsSubscribed() const { return subscribed_; }

  void OnValidate() override;
  void OnEnable() override;
  void OnDisable() override;
  // An element destroyed before its manager must not leave callbacks on the bus.
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};

// On the root of an interface tree: every element below it starts hidden and subscribed, and is
// unsubscribed when the manager goes. Each element's own creation runs before its subscription,
// also when it is nested in another element or in a group that is switched off.
class CanvasManager : public Core::Base {
 public:
  std::string_view TypeName() const override { return "CanvasManager"; }

  std::vector<kx::Handle<CanvasElement>> canvasElements;

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Nimbra::UI
