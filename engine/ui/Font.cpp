/*
 * Rasterises glyphs on demand into one alpha atlas per pixel size and lays text out as textured
 * quads. Load checks the font's tables before the TrueType reader uses them, and BuiltIn supplies
 * a grid face that needs no file. LayoutText parses text into styled characters, breaks them into
 * lines and asks GetGlyph for each one, which may grow the atlas and raise the font's atlas
 * generation. CachedTextLayout compares that generation with the one it saw, so it redoes layouts
 * whose texture coordinates went stale. Sizes are clamped on entry, so metrics, glyphs and atlas
 * of one size share a bucket.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/TextFile.h"
#include "engine/ui/BuiltInFace.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace kx {

// The reader's info points into the font's data_ rather than copying it, so those bytes must stay
// unmoved for as long as this is used. For the built-in face info is never initialised, and the
// builtIn flag must be tested before any stbtt call.
struct Font::Impl {
  stbtt_fontinfo info;
  int ascent = 0, descent = 0, lineGap = 0;
  bool builtIn = false;  // the blocky face: metrics in grid cells, no glyph reader
};

struct Font::Bucket {
  float scale = 0.0f;
  TexturePtr atlas;
  // Atlases replaced by a taller one stay alive: quads laid out earlier this frame still point at them.
  std::vector<TexturePtr> retired;
  // The next free spot: glyphs fill a shelf from left to right, shelfH is the tallest so far on
  // it, and a one-pixel gap separates neighbours and edges.
  int shelfX = 1, shelfY = 1, shelfH = 0;  // shelf packing, y from the top
  std::unordered_map<uint32_t, Glyph> glyphs;
};

namespace {
constexpr int kAtlasWidth = 512;
constexpr int kAtlasStartHeight = 128;
constexpr int kAtlasMaxHeight = 4096;

int ClampSize(int px) { return Mathf::Clamp(px, Font::kMinPixelSize, Font::kMaxPixelSize); }
}  // namespace

Font::~Font() = default;

// Returns the first structural problem found, or an empty string when the checks pass. The checks
// build on one another, each making sure that bytes read further down exist, so their order
// matters.
std::string Font::TableProblem(const std::vector<uint8_t>& bytes) {
  const uint8_t* d = bytes.data();
  const size_t size = bytes.size();
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(d[at] << 8 | d[at + 1]); };
  auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
  if (size < 12) return "too short for a font";
  uint32_t tag = u32(0);
  if (tag == 0x74746366u) {  // a collection: its first font is used
    // The first font's offset sits in bytes 12 to 15 of a collection, which the 12-byte check
    // above does not cover.
    if (size < 16) return "the collection header runs past the end of the file";
    if (u32(8) < 1) return "the collection holds no font";
  }
  int start = stbtt_GetFontOffsetForIndex(d, 0);
  if (start < 0) return "not a TrueType or OpenType font";
  size_t base = static_cast<size_t>(start);
  if (base + 12 > size) return "the font header runs past the end of the file";
  size_t count = u16(base + 4);
  if (base + 12 + 16 * count > size) return "the table directory runs past the end of the file";
  struct Table {
    size_t offset = 0, length = 0;
    bool found = false;
  };
  auto find = [&](const char* name) {
    Table t;
    for (size_t i = 0; i < count; ++i) {
      size_t rec = base + 12 + 16 * i;
      if (std::memcmp(d + rec, name, 4) != 0) continue;
      t.offset = u32(rec + 8);
      t.length = u32(rec + 12);
      t.found = true;
      break;
    }
    return t;
  };
  for (size_t i = 0; i < count; ++i) {
    size_t rec = base + 12 + 16 * i;
    size_t offset = u32(rec + 8), length = u32(rec + 12);
    // Offsets count from the start of the file. Comparing length with size - offset avoids a sum
    // that could wrap: in a 1000-byte file, offset 900 leaves room for 100 bytes.
    if (offset > size || length > size - offset)
      return "table '" + std::string(reinterpret_cast<const char*>(d + rec), 4) +
             "' runs past the end of the file";
  }
  struct Need {
    const char* name;
    // Enough for the fields read below: the metric count in hhea ends at byte 36 and the glyph
    // count in maxp at byte 6.
    size_t minLength;
  } const needs[] = {{"cmap", 4}, {"head", 54}, {"hhea", 36}, {"hmtx", 4}, {"maxp", 6}};
  for (const Need& n : needs) {
    Table t = find(n.name);
    if (!t.found) return std::string("the font has no '") + n.name + "' table";
    if (t.length < n.minLength) return std::string("table '") + n.name + "' is too short";
  }
  Table cmap = find("cmap"), hhea = find("hhea"), hmtx = find("hmtx"), maxp = find("maxp"),
        head = find("head");
  size_t subtables = u16(cmap.offset + 2);
  if (4 + 8 * subtables > cmap.length) return "table 'cmap' lists more subtables than it holds";
  for (size_t i = 0; i < subtables; ++i) {
    size_t sub = u32(cmap.offset + 4 + 8 * i + 4);
    if (sub + 4 > cmap.length) return "a 'cmap' subtable lies outside its table";
  }
  size_t metrics = u16(hhea.offset + 34);
  if (metrics == 0 || 4 * metrics > hmtx.length) return "table 'hmtx' is shorter than 'hhea' says";
  size_t glyphs = u16(maxp.offset + 4);
  Table loca = find("loca"), glyf = find("glyf");
  if (loca.found || glyf.found) {
    if (!loca.found || !glyf.found) return "the font has only one of its 'loca' and 'glyf' tables";
    size_t entry = u16(head.offset + 50) == 0 ? 2 : 4;
    // There is one entry more than there are glyphs, since a glyph ends where the next begins.
    // With 2-byte entries, 100 glyphs need 202 bytes.
    if ((glyphs + 1) * entry > loca.length) return "table 'loca' is shorter than the glyph count says";
    for (size_t g = 0; g <= glyphs; ++g) {
      size_t at = loca.offset + g * entry;
      // Short entries store half the offset, so 150 means byte 300. A value equal to the table's
      // length is allowed, as the end of the last glyph.
      size_t value = entry == 2 ? 2 * u16(at) : u32(at);
      if (value > glyf.length) return "glyph " + std::to_string(g) + " lies outside table 'glyf'";
    }
  } else if (!find("CFF ").found) {
    return "the font has no glyph outlines";
  }
  return {};
}

std::shared_ptr<Font> Font::Load(const std::string& path) {
  std::string text, why;
  if (!ReadRegularFile(path, text, why)) {
    Log::Error("Font not found: " + path + " (" + why + ")");
    return nullptr;
  }
  std::shared_ptr<Font> font(new Font());
  font->path_ = path;
  font->data_.assign(text.begin(), text.end());
  font->impl_ = std::make_unique<Impl>();
  // The glyph reader trusts every offset in the file: a damaged file is refused before it reads one.
  std::string problem = TableProblem(font->data_);
  int offset = problem.empty() ? stbtt_GetFontOffsetForIndex(font->data_.data(), 0) : -1;
  if (offset < 0 || !stbtt_InitFont(&font->impl_->info, font->data_.data(), offset)) {
    Log::Error("Not a usable font file: " + path + (problem.empty() ? "" : " (" + problem + ")"));
    return nullptr;
  }
  stbtt_GetFontVMetrics(&font->impl_->info, &font->impl_->ascent, &font->impl_->descent,
                        &font->impl_->lineGap);
  return font;
}

std::shared_ptr<Font> Font::BuiltIn() {
  std::shared_ptr<Font> font(new Font());
  font->path_ = "(built-in face)";
  font->impl_ = std::make_unique<Impl>();
  font->impl_->builtIn = true;
  font->impl_->ascent = builtin_face::kRows;
  font->impl_->descent = -builtin_face::kDescent;
  return font;
}

bool Font::IsBuiltIn() const { return impl_->builtIn; }

// Expects a size already clamped. A new bucket has only its scale; the atlas waits for the first
// glyph with pixels.
Font::Bucket& Font::GetBucket(int pixelSize) {
  auto& slot = buckets_[pixelSize];
  if (!slot) {
    slot = std::make_unique<Bucket>();
    // Like a font file's, the size in pixels spans the ascent and the descent.
    slot->scale = impl_->builtIn ? static_cast<float>(pixelSize) / (impl_->ascent - impl_->descent)
                                 : stbtt_ScaleForPixelHeight(&impl_->info, static_cast<float>(pixelSize));
  }
  return *slot;
}

float Font::Ascent(int px) { return impl_->ascent * GetBucket(ClampSize(px)).scale; }
float Font::Descent(int px) { return impl_->descent * GetBucket(ClampSize(px)).scale; }
float Font::LineHeight(int px) {
  return (impl_->ascent - impl_->descent + impl_->lineGap) * GetBucket(ClampSize(px)).scale;
}

float Font::Kerning(uint32_t a, uint32_t b, int px) {
  if (impl_->builtIn) return 0.0f;
  return stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(a), static_cast<int>(b)) *
         GetBucket(ClampSize(px)).scale;
}

const Texture* Font::Atlas(int px) const {
  auto it = buckets_.find(ClampSize(px));
  return it == buckets_.end() ? nullptr : it->second->atlas.get();
}

// Turns the glyph's cell, counted from the atlas top, into bottom-up texture coordinates using the
// current height. A glyph 10 high at atlasY 1 in a 128-high atlas spans v from 117/128 to 127/128.
// Stored pixel positions stay right when the atlas grows, but coordinates computed earlier fit
// only the old texture.
void Font::GlyphUV(const Glyph& g, int px, Vec2& uvMin, Vec2& uvMax) const {
  const Texture* t = Atlas(px);
  if (!t) return;
  float w = static_cast<float>(t->Width()), h = static_cast<float>(t->Height());
  uvMin = {g.atlasX / w, (h - static_cast<float>(g.atlasY + g.height)) / h};
  uvMax = {(g.atlasX + g.width) / w, (h - static_cast<float>(g.atlasY)) / h};
}

// Finds room for a w by h glyph and sets x and y to its top-left, or returns false when it is too
// wide or the atlas may not grow further. After a 10-wide glyph at x 1 the next starts at x 12.
bool Font::Place(Bucket& b, int w, int h, int& x, int& y) {
  if (w + 2 > kAtlasWidth) return false;
  if (b.shelfX + w + 1 > kAtlasWidth) {
    b.shelfY += b.shelfH + 1;
    b.shelfX = 1;
    b.shelfH = 0;
  }
  while (b.shelfY + h + 1 > b.atlas->Height()) {
    int oldH = b.atlas->Height();
    if (oldH * 2 > kAtlasMaxHeight) return false;
    // Rows are stored bottom-up, so the old rows move up by the added height.
    auto grown = std::make_shared<Texture>(kAtlasWidth, oldH * 2, b.atlas->Name());
    auto& dst = grown->Pixels();
    // Coverage lives in alpha, so unused area must start at 0 to stay invisible.
    for (size_t i = 0; i < dst.size(); i += 4) dst[i + 3] = 0;
    const auto& src = b.atlas->Pixels();
    std::memcpy(dst.data() + static_cast<size_t>(oldH) * kAtlasWidth * 4, src.data(), src.size());
    grown->filterPoint = b.atlas->filterPoint;
    grown->repeat = false;
    b.retired.push_back(std::move(b.atlas));
    b.atlas = std::move(grown);
    // One counter serves all sizes, so growth at one size also makes cached layouts at other sizes
    // of this font run again.
    ++atlasGeneration_;
  }
  x = b.shelfX;
  y = b.shelfY;
  b.shelfX += w + 1;
  b.shelfH = std::max(b.shelfH, h);
  return true;
}

// Returns the cached glyph or builds it. The reference stays good while further glyphs are added,
// since an unordered_map never moves its elements.
const Font::Glyph& Font::GetGlyph(uint32_t cp, int pixelSize) {
  int px = ClampSize(pixelSize);
  Bucket& b = GetBucket(px);
  auto it = b.glyphs.find(cp);
  if (it != b.glyphs.end()) return it->second;

  Glyph g;
  int advance = 0, lsb = 0;
  int cpi = static_cast<int>(cp);
  int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
  const uint8_t* rows = nullptr;
  if (impl_->builtIn) {
    // Boxes in pixels, y down from the baseline as the glyph reader gives them.
    rows = builtin_face::Rows(cp);
    g.advance = builtin_face::kAdvance * b.scale;
    bool blank = true;
    for (int r = 0; r < builtin_face::kRows; ++r) blank = blank && rows[r] == 0;
    if (!blank) {
      // Half a cell of space is left before the glyph, and the max calls keep at least one pixel
      // each way at tiny sizes. iy1 stays 0, so the box stands on the baseline.
      ix0 = static_cast<int>(std::lround(0.5f * b.scale));
      ix1 = ix0 + std::max(1, static_cast<int>(std::lround(builtin_face::kColumns * b.scale)));
      iy0 = -std::max(1, static_cast<int>(std::lround(builtin_face::kRows * b.scale)));
    }
  } else {
    stbtt_GetCodepointHMetrics(&impl_->info, cpi, &advance, &lsb);
    g.advance = advance * b.scale;
    stbtt_GetCodepointBitmapBox(&impl_->info, cpi, b.scale, b.scale, &ix0, &iy0, &ix1, &iy1);
  }
  int w = ix1 - ix0, h = iy1 - iy0;
  if (w > 0 && h > 0) {
    if (!b.atlas) {
      b.atlas = std::make_shared<Texture>(kAtlasWidth, kAtlasStartHeight, "font atlas " + std::to_string(px));
      auto& p = b.atlas->Pixels();
      for (size_t i = 0; i < p.size(); i += 4) p[i + 3] = 0;
      b.atlas->repeat = false;
    }
    int ax = 0, ay = 0;
    if (Place(b, w, h, ax, ay)) {
      scratch_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
      if (rows) {
        // Each pixel takes the grid cell under its centre.
        for (int r = 0; r < h; ++r) {
          int cellRow = std::min(builtin_face::kRows - 1, r * builtin_face::kRows / h);
          for (int c = 0; c < w; ++c) {
            int cellColumn = std::min(builtin_face::kColumns - 1, c * builtin_face::kColumns / w);
            // The leftmost column is the highest of the kColumns bits, hence the reversed shift.
            if (rows[cellRow] >> (builtin_face::kColumns - 1 - cellColumn) & 1)
              scratch_[static_cast<size_t>(r * w + c)] = 255;
          }
        }
      } else {
        stbtt_MakeCodepointBitmap(&impl_->info, scratch_.data(), w, h, w, b.scale, b.scale, cpi);
      }
      // Fetched after Place, which may have swapped in a taller atlas.
      auto& p = b.atlas->Pixels();
      int atlasH = b.atlas->Height();
      for (int r = 0; r < h; ++r) {
        // Glyph rows run downward but texture rows upward: at ay 1 in a 128-high atlas, the
        // glyph's top row lands on row 126.
        int row = atlasH - 1 - (ay + r);
        for (int c = 0; c < w; ++c)
          p[(static_cast<size_t>(row) * kAtlasWidth + static_cast<size_t>(ax + c)) * 4 + 3] =
              scratch_[static_cast<size_t>(r * w + c)];
      }
      b.atlas->MarkDirty();
      g.x0 = static_cast<float>(ix0);
      g.x1 = static_cast<float>(ix1);
      // Stored with y up, so top and bottom change sign and swap places: a box from iy0 -9 to iy1
      // 2 becomes y0 -2 and y1 9.
      g.y0 = static_cast<float>(-iy1);
      g.y1 = static_cast<float>(-iy0);
      g.atlasX = ax;
      g.atlasY = ay;
      g.width = w;
      g.height = h;
      g.visible = true;
    } else if (!atlasFullReported_) {
      // Reported once per font. The glyph is still cached with its advance, so text keeps its
      // spacing where it is not drawn.
      atlasFullReported_ = true;
      Log::Error("Font atlas full for " + path_ + " at " + std::to_string(px) +
                 " px; further glyphs are not drawn");
    }
  }
  return b.glyphs.emplace(cp, g).first->second;
}

namespace {

// Decodes one UTF-8 sequence; malformed bytes read as U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  auto c = static_cast<uint8_t>(s[i++]);
  if (c < 0x80) return c;
  // The lead byte gives the number of bytes that follow, and the mask below drops its length bits.
  // For E2 82 AC extra is 2, the lead byte leaves 2, and cp then becomes 0x82 and finally 0x20AC,
  // the euro sign.
  int extra = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
  if (extra < 0) return 0xFFFD;
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is left unread, so it starts the next sequence and a valid character
    // after a cut one survives.
    if (i >= s.size() || (static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<uint8_t>(s[i++]) & 0x3F);
  }
  return cp;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts #RRGGBB, #RRGGBBAA or a listed lower-case name, optionally in double quotes. On failure
// out keeps its value.
bool ParseColorValue(std::string_view v, Color& out) {
  if (!v.empty() && v.front() == '"' && v.back() == '"' && v.size() >= 2) v = v.substr(1, v.size() - 2);
  if (!v.empty() && v[0] == '#') {
    if (v.size() != 7 && v.size() != 9) return false;
    uint8_t ch[4] = {0, 0, 0, 255};
    // The indices k + 1 and k + 2 step over the '#': for #FF8000, k = 0, 2, 4 give 255, 128, 0 and
    // alpha stays 255.
    for (size_t k = 0; k + 1 < v.size(); k += 2) {
      int hi = HexDigit(v[k + 1]), lo = k + 2 < v.size() ? HexDigit(v[k + 2]) : -1;
      if (hi < 0 || lo < 0) return false;
      ch[k / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    out = Color::FromBytes(ch[0], ch[1], ch[2], ch[3]);
    return true;
  }
  static const struct {
    const char* name;
    Color c;
  } kNames[] = {{"red", Color::Red()},      {"green", Color(0, 0.5f, 0)}, {"lime", Color::Green()},
                {"blue", Color::Blue()},    {"white", Color::White()},    {"black", Color::Black()},
                {"yellow", Color(1, 1, 0)}, {"cyan", Color(0, 1, 1)},     {"magenta", Color(1, 0, 1)},
                {"grey", Color::Gray()},    {"gray", Color::Gray()},      {"orange", Color(1, 0.647f, 0)}};
  for (auto& n : kNames)
    if (v == n.name) {
      out = n.c;
      return true;
    }
  return false;
}

enum class Tag { None, ColorOpen, ColorClose, BoldOpen, BoldClose, ItalicOpen, ItalicClose };

// Recognises a tag at s[i] ('<'); sets `len` to its length.
Tag MatchTag(std::string_view s, size_t i, size_t& len, Color& color) {
  size_t close = s.find('>', i);
  if (close == std::string_view::npos) return Tag::None;
  std::string_view body = s.substr(i + 1, close - i - 1);
  len = close - i + 1;
  if (body == "b") return Tag::BoldOpen;
  if (body == "/b") return Tag::BoldClose;
  if (body == "i") return Tag::ItalicOpen;
  if (body == "/i") return Tag::ItalicClose;
  if (body == "/color") return Tag::ColorClose;
  if (body.substr(0, 6) == "color=" && ParseColorValue(body.substr(6), color)) return Tag::ColorOpen;
  return Tag::None;
}

void ParseChars(std::string_view text, const TextStyle& style, std::vector<TextLayout::Char>& out) {
  out.clear();
  Color colorStack[16];
  int depth = 0;
  int boldDepth = 0;
  for (size_t i = 0; i < text.size();) {
    if (style.richText && text[i] == '<') {
      size_t len = 0;
      Color c;
      switch (MatchTag(text, i, len, c)) {
        case Tag::ColorOpen:
          if (depth < 16) colorStack[depth] = c;
          // Depth counts past 16 although only 16 colours are stored, so each closing tag still
          // matches its opening one; deeper text keeps the sixteenth colour.
          ++depth;
          i += len;
          continue;
        case Tag::ColorClose:
          if (depth > 0) --depth;
          i += len;
          continue;
        case Tag::BoldOpen:
          ++boldDepth;
          i += len;
          continue;
        case Tag::BoldClose:
          if (boldDepth > 0) --boldDepth;
          i += len;
          continue;
        case Tag::ItalicOpen:
        case Tag::ItalicClose:
          i += len;
          continue;
        case Tag::None:
          break;
      }
    }
    uint32_t cp = NextCodepoint(text, i);
    // Dropping it makes a carriage return plus line feed a single line break.
    if (cp == '\r') continue;
    Color col = style.color;
    if (depth > 0) {
      Color tag = colorStack[std::min(depth, 16) - 1];
      // The tag's alpha scales the style's instead of replacing it, so fading the style fades
      // tagged text too: 0.5 times 0.5 gives 0.25.
      col = Color(tag.r, tag.g, tag.b, tag.a * style.color.a);
    }
    out.push_back({cp, col, style.bold || boldDepth > 0});
  }
}

Font* FaceFor(const FontSet& fonts, bool bold) { return bold && fonts.bold ? fonts.bold : fonts.regular; }

bool IsSpace(uint32_t cp) { return cp == ' ' || cp == '\t'; }

struct Metrics {
  int pixelSize;
  float unit;  // layout units per atlas pixel
};

// Rounds to a whole atlas size and keeps the ratio back to layout units. Size 14 at 1.5 pixels per
// unit gives 21 px and a unit of 2/3; where the clamp changes px, unit makes up for it and the
// text keeps its layout size.
Metrics MetricsFor(int fontSize, float ppu) {
  int px = Mathf::Clamp(Mathf::RoundToInt(static_cast<float>(fontSize) * ppu), Font::kMinPixelSize,
                        Font::kMaxPixelSize);
  return {px, static_cast<float>(fontSize) / static_cast<float>(px)};
}

float Advance(const FontSet& fonts, const TextLayout::Char& c, const TextLayout::Char* prev,
              const Metrics& m) {
  Font* f = FaceFor(fonts, c.bold);
  float adv = f->GetGlyph(c.cp == '\t' ? ' ' : c.cp, m.pixelSize).advance;
  // Kerning is counted only between neighbours of the same face, as LayoutText does when placing
  // them; the two must agree or measured lines would not match drawn ones.
  if (prev && prev->bold == c.bold) adv += f->Kerning(prev->cp, c.cp, m.pixelSize);
  return adv * m.unit;
}

// Breaks the parsed characters into lines; returns the widest line.
float BreakLines(const FontSet& fonts, TextLayout& out, const Metrics& m, float maxWidth, bool wrap) {
  out.lines.clear();
  const auto& ch = out.chars;
  float widest = 0.0f;
  size_t begin = 0;
  float width = 0.0f;
  size_t lastSpace = SIZE_MAX;
  // Trailing spaces do not count, so they cannot shift centred or right-aligned lines.
  auto trimmedWidth = [&](size_t b, size_t e) {
    float w = 0.0f;
    const TextLayout::Char* prev = nullptr;
    size_t last = e;
    while (last > b && IsSpace(ch[last - 1].cp)) --last;
    for (size_t k = b; k < last; ++k) {
      w += Advance(fonts, ch[k], prev, m);
      prev = &ch[k];
    }
    return w;
  };
  auto push = [&](size_t b, size_t e) {
    float w = trimmedWidth(b, e);
    out.lines.push_back({b, e, w});
    widest = std::max(widest, w);
  };
  for (size_t i = 0; i < ch.size(); ++i) {
    if (ch[i].cp == '\n') {
      push(begin, i);
      begin = i + 1;
      width = 0.0f;
      lastSpace = SIZE_MAX;
      continue;
    }
    float adv = Advance(fonts, ch[i], i > begin ? &ch[i - 1] : nullptr, m);
    // Spaces may hang over the edge, and a line takes at least one character. With every advance
    // 10 and maxWidth 35, "ab cd" breaks at 'c' (30 + 10 > 35) into two lines of width 20.
    if (wrap && !IsSpace(ch[i].cp) && width + adv > maxWidth + 1e-3f && i > begin) {
      if (lastSpace != SIZE_MAX) {
        push(begin, lastSpace);
        begin = lastSpace + 1;
      } else {
        push(begin, i);
        begin = i;
      }
      lastSpace = SIZE_MAX;
      width = 0.0f;
      // Characters since the break move to the new line, so its width is measured afresh, without
      // kerning across the break.
      for (size_t k = begin; k <= i; ++k) width += Advance(fonts, ch[k], k > begin ? &ch[k - 1] : nullptr, m);
      continue;
    }
    if (IsSpace(ch[i].cp)) lastSpace = i;
    width += adv;
  }
  // Runs even after a final line break, so a text ending in one gets an empty last line.
  push(begin, ch.size());
  return widest;
}

}  // namespace

const TextLayout& CachedTextLayout::Get(const FontSet& fonts, std::string_view text, const TextStyle& style,
                                        Rect rect, float pixelsPerUnit) {
  uint32_t regular = fonts.regular ? fonts.regular->AtlasGeneration() : 0u;
  uint32_t bold = fonts.bold ? fonts.bold->AtlasGeneration() : 0u;
  // Quads hold texture pointers and coordinates, so a changed atlas generation makes them stale
  // even when all inputs are equal.
  if (valid_ && text == text_ && style == style_ && rect == rect_ && pixelsPerUnit == pixelsPerUnit_ &&
      fonts == fonts_ && regular == regularGeneration_ && bold == boldGeneration_)
    return layout_;
  LayoutText(fonts, text, style, rect, pixelsPerUnit, layout_);
  ++layouts_;
  // The generations from before: when this layout grew an atlas, its first glyphs sit in the old one,
  // so the next call lays it out again, all in the new one.
  regularGeneration_ = regular;
  boldGeneration_ = bold;
  valid_ = true;
  text_.assign(text);
  style_ = style;
  rect_ = rect;
  pixelsPerUnit_ = pixelsPerUnit;
  fonts_ = fonts;
  return layout_;
}

std::string StripRichText(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '<') {
      size_t len = 0;
      Color c;
      // Only tags that the layout would honour are removed; text such as "<x>" stays.
      if (MatchTag(text, i, len, c) != Tag::None) {
        i += len;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

void LayoutText(const FontSet& fonts, std::string_view text, const TextStyle& style, Rect rect, float ppu,
                TextLayout& out) {
  out.quads.clear();
  out.lines.clear();
  out.lineCount = 0;
  out.width = out.height = 0.0f;
  out.fontSize = style.fontSize;
  if (!fonts.regular || text.empty() || style.fontSize <= 0) {
    out.chars.clear();
    return;
  }
  // Written as a negation so that NaN also falls back to 1.
  if (!(ppu > 0.0f)) ppu = 1.0f;
  ParseChars(text, style, out.chars);

  Font* regular = fonts.regular;
  auto lineHeightOf = [&](const Metrics& m) {
    return regular->LineHeight(m.pixelSize) * m.unit * style.lineSpacing;
  };

  int size = style.fontSize;
  if (style.bestFit) {
    int lo = std::max(1, std::min(style.minSize, style.maxSize)), hi = std::max(lo, style.maxSize);
    int best = lo;
    // Binary search for the largest size that fits. From 10 to 20 with 16 the largest fit, it
    // tries 15, 18, 16 and 17 and ends at 16. If nothing fits, the smallest size is used.
    while (lo <= hi) {
      int mid = (lo + hi) / 2;
      Metrics m = MetricsFor(mid, ppu);
      float widest = BreakLines(fonts, out, m, rect.width, style.wrap);
      float h = static_cast<float>(out.lines.size()) * lineHeightOf(m);
      if (h <= rect.height + 1e-3f && widest <= rect.width + 1e-3f) {
        best = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    size = best;
  }
  out.fontSize = size;
  Metrics m = MetricsFor(size, ppu);
  // Breaks again because the last probe may have left the lines of another size.
  BreakLines(fonts, out, m, rect.width, style.wrap);
  float lineH = lineHeightOf(m);
  size_t shown = out.lines.size();
  if (style.truncateVertical && lineH > 0.0f) {
    auto fit = static_cast<size_t>(std::floor((rect.height + 1e-3f) / lineH));
    shown = std::min(shown, fit);
  }
  out.lineCount = static_cast<int>(shown);
  out.height = static_cast<float>(shown) * lineH;
  if (shown == 0) return;

  // Alignments are numbered row by row from the top left, so value 5 gives col 2 and row 1, the
  // right end of the middle row.
  int col = static_cast<int>(style.alignment) % 3;
  int row = static_cast<int>(style.alignment) / 3;
  float top = row == 0   ? rect.y + rect.height
              : row == 1 ? rect.y + rect.height * 0.5f + out.height * 0.5f
                         : rect.y + out.height;
  float ascent = regular->Ascent(m.pixelSize) * m.unit;
  for (size_t li = 0; li < shown; ++li) {
    const TextLayout::Line& line = out.lines[li];
    out.width = std::max(out.width, line.width);
    float x = col == 0   ? rect.x
              : col == 1 ? rect.x + (rect.width - line.width) * 0.5f
                         : rect.x + rect.width - line.width;
    float baseline = top - ascent - static_cast<float>(li) * lineH;
    for (size_t k = line.begin; k < line.end; ++k) {
      const TextLayout::Char& c = out.chars[k];
      Font* f = FaceFor(fonts, c.bold);
      if (k > line.begin && out.chars[k - 1].bold == c.bold)
        x += f->Kerning(out.chars[k - 1].cp, c.cp, m.pixelSize) * m.unit;
      const Font::Glyph& g = f->GetGlyph(c.cp == '\t' ? ' ' : c.cp, m.pixelSize);
      if (g.visible && !IsSpace(c.cp)) {
        GlyphQuad q;
        float l = x + g.x0 * m.unit, r = x + g.x1 * m.unit;
        float b = baseline + g.y0 * m.unit, t = baseline + g.y1 * m.unit;
        q.corners[0] = {l, b};
        q.corners[1] = {l, t};
        q.corners[2] = {r, t};
        q.corners[3] = {r, b};
        Vec2 uv0, uv1;
        // Taken after GetGlyph, which may have grown the atlas; these coordinates and the texture
        // below must come from the same one.
        f->GlyphUV(g, m.pixelSize, uv0, uv1);
        q.uvs[0] = {uv0.x, uv0.y};
        q.uvs[1] = {uv0.x, uv1.y};
        q.uvs[2] = {uv1.x, uv1.y};
        q.uvs[3] = {uv1.x, uv0.y};
        q.color = c.color;
        q.texture = f->Atlas(m.pixelSize);
        out.quads.push_back(q);
      }
      // Spaces and undrawn glyphs move the pen too.
      x += g.advance * m.unit;
    }
  }
}

}  // namespace kx
