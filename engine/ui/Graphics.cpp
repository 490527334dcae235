/*
 * Turns UI elements into coloured quads. An image's Populate works in the element's own rectangle,
 * cuts out the part to show and passes its corners to AddLocalQuad, which moves them to the screen
 * and applies the inherited alpha. Texts and 3D labels take glyph quads from a cached layout
 * instead; a label returns them scaled to local units rather than drawing them. Canvas scaling and
 * sprite texture coordinates are worked out here too.
 */
#include "engine/ui/Graphics.h"

#include "engine/ui/UISystem.h"

namespace kx {

float CanvasScaler::ComputeScale(Vec2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
  // Zero or negative sizes have no usable logarithm, so they fall back to a scale of 1.
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f)
    return 1.0f;
  // Blending in log space keeps a half-way match symmetric between growing and shrinking screens.
  float logW = std::log2(screen.x / referenceResolution.x);
  // For a 1600x600 screen, an 800x600 reference and a match of 0.5, the logs are 1 and 0, their
  // blend is 0.5 and the scale is about 1.41.
  float logH = std::log2(screen.y / referenceResolution.y);
  return std::exp2(Mathf::LerpUnclamped(logW, logH, Mathf::Clamp01(matchWidthOrHeight)));
}

std::shared_ptr<Sprite> Sprite::Create(TexturePtr texture, Rect rect, std::string name) {
  auto s = std::make_shared<Sprite>();
  s->texture = std::move(texture);
  s->rect = rect;
  s->name = std::move(name);
  return s;
}

std::shared_ptr<Sprite> Sprite::Create(TexturePtr texture, std::string name) {
  // The size is read before the pointer is moved away below; a null texture gives an empty
  // rectangle.
  Rect r{0.0f, 0.0f, texture ? static_cast<float>(texture->Width()) : 0.0f,
         texture ? static_cast<float>(texture->Height()) : 0.0f};
  return Create(std::move(texture), r, std::move(name));
}

// Divides the pixel rectangle by the texture size; without a texture the full 0..1 range is
// returned.
void Sprite::UVs(Vec2& uvMin, Vec2& uvMax) const {
  if (!texture) {
    uvMin = {0.0f, 0.0f};
    uvMax = {1.0f, 1.0f};
    return;
  }
  float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
  uvMin = {rect.x / w, rect.y / h};
  uvMax = {(rect.x + rect.width) / w, (rect.y + rect.height) / h};
}

RectTransform* Graphic::rectTransform() const {
  return gameObject() ? gameObject()->rectTransform() : nullptr;
}

void Graphic::AddLocalQuad(DrawContext& ctx, const Vec2 local[4], const Vec2 uvs[4], Color c,
                           const Texture* tex, bool alphaTexture) {
  Vec2 screen[4];
  for (int i = 0; i < 4; ++i) screen[i] = ctx.layout->toScreen.Apply(local[i]);
  // The style or element colour stays untouched; only this copy is faded by the layout's alpha.
  c.a *= ctx.layout->alpha;
  ctx.list->AddQuad(screen, uvs, c, tex, alphaTexture);
}

// NaN becomes 0 because it would fail both the full and the empty test in Populate and reach the
// fill geometry.
void Image::SetFillAmount(float v) { fillAmount_ = std::isnan(v) ? 0.0f : Mathf::Clamp01(v); }

namespace {

// A side of zero length maps to uv0 instead of dividing by zero.
Vec2 MapUV(Vec2 p, const Rect& r, Vec2 uv0, Vec2 uv1) {
  float u = r.width != 0.0f ? (p.x - r.x) / r.width : 0.0f;
  float v = r.height != 0.0f ? (p.y - r.y) / r.height : 0.0f;
  return {uv0.x + (uv1.x - uv0.x) * u, uv0.y + (uv1.y - uv0.y) * v};
}

// Where a ray from the rectangle's centre at `deg` leaves the rectangle.
Vec2 BoundaryPoint(const Rect& r, float deg) {
  float rad = deg * Mathf::Deg2Rad;
  float cx = std::cos(rad), sy = std::sin(rad);
  float hw = r.width * 0.5f, hh = r.height * 0.5f;
  // The nearer of the vertical and horizontal sides stops the ray. A direction almost parallel to
  // a side never meets it, hence infinity. In a 200x100 rectangle at 0 degrees, t is 100, the
  // middle of the right side.
  float t = std::min(std::fabs(cx) > 1e-6f ? hw / std::fabs(cx) : Mathf::Infinity,
                     std::fabs(sy) > 1e-6f ? hh / std::fabs(sy) : Mathf::Infinity);
  Vec2 c = r.Center();
  return {c.x + cx * t, c.y + sy * t};
}

}  // namespace

