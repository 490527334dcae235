#pragma once
// Application-level services: quitting, frame pacing target, focus, and opening web addresses.
#include <functional>
#include <string>
#include <string_view>

#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"

namespace kx {

class Application {
 public:
  // Frames per second the app's loop paces to; -1 or 0 means as fast as allowed (or vsync).
  static inline int targetFrameRate = -1;

  // Asks the current world to stop after this frame.
  static void Quit();
  static bool isFocused() { return focused_; }

  // Opens an http:// or https:// address in the browser; anything else is refused and logged.
  static bool OpenURL(std::string_view url);
  // Why the address may not be opened, or empty when it may.
  static std::string CheckURL(std::string_view url);
  // Replaces the browser launch (tests record instead); null restores it. Returns whether it opened.
  using UrlOpener = std::function<bool(const std::string&)>;
  static void SetUrlOpener(UrlOpener opener);

  // Seconds per frame for targetFrameRate, 0 when unpaced.
  static double TargetFrameSeconds() { return targetFrameRate > 0 ? 1.0 / targetFrameRate : 0.0; }

 private:
  friend void SetApplicationFocused(bool focused);
  static inline bool focused_ = true;
};

}  // namespace kx
