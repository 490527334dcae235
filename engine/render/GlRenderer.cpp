#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRendererImpl.h"

namespace kx {
void RenderSystem::Backend::DrawFrame(const Scene& scene, int width, int height, const UIDrawList* ui,
                                      const UIDrawList* system, RenderStats& stats) {
  Impl& s = *impl;
  s.window->MakeCurrent();
  ++s.frame;
  gl::Viewport(0, 0, width, height);
  gl::DepthMask(GL_TRUE);
  gl::ClearColor(0, 0, 0, 1);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (Camera* cam : scene.cameras) {
    s.DrawCamera(scene, cam, width, height, stats);
    ++stats.cameras;
  }
  if (ui) s.DrawUi(*ui, width, height, stats);
  if (system) s.DrawUi(*system, width, height, stats);
  gl::BindVertexArray(0);
}

void RenderSystem::Backend::Finish() {
  impl->window->MakeCurrent();
  gl::Finish();
}

void RenderSystem::Backend::ReadPixels(FrameCapture& out, int width, int height) {
  out.width = width;
  out.height = height;
  out.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
}

}  // namespace kx
