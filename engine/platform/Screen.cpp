/*
 * Answers size and full-screen queries from the attached Window while there is one, and otherwise
 * from the values kept here.
 */
#include "engine/platform/Screen.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Window.h"

namespace kx::Screen {

namespace {
Window* gWindow = nullptr;
int gWidth = 1280;
int gHeight = 720;
bool gFullScreen = false;
}  // namespace

int width() { return gWindow ? gWindow->Width() : gWidth; }
int height() { return gWindow ? gWindow->Height() : gHeight; }

void SetHeadlessSize(int w, int h) {
  if (w < 1 || h < 1) {
    Log::Error("Screen: size " + std::to_string(w) + "x" + std::to_string(h) +
               " refused, both sides must be at least 1");
    return;
  }
  gWidth = w;
  gHeight = h;
}

bool fullScreen() { return gWindow ? gWindow->FullScreen() : gFullScreen; }

void SetFullScreen(bool on) {
  gFullScreen = on;
  if (gWindow) gWindow->SetFullScreen(on);
}

void AttachWindow(Window* window) {
  gWindow = window;
  // Copied on attach only; after a detach with null, the last value stored here answers
  // fullScreen().
  if (window) gFullScreen = window->FullScreen();
}

}  // namespace kx::Screen
