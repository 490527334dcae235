#pragma once
// The frame rate the loop paces to. A stored choice of 30, 60 or 120 overrides what a level asks
// for once the player has made it; with none, the level's rate holds, and 60 where a level names
// none. Menus (no level rate, or the game paused) are capped lower, and a window without focus is
// throttled to a trickle.
namespace kx {

struct FrameRateInputs {
  int storedChoice = 0;  // 30, 60 or 120; anything else is no choice
  int levelRate = -1;    // what the running level asked for; <= 0: none (a menu scene)
  bool paused = false;   // time stopped: a pause or options screen over the game
  bool focused = true;
};

class FrameRateGovernor {
 public:
  static constexpr int kMenuCap = 30;
  static constexpr int kUnfocused = 10;
  static constexpr int kDefault = 60;

  static bool IsChoice(int fps) { return fps == 30 || fps == 60 || fps == 120; }
  // Frames per second to pace to.
  static int Target(const FrameRateInputs& in);
};

}  // namespace kx
