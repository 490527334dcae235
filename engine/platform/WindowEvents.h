#pragma once
// Window-level events from the SDL event pump (owned by input): focus, pause, resize, quit.
// The input pump hands every SDL_WINDOWEVENT, SDL_QUIT and SDL_APP_* event to HandleWindowEvent.

union SDL_Event;

namespace kx {

class World;

enum class WindowEventKind {
  FocusGained,
  FocusLost,
  Minimized,
  Restored,
  EnterBackground,
  EnterForeground,
  Quit
};

// Returns true when the event was one of ours.
bool HandleWindowEvent(const SDL_Event& event);
// The same without SDL: forwards focus and pause to the current world, requests quit.
void ApplyWindowEvent(WindowEventKind kind);
void SetApplicationFocused(bool focused);

}  // namespace kx
