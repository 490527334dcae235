#pragma once
// Benchmarks of drawing run as a phone-sized machine would: two cores, the software rasteriser with
// two threads. Call before the first window is made; the answer names the cores actually held.
#include <sched.h>

#include <cstdlib>
#include <string>

namespace kxbench {

struct PinnedCores {
  int count = 0;
  int first = -1, second = -1;
  std::string Describe() const {
    return std::to_string(count) + " core(s): " + std::to_string(first) +
           (second >= 0 ? "," + std::to_string(second) : std::string());
  }
};

// Pins the process to the first two processors it may use and asks Mesa for its software
// rasteriser with two threads. Threads made later (the rasteriser's own) inherit the mask.
inline PinnedCores PinToTwoSoftwareCores() {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  setenv("LP_NUM_THREADS", "2", 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  PinnedCores pinned;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return pinned;
  cpu_set_t chosen;
  CPU_ZERO(&chosen);
  for (int cpu = 0; cpu < CPU_SETSIZE && pinned.count < 2; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    CPU_SET(cpu, &chosen);
    (pinned.count == 0 ? pinned.first : pinned.second) = cpu;
    ++pinned.count;
  }
  if (sched_setaffinity(0, sizeof(chosen), &chosen) != 0) pinned.count = CPU_COUNT(&allowed);
  return pinned;
}

}  // namespace kxbench
