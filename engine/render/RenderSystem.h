#pragma once
// The render system: finds the scene's cameras, lights and renderers each frame, runs particle
// simulation (also headless), and draws through the GL backend when a window is attached.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Texture.h"
#include "engine/render/RenderScale.h"
#include "engine/scene/World.h"
#include "engine/ui/DrawList.h"

namespace kx {

class Window;
class Camera;
class Light;
class MeshRenderer;
class LineRenderer;
class ParticleSystem;
struct FrameOverlayData;

struct RenderStats {
  int cameras = 0;
  int drawCalls = 0;
  int instances = 0;  // mesh instances drawn, summed over cameras
  int culled = 0;     // mesh instances outside every view
  int triangles = 0;
  int particles = 0;
  int lines = 0;
  int shadowRedraws = 0;
  int instanceUploads = 0;  // times the instance buffer was sent afresh
  int viewWidth = 0,
      viewHeight = 0;  // the 3D view's drawn size  // times the still casters' shadow map was drawn afresh
};

struct FrameCapture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // bottom row first
  // Colour at a pixel, origin bottom-left; black outside.
  Color Pixel(int x, int y) const;
};

class RenderSystem : public Subsystem {
 public:
  RenderSystem();
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  // Starts drawing into the window. Empty on success, else a one-line reason (shaders that do not
  // build, a missing entry point).
  std::string AttachWindow(Window& window);
  // Where linked shader programs are kept between runs (none by default); set before AttachWindow.
  void SetProgramCacheDir(std::string dir) { programCacheDir_ = std::move(dir); }
  // Programs built from source and loaded from the cache since the window was attached.
  int ProgramsCompiled() const;
  int ProgramsFromCache() const;
  // Whether programs go to the cache folder: one is set and the driver hands out binaries.
  bool CachesPrograms() const;
  void DetachWindow();
  bool HasWindow() const { return backend_ != nullptr; }

  // Screen-space geometry drawn over the scene, with alpha blending; the list must outlive the frame.
  void SetOverlay(const UIDrawList* list) { overlay_ = list; }
  // Asked each frame for the overlay; takes precedence over SetOverlay.
  void SetOverlayProvider(std::function<const UIDrawList*()> provider) {
    overlayProvider_ = std::move(provider);
  }

  // The frame-time overlay's figures, drawn over everything while set (null: hidden).
  void SetFrameOverlay(const FrameOverlayData* data) { frameOverlay_ = data; }

  // Reads back the next drawn frame; with a path, also writes it as a PNG.
  void RequestCapture(std::string pngPath = {});
  const FrameCapture& LastCapture() const { return capture_; }
  // Why the last requested screenshot file could not be written (empty when every one was), and
  // how many were.
  const std::string& CaptureError() const { return captureError_; }
  int CapturesWritten() const { return capturesWritten_; }
  static bool WritePng(const FrameCapture& capture, const std::string& path, std::string& error);

  // Blocks until the GPU has finished every frame drawn so far (benchmarks time drawing, not queueing).
  void WaitForFrame();

  // Whether Render swaps the window's buffers after drawing (the app may want to do it itself).
  bool swapBuffers = true;

  const RenderStats& Stats() const { return stats_; }

  // The 3D view's resolution as a fraction of the window's (the UI stays at full size).
  RenderScale& Scale() { return scale_; }
  const RenderScale& Scale() const { return scale_; }
  // The last frame's work time against its target, for the dynamic scale; called by the frame loop.
  void ReportFrameWork(double workSeconds, double targetSeconds) {
    scale_.Update(workSeconds, targetSeconds);
  }

  void Render(World& world) override;
  void OnComponentDestroyed(Component* c) override;

  // One scan of the scene, kept between frames to avoid reallocating.
  struct Scene {
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<MeshRenderer*> meshes;
    std::vector<LineRenderer*> lines;
    std::vector<ParticleSystem*> particles;
    void Clear();
  };
  static void CollectScene(World& world, Scene& out);
  // Cameras ordered for drawing: rising depth, then scene order.
  static void SortCameras(std::vector<Camera*>& cameras);

  // Draws `scene` alone, through its first camera, into a new picture of width x height whose
  // background is transparent; none without a window. For pictures made once, such as icons.
  TexturePtr Snapshot(const Scene& scene, int width, int height);

 private:
  struct Backend;
  std::unique_ptr<Backend> backend_;
  Window* window_ = nullptr;
  Scene scene_;
  const UIDrawList* overlay_ = nullptr;
  std::function<const UIDrawList*()> overlayProvider_;
  UIDrawList systemOverlay_;
  bool captureNext_ = false;
  std::string capturePath_;
  std::string captureError_;
  int capturesWritten_ = 0;
  FrameCapture capture_;
  RenderStats stats_;
  RenderScale scale_;
  std::string programCacheDir_;
  const FrameOverlayData* frameOverlay_ = nullptr;
};

// Box-filters RGBA8 pixels down by 2^reduction per side (never below 1 pixel), as texture uploads do
// for the quality setting.
void ReduceTexturePixels(const uint8_t* rgba, int width, int height, int reduction, std::vector<uint8_t>& out,
                         int& outWidth, int& outHeight);

}  // namespace kx