void Image::Populate(DrawContext& ctx) {
  Rect r = ctx.layout->rect;
  Vec2 uv0{0.0f, 0.0f}, uv1{1.0f, 1.0f};
  const Texture* tex = nullptr;
  if (sprite && sprite->texture) {
    sprite->UVs(uv0, uv1);
    tex = sprite->texture.get();
  }
  if (type == Type::Simple && preserveAspect && sprite && sprite->rect.width > 0.0f &&
      sprite->rect.height > 0.0f && r.width > 0.0f && r.height > 0.0f) {
    float aspect = sprite->rect.width / sprite->rect.height;
    RectTransform* rt = rectTransform();
    Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
    // The longer direction is shrunk and the spare space shared out by the pivot: a square sprite
    // in a 200x100 rectangle becomes 100 wide and, with a centred pivot, moves right by 50.
    if (r.width / r.height > aspect) {
      float w = r.height * aspect;
      r.x += (r.width - w) * pivot.x;
      r.width = w;
    } else {
      float h = r.width / aspect;
      r.y += (r.height - h) * pivot.y;
      r.height = h;
    }
  }
  // UVs map over `whole`: the full image, of which a fill shows a part.
  auto quad = [&](Rect q, Rect whole) {
    Vec2 p[4] = {{q.x, q.y}, {q.x, q.y + q.height}, {q.x + q.width, q.y + q.height}, {q.x + q.width, q.y}};
    Vec2 uv[4];
    for (int i = 0; i < 4; ++i) uv[i] = MapUV(p[i], whole, uv0, uv1);
    AddLocalQuad(ctx, p, uv, color, tex);
  };
  if (type == Type::Simple || fillAmount_ >= 1.0f) {
    if (type == Type::Filled) r = ctx.layout->rect;
    quad(r, r);
    return;
  }
  if (fillAmount_ <= 0.0f) return;
  r = ctx.layout->rect;
  switch (fillMethod) {
    case FillMethod::Horizontal: {
      // A fill of 0.25 on a 200 wide rectangle shows 50 units, starting at x + 150 when the origin
      // is Right.
      float w = r.width * fillAmount_;
      quad({fillOrigin == Right ? r.x + r.width - w : r.x, r.y, w, r.height}, r);
      break;
    }
    case FillMethod::Vertical: {
      float h = r.height * fillAmount_;
      quad({r.x, fillOrigin == Top ? r.y + r.height - h : r.y, r.width, h}, r);
      break;
    }
    case FillMethod::Radial360: {
      // Start angles in degrees, counter-clockwise from the right, indexed by Origin360; the clamp
      // keeps other fillOrigin values inside the table.
      static constexpr float kOriginDeg[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
      float start = kOriginDeg[Mathf::Clamp(fillOrigin, 0, 3)];
      float dir = fillClockwise ? -1.0f : 1.0f;
      float sweep = fillAmount_ * 360.0f;
      float hw = r.width * 0.5f, hh = r.height * 0.5f;
      float cornerDeg = std::atan2(hh, hw) * Mathf::Rad2Deg;
      // Room for the start, up to four corners and the end of the sweep.
      float stops[6];
      int n = 0;
      stops[n++] = 0.0f;
      float corners[4] = {cornerDeg, 180.0f - cornerDeg, 180.0f + cornerDeg, 360.0f - cornerDeg};
      float found[4];
      int nf = 0;
      for (float c : corners) {
        // Degrees travelled from the start to this corner in the fill direction. In a square
        // filled clockwise from the bottom, the corner at 225 gives 45; a half fill keeps 45 and
        // 135, so the stops are 0, 45, 135 and 180.
        float u = Mathf::Repeat(dir * (c - start), 360.0f);
        // Corners that coincide with either end are skipped, as they would only add slivers.
        if (u > 1e-4f && u < sweep - 1e-4f) {
          int k = nf++;
          // Insertion sort, since the corners are not visited in sweep order for every origin and
          // direction.
          for (; k > 0 && found[k - 1] > u; --k) found[k] = found[k - 1];
          found[k] = u;
        }
      }
      for (int i = 0; i < nf; ++i) stops[n++] = found[i];
      stops[n++] = sweep;
      Vec2 centre = r.Center();
      for (int i = 0; i + 1 < n; ++i) {
        Vec2 a = BoundaryPoint(r, start + dir * stops[i]);
        Vec2 b = BoundaryPoint(r, start + dir * stops[i + 1]);
        // Swapping keeps the same winding for both fill directions.
        if (dir < 0.0f) std::swap(a, b);
        // A triangle given as a quad with its last corner repeated. No rectangle corner lies
        // between neighbouring stops, so the edge from a to b follows one side.
        Vec2 p[4] = {centre, a, b, b};
        Vec2 uv[4];
        for (int k = 0; k < 4; ++k) uv[k] = MapUV(p[k], r, uv0, uv1);
        AddLocalQuad(ctx, p, uv, color, tex);
      }
      break;
    }
  }
}

TextStyle Text::Style() const {
  TextStyle s;
  s.fontSize = fontSize;
  s.color = color;
  s.alignment = alignment;
  s.bold = fontStyle == FontStyle::Bold;
  s.richText = supportRichText;
  s.wrap = horizontalWrap;
  s.truncateVertical = verticalTruncate;
  s.lineSpacing = lineSpacing;
  s.bestFit = resizeTextForBestFit;
  s.minSize = resizeTextMinSize;
  s.maxSize = resizeTextMaxSize;
  return s;
}

void Text::Populate(DrawContext& ctx) {
  FontSet fonts;
  if (font) {
    // The bold face stays null here, so bold text in an element's own font uses the regular face.
    fonts.regular = font.get();
  } else if (ctx.ui) {
    fonts = ctx.ui->DefaultFonts();
  }
  const TextLayout& laid = layout_.Get(fonts, text, Style(), ctx.layout->rect, ctx.layout->scaleFactor);
  for (const GlyphQuad& q : laid.quads) AddLocalQuad(ctx, q.corners, q.uvs, q.color, q.texture, true);
}

Color32 Color32::FromColor(Color c) {
  // Adding 0.5 rounds to the nearest step: 0.5 becomes 128, where plain truncation would give 127.
  auto b = [](float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

void TextLabel3D::BuildQuads(const FontSet& fonts, std::vector<GlyphQuad>& out) const {
  out.clear();
  if (!fonts.regular) return;
  TextStyle style;
  style.fontSize = fontSize > 0 ? fontSize : 13;
  style.color = color.ToColor();
  style.richText = richText;
  style.bold = bold;
  style.wrap = false;
  style.truncateVertical = false;
  style.lineSpacing = lineSpacing;
  int col = alignment == Alignment::Left ? 0 : alignment == Alignment::Center ? 1 : 2;
  // Columns 0 to 2 match the first three anchors, the upper row, so lines hang down from y = 0.
  style.alignment = static_cast<TextAnchor>(col);
  // Lay out at font size in pixels inside a zero-width box, then place the block's anchor point at 0.
  const TextLayout& laid = layout_.Get(fonts, text, style, Rect{0.0f, -1e6f, 0.0f, 1e6f}, 1.0f);
  float blockW = laid.width, blockH = laid.height;
  // Lines are aligned around x = 0 (left: start at 0; centre: centred on 0; right: end at 0).
  float left = col == 0 ? 0.0f : col == 1 ? -blockW * 0.5f : -blockW;
  // Anchors are listed row by row in threes: MiddleRight is 5, giving column 2 and row 1.
  int acol = static_cast<int>(anchor) % 3, arow = static_cast<int>(anchor) / 3;
  // A left-aligned 100x20 block with a MiddleCenter anchor gives (50, -10), which is then moved to
  // the origin.
  Vec2 anchorPt{left + blockW * 0.5f * static_cast<float>(acol), -blockH * 0.5f * static_cast<float>(arow)};
  float unit = characterSize / 10.0f;
  out.reserve(laid.quads.size());
  for (const GlyphQuad& q : laid.quads) {
    // Works on a copy because the cached layout may be returned again by the next call.
    GlyphQuad g = q;
    for (auto& c : g.corners) c = Vec2{(c.x - anchorPt.x) * unit, (c.y - anchorPt.y) * unit};
    out.push_back(g);
  }
}

}  // namespace kx
