/*
 * Keeps one advertisement's state in statics and draws it on request. Show stamps the unscaled
 * time, and AppendOverlay compares the time it is given with that stamp, so the advertisement
 * lapses by itself with no timer or callback. Initialize has to run before Show, which otherwise
 * logs an error and leaves the state alone.
 */
#include "engine/platform/Advertisement.h"

#include <stb/stb_easy_font.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace kx {

namespace {
Advertisement::TextDrawer gTextDrawer;

void AddRect(UIDrawList& list, float x0, float y0, float x1, float y1, Color c) {
  const Vec2 corners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  const Vec2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  list.AddQuad(corners, uvs, c);
}
}  // namespace

void Advertisement::Initialize(std::string_view gameId, bool testMode) {
  // An empty id only draws a warning; initialisation still goes ahead.
  if (gameId.empty()) Log::Warning("Advertisement.Initialize: the game id is empty");
  gameId_ = std::string(gameId);
  testMode_ = testMode;
  initialized_ = true;
  Log::Info("Advertisement: initialised for game " + gameId_ + (testMode ? " in test mode" : ""));
}

void Advertisement::Show() {
  if (!initialized_) {
    Log::Error("Advertisement.Show: called before Advertisement.Initialize; nothing shown");
    return;
  }
  // Calling this while an advertisement is up restarts its full time and counts as another
  // showing.
  shownAt_ = Time::UnscaledTime();
  ++showCount_;
}

bool Advertisement::IsShowing(float unscaledTime) {
  // A negative stamp means nothing has been shown. The end is exclusive: shown at 10, it covers 10
  // up to but not including 12.
  return shownAt_ >= 0.0f && unscaledTime >= shownAt_ && unscaledTime < shownAt_ + ShowSeconds;
}

bool Advertisement::IsShowing() { return IsShowing(Time::UnscaledTime()); }

void Advertisement::AppendOverlay(UIDrawList& list, float w, float h, float unscaledTime) {
  if (!IsShowing(unscaledTime)) return;
  AddRect(list, 0, 0, w, h, Color(0.0f, 0.0f, 0.0f, 0.6f));
  // On a 1000 x 800 screen the panel is 600 x 400 with its corner at (200, 200), and the label is
  // 48 high. The quads are appended back to front: dimming, panel, strip, label.
  float pw = w * 0.6f, ph = h * 0.5f;
  float x0 = (w - pw) * 0.5f, y0 = (h - ph) * 0.5f;
  AddRect(list, x0, y0, x0 + pw, y0 + ph, Color(0.12f, 0.13f, 0.16f, 0.95f));
  AddRect(list, x0, y0 + ph - 6.0f, x0 + pw, y0 + ph, Color(0.95f, 0.75f, 0.1f, 1.0f));
  const char* label = "Test advertisement";
  Vec2 centre{w * 0.5f, h * 0.5f};
  float size = ph * 0.12f;
  Color white = Color::White();
  // Calling an empty std::function throws, so this test is needed; installing an empty drawer
  // brings the built-in font back.
  if (gTextDrawer) {
    gTextDrawer(list, label, centre, size, white);
  } else {
    DrawBuiltinText(list, label, centre, size, white);
  }
}

void Advertisement::SetTextDrawer(TextDrawer drawer) { gTextDrawer = std::move(drawer); }

void Advertisement::DrawBuiltinText(UIDrawList& list, std::string_view text, Vec2 centre, float pixelHeight,
                                    Color color) {
  // The copy gives the font calls the terminating null that a string_view need not have, and lets
  // characters be replaced. Replacement goes byte by byte, so a two-byte UTF-8 letter becomes two
  // question marks, and a line break becomes one.
  std::string s(text);
  // The built-in font covers printable ASCII only.
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
  // The built-in font is about 7 units tall, y down, 16 bytes per vertex.
  struct FontVertex {
    float x, y, z;
    unsigned char rgba[4];
  };
  static thread_local std::vector<FontVertex> buffer;
  // Sized in vertices: 18 characters give 18 * 70 + 16 = 1276. The buffer is kept per thread, so
  // later calls reuse its storage.
  buffer.resize(s.size() * 70 + 16);
  int quads = stb_easy_font_print(0, 0, s.data(), nullptr, buffer.data(),
                                  static_cast<int>(buffer.size() * sizeof(FontVertex)));
  float scale = pixelHeight / 7.0f;
  float width = static_cast<float>(stb_easy_font_width(s.data())) * scale;
  // y grows upwards in the draw list, so the top edge is the centre plus half the height.
  float left = centre.x - width * 0.5f, top = centre.y + pixelHeight * 0.5f;
  const Vec2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int q = 0; q < quads; ++q) {
    // Four vertices make one upright rectangle, so opposite corners 0 and 2 describe it.
    // Subtracting from top flips the font's y: with top 100 and scale 2, font rows 0 to 1 become
    // 98 to 100.
    const FontVertex* v = &buffer[static_cast<size_t>(q) * 4];
    float x0 = left + v[0].x * scale, x1 = left + v[2].x * scale;
    float y0 = top - v[2].y * scale, y1 = top - v[0].y * scale;
    const Vec2 corners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    list.AddQuad(corners, uvs, color);
  }
}

void Advertisement::Reset() {
  initialized_ = false;
  testMode_ = false;
  gameId_.clear();
  // Back to the never-shown mark, which also ends an advertisement still on screen. An installed
  // text drawer stays.
  shownAt_ = -1.0f;
  showCount_ = 0;
}

}  // namespace kx
