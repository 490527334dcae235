// korvex: the game's executable.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Options.h"
#include "engine/content/ContentCheck.h"
#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/TextFile.h"
#include "engine/input/InputSystem.h"
#include "engine/input/SdlInput.h"
#include "engine/platform/Application.h"
#include "engine/platform/FrameRateGovernor.h"
#include "engine/platform/Window.h"
#include "engine/platform/WindowEvents.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/FrameOverlay.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "game/runtime/Runtime.h"

namespace {

// Works from a registry alone, with no Runtime object or window. The result is used as the
// process's exit code.
int CheckContent() {
  kx::Log::SetEcho(false);
  kx::content::Registry registry;
  Korvex::RegisterAllTypes(registry);
  std::string dir = Korvex::Runtime::ResolveContentDir();
  std::vector<std::string> problems = kx::content::CheckAllContent(dir, registry);
  for (const std::string& p : problems) std::cout << p << "\n";
  if (problems.empty()) {
    std::cout << "content: no problems in " << dir << "\n";
    return 0;
  }
  std::cout << problems.size() << " problem(s) in " << dir << "\n";
  return 1;
}

bool WriteState(const std::string& path, const nlohmann::json& state, std::string& why) {
  return kx::WriteWholeFile(path, state.dump(2) + "\n", why);
}

// These names are what earlier runs stored their settings under; renaming one makes its saved
// value unreachable.
constexpr const char* kKeyFrameRate = "FrameRate";
constexpr const char* kKeyRenderScale = "RenderScale";
constexpr const char* kKeyDynamicScale = "DynamicRenderScale";
constexpr const char* kKeyFrameOverlay = "FrameOverlay";

// $XDG_CACHE_HOME/korvex, else ~/.cache/korvex; empty when neither is known.
std::string ProgramCacheDir() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  // A variable that is set but empty counts as unset, so it falls through to the next choice.
  if (xdg && *xdg) return std::string(xdg) + "/korvex";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.cache/korvex";
  return {};
}

}  // namespace

