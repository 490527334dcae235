#pragma once
// Fonts rasterised on demand into one atlas texture per pixel size, and the text layout used by UI
// texts, the immediate-mode Gui and 3D labels.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Texture.h"
#include "engine/math/Math.h"

namespace kx {

class Font {
 public:
  // Null when the file cannot be read or is not a font; the error names the path.
  static std::shared_ptr<Font> Load(const std::string& path);
  // The game's own blocky face (capitals, digits, punctuation), for when no font file can be used.
  static std::shared_ptr<Font> BuiltIn();
  bool IsBuiltIn() const;
  // Why `bytes` cannot be handed to the glyph reader (a table past the end of the file, a missing
  // table), or empty when every table it reads lies inside the data.
  static std::string TableProblem(const std::vector<uint8_t>& bytes);
  ~Font();

  const std::string& Path() const { return path_; }

  // A glyph's box in pixels relative to the pen on the baseline (y up), and its place in the atlas.
  struct Glyph {
    float advance = 0.0f;
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    int atlasX = 0, atlasY = 0, width = 0, height = 0;  // atlasY counts from the atlas top
    bool visible = false;
  };
  // Rasterises the glyph into the atlas of that size the first time it is asked for.
  const Glyph& GetGlyph(uint32_t codepoint, int pixelSize);
  float Kerning(uint32_t a, uint32_t b, int pixelSize);
  float Ascent(int pixelSize);
  float Descent(int pixelSize);  // negative
  float LineHeight(int pixelSize);
  // The atlas of a pixel size: white, alpha = coverage. Null before any glyph of that size.
  const Texture* Atlas(int pixelSize) const;
  // Texture coordinates of a glyph in its atlas (bottom-left, top-right).
  void GlyphUV(const Glyph& g, int pixelSize, Vec2& uvMin, Vec2& uvMax) const;
  // Counts the atlases replaced by taller ones: a layout made before a change has stale coordinates.
  uint32_t AtlasGeneration() const { return atlasGeneration_; }

  static constexpr int kMinPixelSize = 1;
  static constexpr int kMaxPixelSize = 256;

 private:
  Font() = default;
  struct Bucket;
  Bucket& GetBucket(int pixelSize);
  bool Place(Bucket& b, int w, int h, int& x, int& y);

  std::string path_;
  std::vector<uint8_t> data_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::map<int, std::unique_ptr<Bucket>> buckets_;
  std::vector<uint8_t> scratch_;
  uint32_t atlasGeneration_ = 0;
  bool atlasFullReported_ = false;
};

using FontPtr = std::shared_ptr<Font>;

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

struct TextStyle {
  int fontSize = 14;
  Color color = Color::White();
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool bold = false;
  bool richText = true;
  bool wrap = true;              // break lines to the rectangle's width
  bool truncateVertical = true;  // drop lines that do not fit the rectangle's height
  float lineSpacing = 1.0f;
  bool bestFit = false;  // the largest size in minSize..maxSize that fits
  int minSize = 10;
  int maxSize = 40;
  bool operator==(const TextStyle&) const = default;
};

// The faces a layout may use; bold falls back to regular.
struct FontSet {
  Font* regular = nullptr;
  Font* bold = nullptr;
  bool operator==(const FontSet&) const = default;
};

struct GlyphQuad {
  Vec2 corners[4];  // bottom-left, top-left, top-right, bottom-right
  Vec2 uvs[4];
  Color color;
  const Texture* texture = nullptr;
};

// The laid-out text. The scratch vectors keep their capacity between layouts.
struct TextLayout {
  std::vector<GlyphQuad> quads;
  int fontSize = 0;     // the size used (differs from the style's with best fit)
  int lineCount = 0;    // lines shown
  float width = 0.0f;   // widest line shown
  float height = 0.0f;  // of the lines shown

  struct Char {
    uint32_t cp;
    Color color;
    bool bold;
  };
  struct Line {
    size_t begin, end;
    float width;
  };
  std::vector<Char> chars;
  std::vector<Line> lines;
};

// Lays `text` out in `rect` (units of the rectangle; y up). pixelsPerUnit picks the atlas size so that
// glyphs stay sharp on a scaled canvas. With no regular font nothing is produced.
void LayoutText(const FontSet& fonts, std::string_view text, const TextStyle& style, Rect rect,
                float pixelsPerUnit, TextLayout& out);

// A layout kept until its text, style, rectangle, scale or fonts change (or a font's atlas grows), so
// an unchanged label is not laid out again every frame.
class CachedTextLayout {
 public:
  // The layout of these inputs: the kept one when they are the same as last time.
  const TextLayout& Get(const FontSet& fonts, std::string_view text, const TextStyle& style, Rect rect,
                        float pixelsPerUnit);
  const TextLayout& Last() const { return layout_; }
  int Layouts() const { return layouts_; }  // how many times it was laid out

 private:
  TextLayout layout_;
  bool valid_ = false;
  std::string text_;
  TextStyle style_;
  Rect rect_{};
  float pixelsPerUnit_ = 0.0f;
  FontSet fonts_;
  uint32_t regularGeneration_ = 0, boldGeneration_ = 0;
  int layouts_ = 0;
};

// The text with its rich-text tags removed.
std::string StripRichText(std::string_view text);

}  // namespace kx
