#pragma once
// The live input backend: pumps the platform's events into an InputSystem once per frame.
// Window, focus and quit events are handed to listeners (the app) as opaque event pointers.
#include <functional>
#include <memory>

#include "engine/input/InputSystem.h"

namespace kx {

class SdlInput : public InputSource {
 public:
  // Starts the platform's event and game-controller subsystems; failures are logged, not fatal.
  SdlInput();
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // The window the cursor lock applies to (an SDL_Window*), and whose size maps coordinates.
  void SetWindow(void* sdlWindow);

  // Every polled event, before it is translated. The pointer is an SDL_Event valid for the call.
  using Listener = std::function<void(const void* sdlEvent)>;
  int AddListener(Listener listener);
  void RemoveListener(int id);

  void Pump(InputSystem& input, std::vector<InputEvent>& out) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kx
