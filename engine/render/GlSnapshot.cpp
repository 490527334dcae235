// Off-screen pictures of a few objects: the scene pass drawn into a target of its own, twice, over
// black and over white; the difference between the two gives each pixel's coverage, so the picture
// keeps soft edges on a transparent background.
#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRendererImpl.h"

namespace kx {

TexturePtr RenderSystem::Snapshot(const Scene& scene, int width, int height) {
  if (!backend_ || !window_ || scene.cameras.empty() || !scene.cameras.front()) return nullptr;
  if (width <= 0 || height <= 0) return nullptr;
  Backend::Impl& s = *backend_->impl;
  s.window->MakeCurrent();
  Camera* cam = scene.cameras.front();
  glr::OffscreenTarget target;
  if (!target.Resize(width, height)) {
    Log::Warning("renderer: the off-screen target for a snapshot is incomplete; no picture");
    return nullptr;
  }
  CameraClearFlags clearFlags = cam->clearFlags;
  Color background = cam->backgroundColor;
  Rect rect = cam->rect;
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->rect = {0.0f, 0.0f, 1.0f, 1.0f};
  GLuint previousTarget = s.targetFbo;
  s.targetFbo = target.fbo;
  std::vector<uint8_t> over[2];
  RenderStats stats;
  for (int pass = 0; pass < 2; ++pass) {
    float b = static_cast<float>(pass);
    cam->backgroundColor = Color(b, b, b, 1.0f);
    gl::BindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    s.DrawCamera(scene, cam, width, height, stats);
    gl::BindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    over[pass].assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, over[pass].data());
  }
  gl::Disable(GL_SCISSOR_TEST);
  gl::BindVertexArray(0);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  target.Release();
  s.targetFbo = previousTarget;
  cam->clearFlags = clearFlags;
  cam->backgroundColor = background;
  cam->rect = rect;

  auto picture = std::make_shared<Texture>(width, height, "Snapshot");
  picture->repeat = false;
  std::vector<uint8_t>& px = picture->Pixels();
  for (size_t i = 0; i + 3 < px.size(); i += 4) {
    // Over black a pixel reads a*c, over white a*c + (1 - a): their difference is 1 - a.
    int spread = 0;
    for (int k = 0; k < 3; ++k) spread = std::max(spread, over[1][i + k] - over[0][i + k]);
    int alpha = std::clamp(255 - spread, 0, 255);
    for (int k = 0; k < 3; ++k)
      px[i + k] = static_cast<uint8_t>(alpha > 0 ? std::min(255, over[0][i + k] * 255 / alpha) : 0);
    px[i + 3] = static_cast<uint8_t>(alpha);
  }
  picture->MarkDirty();
  return picture;
}

}  // namespace kx
