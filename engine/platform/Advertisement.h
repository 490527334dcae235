#pragma once
// The advertising service, as a local stand-in: Show() puts a labelled test advertisement over the
// screen for a couple of seconds of unscaled time and returns at once.
#include <functional>
#include <string>
#include <string_view>

#include "engine/ui/DrawList.h"

namespace kx {

class Advertisement {
 public:
  static inline constexpr float ShowSeconds = 2.0f;

  static void Initialize(std::string_view gameId, bool testMode);
  static bool isInitialized() { return initialized_; }
  static bool testMode() { return testMode_; }
  static const std::string& gameId() { return gameId_; }
  static void Show();
  // Whether the advertisement covers the screen at this unscaled time.
  static bool IsShowing(float unscaledTime);
  static bool IsShowing();
  static int ShowCount() { return showCount_; }

  // Appends the advertisement (panel and label) for a screen of the given size, when showing.
  static void AppendOverlay(UIDrawList& list, float screenWidth, float screenHeight, float unscaledTime);

  // Draws a label into the list; the UI toolkit can install its own font. The default is a
  // built-in blocky font.
  using TextDrawer = std::function<void(UIDrawList& list, std::string_view text, Vec2 centre,
                                        float pixelHeight, Color color)>;
  static void SetTextDrawer(TextDrawer drawer);
  static void DrawBuiltinText(UIDrawList& list, std::string_view text, Vec2 centre, float pixelHeight,
                              Color color);

  static void Reset();

 private:
  static inline bool initialized_ = false;
  static inline bool testMode_ = false;
  static inline std::string gameId_;
  static inline float shownAt_ = -1.0f;
  static inline int showCount_ = 0;
};

}  // namespace kx
