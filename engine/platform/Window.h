#pragma once
// The game window and its GL context. SDL stays behind this facade.
#include <memory>
#include <string>

namespace kx {

struct WindowOptions {
  std::string title = "Korvex";
  int width = 1280;
  int height = 720;
  // GLES 3.0 instead of GL 3.3 core, to keep the renderer inside the subset phones have.
  bool gles = false;
  int vSyncCount = 1;
  bool fullScreen = false;
  bool resizable = true;
};

class Window {
 public:
  // Null with a one-line reason in `error` when no display or no suitable GL context is available.
  static std::unique_ptr<Window> Create(const WindowOptions& options, std::string& error);
  // The most recently created window that still exists.
  static Window* Current();

  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Drawable size in pixels.
  int Width() const;
  int Height() const;
  bool IsGles() const { return gles_; }
  // The GL version and renderer strings, for the log.
  const std::string& Description() const { return description_; }

  void MakeCurrent();
  void SwapBuffers();
  void* GetProcAddress(const char* name) const;
  // The platform window (an SDL_Window*), for the input backend.
  void* NativeHandle() const;

  int VSyncCount() const { return vSync_; }
  void SetVSyncCount(int count);
  bool FullScreen() const { return fullScreen_; }
  void SetFullScreen(bool on);

 private:
  struct Impl;
  Window();
  std::unique_ptr<Impl> impl_;
  bool gles_ = false;
  int vSync_ = 1;
  bool fullScreen_ = false;
  std::string description_;
};

}  // namespace kx
