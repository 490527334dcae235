#pragma once
// The screen in pixels: the window's drawable when there is one, else the size the app set.

namespace kx {

class Window;

namespace Screen {
int width();
int height();
// The size reported when no window exists (headless runs); 1280x720 until set.
void SetHeadlessSize(int width, int height);
bool fullScreen();
void SetFullScreen(bool on);
// Called by Window itself.
void AttachWindow(Window* window);
}  // namespace Screen

}  // namespace kx