// Exit codes: 2 for a bad command line, 1 for a failure later on, 0 otherwise. Failures before the
// loop return at once; those after it only set the code, so the remaining output is still
// attempted.
int main(int argc, char** argv) {
  // Taken before parsing, so the first-frame time logged below covers the whole startup.
  auto started = std::chrono::steady_clock::now();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto parsed = korvex::ParseOptions(args, error);
  if (!parsed) {
    std::cerr << "korvex: " << error << "\n" << korvex::Usage();
    return 2;
  }
  const korvex::Options& opt = *parsed;
  if (opt.help) {
    std::cout << korvex::Usage();
    return 0;
  }
  if (opt.checkContent) return CheckContent();

  // A headless run that wants a picture still renders, through an invisible offscreen surface.
  bool wantsWindow = !opt.headless || !opt.screenshotFile.empty();
  // The last argument 0 keeps a driver the user has already set. Both variables must be in place
  // before SDL starts its video and audio, so they come ahead of the runtime and the window.
  if (opt.headless && wantsWindow) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (opt.headless) setenv("SDL_AUDIODRIVER", "dummy", 0);

  Korvex::RuntimeOptions ro;
  ro.seed = opt.seed;
  ro.openAudioDevice = !opt.headless;
  ro.screenWidth = opt.width;
  ro.screenHeight = opt.height;
  Korvex::Runtime runtime(ro);

  // Declared after the runtime, so both are destroyed before it. That is why the end of main takes
  // them away from the runtime first.
  std::unique_ptr<kx::Window> window;
  std::unique_ptr<kx::SdlInput> sdlInput;
  if (wantsWindow) {
    kx::WindowOptions wo;
    wo.width = opt.width;
    wo.height = opt.height;
    wo.gles = opt.gles;
    // With a fixed step, game time does not depend on the display, so the loop need not wait for
    // it.
    wo.vSyncCount = opt.fixedDt > 0.0f ? 0 : 1;
    window = kx::Window::Create(wo, error);
    if (!window) {
      std::cerr << "korvex: cannot open a window: " << error << "\n";
      return 1;
    }
    runtime.Render().SetProgramCacheDir(ProgramCacheDir());
    if (std::string e = runtime.Render().AttachWindow(*window); !e.empty()) {
      std::cerr << "korvex: cannot start the renderer: " << e << "\n";
      return 1;
    }
    // Uses the size the window really got, which can differ from the one asked for.
    runtime.SetScreenSize(window->Width(), window->Height());
    if (!opt.headless) {
      sdlInput = std::make_unique<kx::SdlInput>();
      sdlInput->SetWindow(window->NativeHandle());
      sdlInput->AddListener([](const void* e) { kx::HandleWindowEvent(*static_cast<const SDL_Event*>(e)); });
      runtime.Input().SetSource(sdlInput.get());
    }
  }

  if (!opt.replayFile.empty()) {
    if (std::string e = runtime.Input().LoadReplay(opt.replayFile); !e.empty()) {
      std::cerr << "korvex: cannot replay: " << e << "\n";
      return 1;
    }
    // Keeps the devices from mixing with the replayed events.
    runtime.Input().SetAcceptLiveInput(false);
  }
  if (!opt.recordFile.empty()) {
    if (std::string e = runtime.Input().StartRecording(opt.recordFile); !e.empty()) {
      std::cerr << "korvex: cannot record: " << e << "\n";
      return 1;
    }
  }

  // An unnamed scene becomes the text "0", the build index of the home scene.
  if (!runtime.StartScene(opt.scene.empty() ? "0" : opt.scene, error)) {
    std::cerr << "korvex: " << error << "\n";
    return 1;
  }

  // Stored display settings; the command line changes them for this and later runs.
  if (opt.frameRate >= 0) {
    // Deleting the key makes the loop's read fall back to 0, the same as never having chosen.
    if (opt.frameRate == 0)
      kx::Prefs::DeleteKey(kKeyFrameRate);
    else
      kx::Prefs::SetInt(kKeyFrameRate, opt.frameRate);
  }
  // The default -1 touches neither key. Auto switches dynamic scaling on and keeps the stored
  // scale; 0.75 stores 0.75 and switches it off. Comparing exactly with 0 works because the parser
  // assigns that literal.
  if (opt.renderScale == 0.0f) kx::Prefs::SetInt(kKeyDynamicScale, 1);
  if (opt.renderScale > 0.0f) {
    kx::Prefs::SetFloat(kKeyRenderScale, opt.renderScale);
    kx::Prefs::SetInt(kKeyDynamicScale, 0);
  }
  kx::RenderScaleSettings scale;
  scale.scale = kx::Prefs::GetFloat(kKeyRenderScale, 1.0f);
  scale.dynamic = kx::Prefs::GetInt(kKeyDynamicScale, 0) != 0;
  runtime.Render().Scale().Configure(scale);
  bool showOverlay = kx::Prefs::GetInt(kKeyFrameOverlay, 0) != 0;
  kx::FrameOverlayData overlay;

  kx::World& world = runtime.World();
  using Clock = std::chrono::steady_clock;
  // Set after the scene has started, so the first measured dt does not include loading.
  auto last = Clock::now();
  int frame = 0;
  bool captured = false;
  while (!world.QuitRequested() && !runtime.Input().QuitRequested()) {
    // Tested before the step: --frames 3 runs frames 0, 1 and 2, and --frames 0 runs none.
    if (opt.frames >= 0 && frame >= opt.frames) break;
    float dt = opt.fixedDt;
    auto now = Clock::now();
    if (dt <= 0.0f) dt = std::chrono::duration<float>(now - last).count();
    last = now;
    // The request must precede the step that draws the picture: with --frames 10 it is made when
    // frame is 9. Without a frame count the last frame is unknown here, and the picture is taken
    // after the loop.
    if (!opt.screenshotFile.empty() && opt.frames >= 0 && frame == opt.frames - 1) {
      runtime.Render().RequestCapture(opt.screenshotFile);
      captured = true;
    }
    runtime.Step(dt);
    ++frame;
    if (frame == 1 && runtime.Render().HasWindow()) {
      double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
      kx::Log::Info("first frame drawn " + std::to_string(static_cast<int>(ms)) + " ms after start (" +
                    std::to_string(runtime.Render().ProgramsCompiled()) + " shader programs built, " +
                    std::to_string(runtime.Render().ProgramsFromCache()) + " from the cache)");
    }
    // Measures this frame's work before the sleep below, so waiting is not reported as load.
    double spent = std::chrono::duration<double>(Clock::now() - now).count();
    kx::FrameRateInputs rate;
    // Read again each frame, so a choice stored during play takes effect without a restart.
    rate.storedChoice = kx::Prefs::GetInt(kKeyFrameRate, 0);
    rate.levelRate = kx::Application::targetFrameRate;
    rate.paused = world.time().timeScale == 0.0f;
    rate.focused = kx::Application::isFocused();
    int fps = kx::FrameRateGovernor::Target(rate);
    double target = 1.0 / fps;
    runtime.Render().ReportFrameWork(spent, target);
    if (runtime.Input().GetKeyDown(kx::KeyCode::F3)) {
      showOverlay = !showOverlay;
      kx::Prefs::SetInt(kKeyFrameOverlay, showOverlay ? 1 : 0);
    }
    if (showOverlay) {
      kx::FrameOverlayData sample;
      sample.frameSeconds = dt;
      sample.workSeconds = spent;
      sample.split = world.LastFrameProfile();
      sample.renderScale = runtime.Render().Scale().Current();
      sample.dynamicScale = runtime.Render().Scale().Settings().dynamic;
      sample.targetFps = fps;
      sample.drawCalls = runtime.Render().Stats().drawCalls;
      kx::SmoothFrameOverlay(overlay, sample);
    }
    // The renderer gets a pointer to main's own variable, which therefore lives outside the loop.
    // It is set after this frame's step, so a change shows from the next one.
    runtime.Render().SetFrameOverlay(showOverlay ? &overlay : nullptr);
    // Sleeps off the rest of the frame: at 60 fps the target is about 16.7 ms, so 10 ms of work
    // leaves 6.7. Headless runs go on at full speed.
    if (!opt.headless && target > spent)
      std::this_thread::sleep_for(std::chrono::duration<double>(target - spent));
  }

  // Taken before the extra step below, so the dump shows the game as the loop left it.
  nlohmann::json state = runtime.DumpState();
  if (!opt.screenshotFile.empty() && !captured && runtime.Render().HasWindow()) {
    runtime.Render().RequestCapture(opt.screenshotFile);
    // A step of zero time draws the requested picture without advancing game time.
    runtime.Step(0.0f);
  }
  int code = 0;
  if (std::string e = runtime.Input().StopRecording(); !e.empty()) {
    std::cerr << "korvex: " << e << "\n";
    code = 1;
  }
  if (!opt.screenshotFile.empty()) {
    const std::string& e = runtime.Render().CaptureError();
    // No error but no file written is a failure too, for example when there was no frame to
    // capture.
    if (!e.empty() || runtime.Render().CapturesWritten() == 0) {
      std::cerr << "korvex: " << (e.empty() ? "no screenshot was taken: " + opt.screenshotFile : e) << "\n";
      code = 1;
    }
  }
  // The runtime must drop its pointer before the input object is destroyed, and the renderer must
  // let go of the window while it still exists.
  runtime.Input().SetSource(nullptr);
  sdlInput.reset();
  runtime.Render().DetachWindow();
  std::string why;
  if (!opt.dumpStateFile.empty() && !WriteState(opt.dumpStateFile, state, why)) {
    std::cerr << "korvex: cannot write the state: " << why << "\n";
    code = 1;
  }
  return code;
}
