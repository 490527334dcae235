#include "engine/platform/Window.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

// Address-sanitizer builds, as either compiler says it.
#if defined(__SANITIZE_ADDRESS__)
#define KX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(KX_ADDRESS_SANITIZER)
#include <dlfcn.h>
#include <link.h>
#endif

#include "engine/core/Log.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"

namespace kx {

namespace {
Window* gCurrent = nullptr;
int gVideoUsers = 0;

using GetStringFn = const unsigned char* (*)(unsigned int);

// The leak checker names a leak by the library it came from. The system's GL driver keeps a few
// allocations until the process ends and unloads its libraries when the display closes, which
// turns those leaks into nameless ones that no suppression can match and that would hide ours.
// Sanitizer builds therefore keep the driver's libraries loaded to the end.
void KeepGlDriverLoaded() {
#if defined(KX_ADDRESS_SANITIZER)
  static bool done = false;
  if (done) return;
  done = true;
  std::string libDir;
  for (const char* name : {"libGLX_mesa.so.0", "libEGL_mesa.so.0"}) {
    void* h = dlopen(name, RTLD_NOW | RTLD_NODELETE);
    link_map* map = nullptr;
    if (h && libDir.empty() && dlinfo(h, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) {
      libDir = map->l_name;
      libDir.erase(libDir.find_last_of('/') == std::string::npos ? 0 : libDir.find_last_of('/'));
    }
  }
  if (libDir.empty()) return;
  for (const char* driver : {"/dri/swrast_dri.so", "/dri/kms_swrast_dri.so"})
    dlopen((libDir + driver).c_str(), RTLD_NOW | RTLD_NODELETE);
#endif
}
}  // namespace

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

void* Window::NativeHandle() const { return impl_->window; }

Window::~Window() {
  if (impl_->context) SDL_GL_DeleteContext(impl_->context);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  if (gCurrent == this) {
    gCurrent = nullptr;
    Screen::AttachWindow(nullptr);
  }
  if (--gVideoUsers == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string& error) {
  KeepGlDriverLoaded();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a display: ") + SDL_GetError();
    return nullptr;
  }
  // With no display SDL falls back to drawing invisibly; a player asking for a window wants to
  // hear that instead. Tests and headless screenshots ask for the offscreen driver by name.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const char* driver = SDL_GetCurrentVideoDriver();
  if ((!asked || !*asked) && driver &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = "no display found (set DISPLAY or WAYLAND_DISPLAY, or run with --headless)";
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window());
  ++gVideoUsers;  // balanced by the destructor from here on
  w->gles_ = options.gles;

  SDL_GL_ResetAttributes();
  if (options.gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  int width = options.width > 0 ? options.width : 1280;
  int height = options.height > 0 ? options.height : 720;
  w->impl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      width, height, flags);
  if (!w->impl_->window) {
    error = std::string("cannot create the game window: ") + SDL_GetError();
    return nullptr;
  }
  w->impl_->context = SDL_GL_CreateContext(w->impl_->window);
  if (!w->impl_->context) {
    error = std::string(options.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core") +
            " is not available on this display: " + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->impl_->window, w->impl_->context);
  auto getString = reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) {
    error = "the GL context gives no entry points";
    return nullptr;
  }
  auto str = [&](unsigned int name) {
    const unsigned char* s = getString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  w->description_ = str(0x1F02 /* GL_VERSION */) + " on " + str(0x1F01 /* GL_RENDERER */);
  w->fullScreen_ = options.fullScreen;
  w->SetVSyncCount(options.vSyncCount);
  gCurrent = w.get();
  Screen::AttachWindow(w.get());
  return w;
}

Window* Window::Current() { return gCurrent; }

int Window::Width() const {
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(impl_->window, &dw, &dh);
  return dw;
}

int Window::Height() const {
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(impl_->window, &dw, &dh);
  return dh;
}

void Window::MakeCurrent() { SDL_GL_MakeCurrent(impl_->window, impl_->context); }

void Window::SwapBuffers() {
  // Settings may change from the options screen at any time; apply them between frames.
  if (QualitySettings::vSyncCount() != vSync_) SetVSyncCount(QualitySettings::vSyncCount());
  SDL_GL_SwapWindow(impl_->window);
}

void* Window::GetProcAddress(const char* name) const { return SDL_GL_GetProcAddress(name); }

void Window::SetVSyncCount(int count) {
  vSync_ = count > 0 ? 1 : 0;
  // Drivers without swap control (the offscreen one) refuse; the setting is still kept.
  SDL_GL_SetSwapInterval(vSync_);
}

void Window::SetFullScreen(bool on) {
  if (on == fullScreen_) return;
  if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(std::string("full screen switch refused: ") + SDL_GetError());
    return;
  }
  fullScreen_ = on;
}

}  // namespace kx
