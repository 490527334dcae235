#pragma once
// The command line of `korvex`.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvex {

struct Options {
  std::string scene;  // a name or a build index; empty: the home scene
  bool headless = false;
  bool gles = false;
  int frames = -1;       // quit after this many frames; -1: run until quit
  float fixedDt = 0.0f;  // 0: measure real frame time
  uint64_t seed = 1;
  std::string recordFile;
  std::string replayFile;
  std::string screenshotFile;
  std::string dumpStateFile;
  bool checkContent = false;
  bool help = false;
  int frameRate = -1;         // -1: leave the stored choice as it is
  float renderScale = -1.0f;  // -1: as stored; 0: dynamic
  int width = 1280;
  int height = 720;
};

// Parses argv; on a bad flag or value returns nothing and sets `error` to one line saying what.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
const char* Usage();

}  // namespace korvex
