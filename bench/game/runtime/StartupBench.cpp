// From starting `korvex` to its first frame of the home scene (and out again), on two cores of
// software GL: cold, with empty shader caches, and warm, with the caches a previous start left. The
// game's own log line gives the time to the first frame itself.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/SoftwareGl.h"

extern char** environ;

namespace {

// What the game itself logs of its first frame: the time from its start, and how many programs it
// built or took from the cache before it.
struct FirstFrame {
  double ms = -1.0;
  int built = 0, fromCache = 0;
};

FirstFrame ReadFirstFrame(const std::string& logFile) {
  std::ifstream in(logFile);
  std::string line;
  FirstFrame f;
  while (std::getline(in, line)) {
    size_t at = line.find("first frame drawn ");
    if (at == std::string::npos) continue;
    int ms = 0;
    if (std::sscanf(line.c_str() + at, "first frame drawn %d ms after start (%d shader programs built, %d",
                    &ms, &f.built, &f.fromCache) == 3)
      f.ms = ms;
  }
  return f;
}

// Runs the game for one frame with the cache folder given, its output going to logFile; false when
// it did not exit cleanly.
bool RunFirstFrame(const std::string& cacheHome, const std::string& logFile) {
  setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
  setenv("MESA_SHADER_CACHE_DIR", (cacheHome + "/mesa_shader_cache").c_str(), 1);
  std::vector<std::string> args = {KX_KORVEX_PATH, "--frames", "1", "--fixed-dt", "0.0166667"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string FreshFolder(const char* what) {
  std::string dir = std::filesystem::temp_directory_path().string() + "/korvex-startup-" + what + "-" +
                    std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

void BM_StartupToFirstFrame(benchmark::State& state) {
  bool warm = state.range(0) != 0;
  kxbench::PinnedCores cores = kxbench::PinToTwoSoftwareCores();
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::string dir = FreshFolder(warm ? "warm" : "cold");
  std::string log = dir + ".log";
  if (warm && !RunFirstFrame(dir, log)) {
    state.SkipWithError("korvex did not start");
    return;
  }
  // The timed figure is the whole process, start to exit; beside it, the game's own count of
  // milliseconds to its first frame, and the programs it built for it.
  double firstMs = 0.0, built = 0.0, fromCache = 0.0;
  int runs = 0;
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      std::filesystem::remove_all(dir);
      std::filesystem::create_directories(dir);
      state.ResumeTiming();
    }
    if (!RunFirstFrame(dir, log)) {
      state.SkipWithError("korvex did not start");
      break;
    }
    state.PauseTiming();
    FirstFrame f = ReadFirstFrame(log);
    state.ResumeTiming();
    if (f.ms < 0.0) {
      state.SkipWithError("korvex logged no first frame");
      break;
    }
    firstMs += f.ms;
    built += f.built;
    fromCache += f.fromCache;
    ++runs;
  }
  std::filesystem::remove_all(dir);
  std::filesystem::remove(log);
  if (runs > 0) {
    state.counters["first_frame_ms"] = firstMs / runs;
    state.counters["programs_built"] = built / runs;
    state.counters["programs_cached"] = fromCache / runs;
  }
  state.counters["cores"] = cores.count;
  state.SetLabel(std::string(warm ? "warm" : "cold") + ", " + cores.Describe());
}
BENCHMARK(BM_StartupToFirstFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(6);

}  // namespace
