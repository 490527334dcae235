/*
 * Formats the frame figures into five lines of text and appends them, over a translucent panel, to
 * a UI draw list. SmoothFrameOverlay blends each new sample into a running record, which can then
 * be passed to AppendFrameOverlay. Both work only on what they are given and keep no state between
 * calls.
 */
#include "engine/render/FrameOverlay.h"

#include <algorithm>
#include <cstdio>

#include "engine/platform/Advertisement.h"

namespace kx {

void AppendFrameOverlay(UIDrawList& list, const FrameOverlayData& d, float screenWidth, float height) {
  char lines[5][96];
  double fps = d.frameSeconds > 0.0 ? 1.0 / d.frameSeconds : 0.0;
  std::snprintf(lines[0], sizeof(lines[0]), "frame %.1f ms  %.0f fps  (target %d)", d.frameSeconds * 1e3, fps,
                d.targetFps);
  std::snprintf(lines[1], sizeof(lines[1]), "work %.1f ms", d.workSeconds * 1e3);
  std::snprintf(lines[2], sizeof(lines[2]), "game %.1f  physics %.1f  AI %.1f",
                d.split.Of(FrameCost::Game) * 1e3, d.split.Of(FrameCost::Physics) * 1e3,
                d.split.Of(FrameCost::AI) * 1e3);
  std::snprintf(lines[3], sizeof(lines[3]), "render %.1f ms  %d draws", d.split.Of(FrameCost::Render) * 1e3,
                d.drawCalls);
  std::snprintf(lines[4], sizeof(lines[4]), "render scale %.0f%%%s", d.renderScale * 100.0f,
                d.dynamicScale ? " (dynamic)" : "");
  const float lineHeight = 18.0f, width = 400.0f, pad = 8.0f;
  constexpr float kTopBand = 190.0f;  // the HUD's top row: radar, scores, hints, pause
  float panelHeight = 5.0f * lineHeight + 2.0f * pad;
  // y grows upwards. The panel is 5 * 18 + 16 = 106 high, so it goes under the top band only from
  // a height of 608, where its bottom still clears the middle by pad. At 1080 it spans 784 to 890;
  // on a shorter screen it moves up to the top edge.
  float top = height >= 2.0f * (kTopBand + panelHeight + pad) ? height - kTopBand : height - pad;
  float bottom = top - panelHeight;
  float left = std::max(0.0f, (screenWidth - width) * 0.5f);
  const Vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  const Vec2 panel[4] = {{left, bottom}, {left, top}, {left + width, top}, {left + width, bottom}};
  list.AddQuad(panel, uv, Color(0.0f, 0.0f, 0.0f, 0.6f));
  for (int i = 0; i < 5; ++i) {
    float y = top - pad - lineHeight * (static_cast<float>(i) + 0.5f);
    Advertisement::DrawBuiltinText(list, lines[i], {left + width * 0.5f, y}, 12.0f,
                                   i == 0 ? Color(1.0f, 0.9f, 0.4f, 1.0f) : Color::White());
  }
}

void SmoothFrameOverlay(FrameOverlayData& into, const FrameOverlayData& s, double keep) {
  // A figure still at zero takes the sample whole, so the first reading does not creep up from
  // nothing. After that, with keep at 0.9, 16 ms followed by a 26 ms sample gives 17 ms.
  auto mix = [keep](double& a, double b) { a = a <= 0.0 ? b : a * keep + b * (1.0 - keep); };
  mix(into.frameSeconds, s.frameSeconds);
  mix(into.workSeconds, s.workSeconds);
  for (int i = 0; i < static_cast<int>(FrameCost::Count); ++i) mix(into.split.seconds[i], s.split.seconds[i]);
  into.renderScale = s.renderScale;
  into.dynamicScale = s.dynamicScale;
  into.targetFps = s.targetFps;
  into.drawCalls = s.drawCalls;
}

}  // namespace kx
