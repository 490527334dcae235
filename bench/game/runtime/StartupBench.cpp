// From starting `korvex` to its first frame of the home scene (and out again), on two cores of
// software GL: cold, with empty shader caches, and warm, with the caches a previous start left.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/SoftwareGl.h"

extern char** environ;

namespace {

// Runs the game for one frame with the cache folder given; false when it did not exit cleanly.
bool RunFirstFrame(const std::string& cacheHome) {
  setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
  setenv("MESA_SHADER_CACHE_DIR", (cacheHome + "/mesa_shader_cache").c_str(), 1);
  std::vector<std::string> args = {KX_KORVEX_PATH, "--frames", "1", "--fixed-dt", "0.0166667"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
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
  if (warm && !RunFirstFrame(dir)) {
    state.SkipWithError("korvex did not start");
    return;
  }
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      std::filesystem::remove_all(dir);
      std::filesystem::create_directories(dir);
      state.ResumeTiming();
    }
    if (!RunFirstFrame(dir)) {
      state.SkipWithError("korvex did not start");
      break;
    }
  }
  std::filesystem::remove_all(dir);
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
