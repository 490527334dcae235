// Sets the environment every test program runs in, before main: no real window or sound device,
// a single-threaded software GL driver, the source tree's content, and stored settings in a folder of the
// build, one per process.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct TestEnvironment {
  TestEnvironment() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The software GL driver draws on its own threads by default. Tests draw small pictures, many
    // processes at once: one thread each is as fast, and leaves no driver thread running at exit
    // for the leak checker to trip over (it crashes stopping one now and then).
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("KORVEX_CONTENT_DIR", KX_TEST_CONTENT_DIR, 0);
    std::string data = std::string(KX_TEST_DATA_DIR) + "/" + std::to_string(getpid());
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    setenv("KORVEX_DATA_DIR", data.c_str(), 0);
  }
};

const TestEnvironment environment;

}  // namespace

// Referenced from the fixture so the linker keeps this file's initialiser.
void KxTestEnvironmentAnchor() {}
