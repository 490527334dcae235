#pragma once
// The frame-time overlay (F3): frame time and rate, the split between game, physics, AI and
// render, the render scale and the frame rate aimed at, drawn over everything at full resolution.
#include "engine/scene/World.h"
#include "engine/ui/DrawList.h"

namespace kx {

struct FrameOverlayData {
  double frameSeconds = 0.0;  // smoothed time between frames
  double workSeconds = 0.0;   // smoothed time spent on a frame before pacing
  FrameProfile split;         // smoothed
  float renderScale = 1.0f;
  bool dynamicScale = false;
  int targetFps = 0;
  int drawCalls = 0;
};

// Appends the overlay's panel and lines to `list`, centred across a `width` by `height` screen,
// below the top band where the levels keep their radar, scores, hints and pause buttons, and
// above the crosshair.
void AppendFrameOverlay(UIDrawList& list, const FrameOverlayData& data, float width, float height);

// Exponential smoothing of the overlay's figures, so they can be read.
void SmoothFrameOverlay(FrameOverlayData& into, const FrameOverlayData& sample, double keep = 0.9);

}  // namespace kx
