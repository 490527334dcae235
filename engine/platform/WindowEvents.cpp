/*
 * Turns SDL events into application state and calls on the current World. HandleWindowEvent maps
 * an SDL event to a WindowEventKind, and ApplyWindowEvent acts on that kind, so the same behaviour
 * can be driven without SDL. With no current World, focus is still recorded, while pause and quit
 * requests are dropped.
 */
#include "engine/platform/WindowEvents.h"

#include <SDL2/SDL.h>

#include "engine/platform/Application.h"
#include "engine/scene/World.h"

namespace kx {

void SetApplicationFocused(bool focused) { Application::focused_ = focused; }

void ApplyWindowEvent(WindowEventKind kind) {
  World* w = World::Current();
  switch (kind) {
    case WindowEventKind::FocusGained:
    case WindowEventKind::FocusLost: {
      bool focused = kind == WindowEventKind::FocusGained;
      // Windows repeat focus events; components hear only real changes.
      if (focused == Application::isFocused()) return;
      // Stored before the world is told, so code that runs inside SendApplicationFocus already
      // reads the new state.
      SetApplicationFocused(focused);
      if (w) w->SendApplicationFocus(focused);
      break;
    }
    // Unlike focus, pause is not filtered for repeats here: a minimize followed by EnterBackground
    // sends true twice.
    case WindowEventKind::Minimized:
    case WindowEventKind::EnterBackground:
      if (w) w->SendApplicationPause(true);
      break;
    case WindowEventKind::Restored:
    case WindowEventKind::EnterForeground:
      if (w) w->SendApplicationPause(false);
      break;
    case WindowEventKind::Quit:
      if (w) w->RequestQuit();
      break;
  }
}

bool HandleWindowEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      ApplyWindowEvent(WindowEventKind::Quit);
      return true;
    case SDL_APP_WILLENTERBACKGROUND:
      ApplyWindowEvent(WindowEventKind::EnterBackground);
      return true;
    case SDL_APP_DIDENTERFOREGROUND:
      ApplyWindowEvent(WindowEventKind::EnterForeground);
      return true;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          ApplyWindowEvent(WindowEventKind::FocusGained);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          ApplyWindowEvent(WindowEventKind::FocusLost);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          ApplyWindowEvent(WindowEventKind::Minimized);
          break;
        case SDL_WINDOWEVENT_RESTORED:
          ApplyWindowEvent(WindowEventKind::Restored);
          break;
        default:
          break;  // size changes are read from the drawable each frame
      }
      // Also true for window events that were ignored above, since the whole event type belongs to
      // this handler.
      return true;
    default:
      return false;
  }
}

}  // namespace kx
