/*
 * Lays out the frame overlay at three window sizes and checks, from the bounding box of its
 * vertices, that it is centred and keeps clear of the top 180 pixels and the crosshair.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "engine/render/FrameOverlay.h"

namespace kx {
namespace {

// The bounding box of everything the overlay drew, in screen pixels (origin bottom-left).
struct Box {
  // Starts inside out, so the first vertex sets all four edges; an empty list would leave it so.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
Box Drawn(const UIDrawList& list) {
  Box b;
  for (const UIVertex& v : list.vertices) {
    b.x0 = std::min(b.x0, v.pos.x), b.y0 = std::min(b.y0, v.pos.y);
    b.x1 = std::max(b.x1, v.pos.x), b.y1 = std::max(b.y1, v.pos.y);
  }
  return b;
}

TEST(FrameOverlayTest, ThePanelAndItsTextSitCentredBetweenTheTopBandAndTheCrosshair) {
  FrameOverlayData d;
  d.frameSeconds = 1.0 / 30.0;
  d.targetFps = 60;
  for (auto [w, h] : {std::pair{1280.0f, 720.0f}, {1920.0f, 1080.0f}, {1024.0f, 768.0f}}) {
    UIDrawList list;
    AppendFrameOverlay(list, d, w, h);
    ASSERT_FALSE(list.vertices.empty());
    Box b = Drawn(list);
    // Equal margins mean x0 = w - x1, so the edges add up to the width.
    EXPECT_NEAR(b.x0 + b.x1, w, 2.0f) << "centred, " << w;
    EXPECT_LE(b.y1, h - 180.0f) << "the top band (radar, scores, pause) stays clear, " << h;
    EXPECT_GT(b.y0, h * 0.5f + 20.0f) << "and so does the crosshair, " << h;
  }
}

}  // namespace
}  // namespace kx
