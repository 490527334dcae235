/*
 * Runs the frame: scans the world for render components, advances the particles, then hands the
 * sorted scene and the overlays to the GL backend. A capture request is only a flag until the next
 * Render, which reads the pixels back and may write them as a PNG. Without an attached window the
 * simulation and the particle count still run, and drawing is skipped. The scene lists hold
 * borrowed pointers and are rebuilt on every Render.
 */
#include "engine/render/RenderSystem.h"

#include <stb_image_write.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/TextFile.h"
#include "engine/core/Time.h"
#include "engine/platform/Advertisement.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameOverlay.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/GlRendererImpl.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"

namespace kx {

Color FrameCapture::Pixel(int x, int y) const {
  // Outside the image the answer is black, which also covers a capture that was never filled. Row
  // 0 is the bottom row.
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::Black();
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4u;
  return Color::FromBytes(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
}

RenderSystem::RenderSystem() = default;
RenderSystem::~RenderSystem() = default;

// The backend is set up in a local first, so a failed Init leaves any earlier backend and window
// in place. The window isn't owned and must stay alive until DetachWindow.
std::string RenderSystem::AttachWindow(Window& window) {
  auto backend = std::make_unique<Backend>();
  std::string error = backend->Init(window, programCacheDir_);
  if (!error.empty()) return "renderer: " + error;
  backend_ = std::move(backend);
  window_ = &window;
  Log::Info("renderer: " + window.Description());
  return {};
}

int RenderSystem::ProgramsCompiled() const { return backend_ ? backend_->impl->programsCompiled : 0; }
// A driver may offer the binary calls yet report no formats, so both are checked, along with a
// cache directory.
bool RenderSystem::CachesPrograms() const {
  return backend_ && !backend_->impl->cacheDir.empty() && backend_->impl->binaryFormats > 0 &&
         gl::GetProgramBinary && gl::ProgramBinary;
}
int RenderSystem::ProgramsFromCache() const { return backend_ ? backend_->impl->programsFromCache : 0; }

void RenderSystem::DetachWindow() {
  backend_.reset();
  window_ = nullptr;
}

void RenderSystem::WaitForFrame() {
  if (backend_) backend_->Finish();
}

void RenderSystem::RequestCapture(std::string pngPath) {
  captureNext_ = true;
  capturePath_ = std::move(pngPath);
}

bool RenderSystem::WritePng(const FrameCapture& c, const std::string& path, std::string& error) {
  if (c.width <= 0 || c.height <= 0 || c.rgba.size() < static_cast<size_t>(c.width) * c.height * 4u) {
    error = "screenshot \"" + path + "\": there is no captured frame";
    return false;
  }
  // Captures are bottom row first; image files are top row first. The image is encoded in memory
  // and written by a writer that checks every write and the close.
  std::string png;
  auto append = [](void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  // This is a global switch in stb, so it is put back right after encoding, before the failure
  // check can return.
  stbi_flip_vertically_on_write(1);
  int ok = stbi_write_png_to_func(append, &png, c.width, c.height, 4, c.rgba.data(), c.width * 4);
  stbi_flip_vertically_on_write(0);
  if (!ok) {
    error = "screenshot \"" + path + "\": the image could not be encoded";
    return false;
  }
  std::string why;
  if (!WriteWholeFile(path, png, why)) {
    error = "screenshot \"" + path + "\": " + why;
    return false;
  }
  return true;
}

void RenderSystem::Scene::Clear() {
  cameras.clear();
  lights.clear();
  meshes.clear();
  lines.clear();
  particles.clear();
}

void RenderSystem::CollectScene(World& world, Scene& out) {
  out.Clear();
  for (RenderComponent* rc : world.ComponentsOf<RenderComponent>()) {
    // Skipped particle systems aren't simulated either, so an inactive one stays frozen until it
    // is enabled again.
    if (!rc->gameObject()->activeInHierarchy() || !rc->isActiveAndEnabled()) continue;
    {
      // The casts are unchecked: a class that returns Camera from Kind must really derive from
      // Camera, and likewise for the others.
      switch (rc->Kind()) {
        case RenderKind::Camera:
          out.cameras.push_back(static_cast<Camera*>(rc));
          break;
        case RenderKind::Light:
          out.lights.push_back(static_cast<Light*>(rc));
          break;
        case RenderKind::Mesh:
          out.meshes.push_back(static_cast<MeshRenderer*>(rc));
          break;
        case RenderKind::Line:
          out.lines.push_back(static_cast<LineRenderer*>(rc));
          break;
        case RenderKind::Particles:
          out.particles.push_back(static_cast<ParticleSystem*>(rc));
          break;
      }
    }
  }
  SortCameras(out.cameras);
}

// The lowest depth comes first, and a stable sort keeps scan order among equals, so cameras of the
// same depth don't swap places.
void RenderSystem::SortCameras(std::vector<Camera*>& cameras) {
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

void RenderSystem::Render(World& world) {
  CollectScene(world, scene_);
  // Particles move in scaled time, with or without a window.
  float dt = world.time().deltaTime;
  for (ParticleSystem* ps : scene_.particles) ps->Simulate(dt);

  stats_ = {};
  if (!backend_ || !window_) {
    for (ParticleSystem* ps : scene_.particles) stats_.particles += ps->particleCount();
    // Dropping the request here gives one warning per request, and stops a window attached later
    // from taking an old screenshot.
    if (captureNext_) {
      Log::Warning("renderer: a screenshot was asked for but there is no window to read");
      captureNext_ = false;
    }
    return;
  }
  int w = window_->Width(), h = window_->Height();
  // A provider, when set, wins over the fixed overlay. It is called after the particles have
  // moved.
  const UIDrawList* ui = overlayProvider_ ? overlayProvider_() : overlay_;
  // The list is reused between frames, so without this the old commands would pile up.
  systemOverlay_.Clear();
  Advertisement::AppendOverlay(systemOverlay_, static_cast<float>(w), static_cast<float>(h),
                               world.time().unscaledTime);
  if (frameOverlay_) AppendFrameOverlay(systemOverlay_, *frameOverlay_, static_cast<float>(w), static_cast<float>(h));
  backend_->DrawFrame(scene_, w, h, scale_.Current(), ui,
                      systemOverlay_.commands.empty() ? nullptr : &systemOverlay_, stats_);
  // Must come before SwapBuffers, after which the back buffer's contents are undefined. With an
  // empty path the pixels just stay in capture_.
  if (captureNext_) {
    captureNext_ = false;
    backend_->ReadPixels(capture_, w, h);
    if (!capturePath_.empty()) {
      std::string error;
      if (WritePng(capture_, capturePath_, error)) {
        Log::Info("screenshot written to " + capturePath_);
        ++capturesWritten_;
      } else {
        Log::Error(error);
        captureError_ = error;
      }
    }
  }
  if (swapBuffers) window_->SwapBuffers();
}

void RenderSystem::OnComponentDestroyed(Component*) {
  // The scene is scanned afresh each frame, so there is nothing to forget here.
}

// Shrinks an RGBA image by a power of two. The output is resized before the source is read, so
// rgba must not point into out.
void ReduceTexturePixels(const uint8_t* rgba, int width, int height, int reduction, std::vector<uint8_t>& out,
                         int& outWidth, int& outHeight) {
  // A reduction of 2 divides by 4, making 100 x 50 into 25 x 12; 0 keeps the size. Neither side
  // goes below 1.
  int f = 1 << std::clamp(reduction, 0, 8);
  int w = std::max(1, width / f), h = std::max(1, height / f);
  // Each output pixel averages the block it covers (the last row and column take any remainder).
  out.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4u, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Integer bounds make neighbouring blocks meet without gaps or overlap. Going from 50 rows
      // to 12, most blocks are 4 rows high, but y = 5 covers rows 20 to 24.
      int x0 = x * width / w, x1 = std::max(x0 + 1, (x + 1) * width / w);
      int y0 = y * height / h, y1 = std::max(y0 + 1, (y + 1) * height / h);
      uint32_t sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 4; ++c)
            sum[c] +=
                rgba[(static_cast<size_t>(sy) * static_cast<size_t>(width) + static_cast<size_t>(sx)) * 4u +
                     static_cast<size_t>(c)];
      // At least 1, as each block spans at least one pixel. Adding half of it below rounds to
      // nearest: a sum of 10 over 4 pixels gives 12 / 4 = 3.
      uint32_t n = static_cast<uint32_t>((x1 - x0) * (y1 - y0));
      for (int c = 0; c < 4; ++c)
        out[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4u +
            static_cast<size_t>(c)] = static_cast<uint8_t>((sum[c] + n / 2) / n);
    }
  outWidth = w;
  outHeight = h;
}

}  // namespace kx
