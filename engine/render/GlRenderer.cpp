/*
 * Draws a whole frame: the cameras' 3D view, at reduced size if asked, then the UI lists at full
 * window size. Finish waits for the GPU, and ReadPixels copies the picture out.
 */
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRendererImpl.h"

namespace kx {
void RenderSystem::Backend::DrawFrame(const Scene& scene, int width, int height, float scale,
                                      const UIDrawList* ui, const UIDrawList* system, RenderStats& stats) {
  Impl& s = *impl;
  s.window->MakeCurrent();
  ++s.frame;
  // Below full size the 3D view goes to its own smaller target, stretched over the window after.
  int sw = width, sh = height;
  if (scale < 0.999f) {
    // Rounds to the nearest pixel, and never below one: 1920 by 1080 at 0.75 becomes 1440 by 810.
    // If the target cannot be made, the view falls back to full size.
    sw = std::max(1, static_cast<int>(static_cast<float>(width) * scale + 0.5f));
    sh = std::max(1, static_cast<int>(static_cast<float>(height) * scale + 0.5f));
    if (!s.EnsureScaledTarget(sw, sh)) sw = width, sh = height;
  }
  bool scaled = sw != width || sh != height;
  s.targetFbo = scaled ? s.scaled.fbo : 0;
  gl::BindFramebuffer(GL_FRAMEBUFFER, s.targetFbo);
  gl::Viewport(0, 0, sw, sh);
  gl::DepthMask(GL_TRUE);
  gl::ClearColor(0, 0, 0, 1);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (Camera* cam : scene.cameras) {
    s.DrawCamera(scene, cam, sw, sh, stats);
    ++stats.cameras;
  }
  if (scaled) {
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, s.scaled.fbo);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl::BlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    s.targetFbo = 0;
  }
  stats.viewWidth = sw;
  stats.viewHeight = sh;
  // Drawn after the stretch, so the UI stays sharp at any render scale; the system list comes last
  // and lands on top.
  if (ui) s.DrawUi(*ui, width, height, stats);
  if (system) s.DrawUi(*system, width, height, stats);
  gl::BindVertexArray(0);
}

bool RenderSystem::Backend::Impl::EnsureScaledTarget(int w, int h) {
  if (scaled.Resize(w, h)) return true;
  Log::Warning("renderer: the scaled view target is incomplete; drawing at full size");
  return false;
}

void RenderSystem::Backend::Finish() {
  impl->window->MakeCurrent();
  gl::Finish();
}

// Reads whichever framebuffer is bound for reading and, unlike Finish, does not make the context
// current, so the caller must have done so. GL returns the bottom row first.
void RenderSystem::Backend::ReadPixels(FrameCapture& out, int width, int height) {
  out.width = width;
  out.height = height;
  out.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
}

}  // namespace kx
