#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "engine/render/FrameOverlay.h"

namespace kx {
namespace {

// The bounding box of everything the overlay drew, in screen pixels (origin bottom-left).
struct Box {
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

TEST(FrameOverlayTest, ThePanelAndItsTextSitAtTheTopRightClearOfTheTopLeftCorner) {
  FrameOverlayData d;
  d.frameSeconds = 1.0 / 30.0;
  d.targetFps = 60;
  for (auto [w, h] : {std::pair{1280.0f, 720.0f}, {1920.0f, 1080.0f}, {800.0f, 600.0f}}) {
    UIDrawList list;
    AppendFrameOverlay(list, d, w, h);
    ASSERT_FALSE(list.vertices.empty());
    Box b = Drawn(list);
    EXPECT_LE(b.x1, w) << w;
    EXPECT_GT(b.x1, w - 20.0f) << "against the right edge, " << w;
    EXPECT_LE(b.y1, h) << h;
    EXPECT_GT(b.y1, h - 20.0f) << "against the top edge, " << h;
    EXPECT_GT(b.x0, 300.0f) << "the top-left corner (the levels' radar) stays clear, " << w;
  }
}

}  // namespace
}  // namespace kx
