#pragma once
// The GL side of the render system (private to engine/render). No GL header here.
#include <memory>
#include <string>

#include "engine/render/RenderSystem.h"

namespace kx {

struct RenderSystem::Backend {
  struct Impl;
  std::unique_ptr<Impl> impl;

  Backend();
  ~Backend();
  std::string Init(Window& window, const std::string& programCacheDir);
  void DrawFrame(const Scene& scene, int width, int height, float scale, const UIDrawList* ui,
                 const UIDrawList* system, RenderStats& stats);
  void Finish();
  void ReadPixels(FrameCapture& out, int width, int height);
};

}  // namespace kx
