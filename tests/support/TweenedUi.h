#pragma once
// The global tweens, the UI and its pointer events put on a test world and taken off it again, as
// the menu and HUD fixtures use them.
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UISystem.h"

namespace kx::test {

// Starts the global tweens afresh, steps them with the world, and attaches the UI and its events.
inline void AttachTweensAndUi(World& world, UISystem& ui, EventSystem& events) {
  TweenEngine::Global().KillAll(false);
  TweenEngine::Global().PlayAll();
  world.AddSubsystem(&TweenEngine::Global());
  ui.Attach(world);
  events.Attach(world, ui);
}

// Destroys the world's objects while the UI still sees them, then takes the UI and the tweens off.
inline void DetachTweensAndUi(World& world, UISystem& ui, EventSystem& events) {
  world.DestroyAllObjects();
  events.Detach();
  ui.Detach();
  TweenEngine::Global().KillAll(false);
  world.RemoveSubsystem(&TweenEngine::Global());
}

}  // namespace kx::test
