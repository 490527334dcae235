/*
 * Settles the rate by precedence: lost focus returns at once, otherwise one rate is picked and
 * menus may lower it.
 */
#include "engine/platform/FrameRateGovernor.h"

#include <algorithm>

namespace kx {

int FrameRateGovernor::Target(const FrameRateInputs& in) {
  if (!in.focused) return kUnfocused;
  bool menu = in.levelRate <= 0 || in.paused;
  int rate = IsChoice(in.storedChoice) ? in.storedChoice : (in.levelRate > 0 ? in.levelRate : kDefault);
  // The cap only lowers: 120 becomes 30 in a menu, while a level's 24 stays 24 when paused.
  return menu ? std::min(rate, kMenuCap) : rate;
}

}  // namespace kx
