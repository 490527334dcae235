/*
 * Paints small white or grey shapes pixel by pixel, with their outline held in alpha. Each maker
 * takes a non-repeating texture from Blank, measures how far each pixel centre lies from the
 * shape's edges, turns that into alpha through Coverage, and calls MarkDirty after the last pixel.
 * Dimensions are read back from the texture because Blank may have raised them.
 */
#include "engine/render/UiTextures.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace kx {

namespace {
// An edge through the pixel centre (0) gives 0.5; -0.5 and below give 0, 0.5 and above give 1.
float Coverage(float signedDistance) {  // pixels inside (> 0) to a soft 1-pixel edge
  return std::clamp(signedDistance + 0.5f, 0.0f, 1.0f);
}
// Sides are raised to at least 4 pixels, so a zero or negative size still yields a picture.
TexturePtr Blank(int w, int h, const char* name) {
  auto t = std::make_shared<Texture>(std::max(w, 4), std::max(h, 4), name);
  t->repeat = false;
  return t;
}
}  // namespace

TexturePtr MakeDiscTexture(int size) {
  auto t = Blank(size, size, "Disc");
  float r = static_cast<float>(t->Width()) * 0.5f;
  for (int y = 0; y < t->Height(); ++y)
    for (int x = 0; x < t->Width(); ++x) {
      float d = std::hypot(static_cast<float>(x) + 0.5f - r, static_cast<float>(y) + 0.5f - r);
      // The edge sits one pixel inside the border, so the soft rim is not cut off: at size 128, r
      // is 64 and the edge lies at 63.
      t->SetPixel(x, y, Color(1, 1, 1, Coverage(r - 1.0f - d)));
    }
  t->MarkDirty();
  return t;
}

TexturePtr MakeRingTexture(int size, float thickness) {
  auto t = Blank(size, size, "Ring");
  float r = static_cast<float>(t->Width()) * 0.5f;
  // With size 128 and thickness 0.06 the band runs from 59.16 to 63; the 1.5 floor keeps small
  // rings visible.
  float outer = r - 1.0f, inner = outer - std::max(1.5f, thickness * r);
  for (int y = 0; y < t->Height(); ++y)
    for (int x = 0; x < t->Width(); ++x) {
      float d = std::hypot(static_cast<float>(x) + 0.5f - r, static_cast<float>(y) + 0.5f - r);
      // The smaller coverage wins, which keeps only pixels inside the outer circle and outside the
      // inner one.
      t->SetPixel(x, y, Color(1, 1, 1, std::min(Coverage(outer - d), Coverage(d - inner))));
    }
  t->MarkDirty();
  return t;
}

TexturePtr MakePanelTexture(int size, bool lit) {
  auto t = Blank(size, size, lit ? "PanelLit" : "Panel");
  float half = static_cast<float>(t->Width()) * 0.5f;
  float corner = half * 0.3f;
  float rim = lit ? 3.0f : 1.5f;
  float face = lit ? 0.9f : 0.38f;
  for (int y = 0; y < t->Height(); ++y)
    for (int x = 0; x < t->Width(); ++x) {
      // Distance inside a rounded square.
      float qx = std::abs(static_cast<float>(x) + 0.5f - half) - (half - 1.0f - corner);
      float qy = std::abs(static_cast<float>(y) + 0.5f - half) - (half - 1.0f - corner);
      // The first term measures past the inner box, rounding the corners; the second is negative
      // within it. At size 64 the pixel next to the centre gets -20.9, so inside is 30.5.
      float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f);
      float inside = corner - outside;
      // Only the grey level separates rim from face; alpha stays full across both.
      float shade = inside < rim ? 1.0f : face;
      t->SetPixel(x, y, Color(shade, shade, shade, Coverage(inside)));
    }
  t->MarkDirty();
  return t;
}

TexturePtr MakeCrosshairTexture(int size) {
  auto t = Blank(size, size, "Crosshair");
  float c = static_cast<float>(t->Width()) * 0.5f;
  float gap = c * 0.28f, len = c * 0.9f, halfWidth = std::max(1.0f, c * 0.05f),
        dot = std::max(1.5f, c * 0.07f);
  for (int y = 0; y < t->Height(); ++y)
    for (int x = 0; x < t->Width(); ++x) {
      float px = std::abs(static_cast<float>(x) + 0.5f - c), py = std::abs(static_cast<float>(y) + 0.5f - c);
      // Folding by symmetry maps all four arms onto one, so a single tick test serves them all.
      float along = std::max(px, py), across = std::min(px, py);
      float tick = std::min({Coverage(halfWidth - across), Coverage(along - gap), Coverage(len - along)});
      float centre = Coverage(dot - std::hypot(px, py));
      t->SetPixel(x, y, Color(1, 1, 1, std::max(tick, centre)));
    }
  t->MarkDirty();
  return t;
}

TexturePtr MakeArcTexture(int width, int height) {
  auto t = Blank(width, height, "Arc");
  float w = static_cast<float>(t->Width()), h = static_cast<float>(t->Height());
  // A circle centred far below the picture: its top crosses the picture as a gentle bow.
  float radius = w * 1.2f;
  // Puts the circle's top at 0.7 of the height: for 128 x 32 it is at y 22.4, falling to about 8.4
  // at the sides.
  float cx = w * 0.5f, cy = h * 0.7f - radius;
  float band = h * 0.22f;
  for (int y = 0; y < t->Height(); ++y)
    for (int x = 0; x < t->Width(); ++x) {
      float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy) - radius;
      float u = std::abs(static_cast<float>(x) + 0.5f - cx) / (w * 0.5f);
      // Full strength up to two thirds of the way out, then a linear fade to nothing at the side
      // edges.
      float ends = std::clamp((1.0f - u) * 3.0f, 0.0f, 1.0f);
      t->SetPixel(x, y, Color(1, 1, 1, Coverage(band - std::abs(d)) * ends));
    }
  t->MarkDirty();
  return t;
}

}  // namespace kx
