/*
 * Makes sky materials and paints square textures on the CPU. Each texture maker first brings its
 * sizes and counts into range, then computes each pixel from its coordinates and writes it with
 * SetPixel. MarkDirty comes after the last pixel is written. The makers share no state, so the
 * same arguments give the same picture.
 */
#include "engine/render/Material.h"

#include <vector>

#include "engine/math/Random.h"

namespace kx {

MaterialPtr Material::Sky(Color c) {
  auto m = Create(c, "Sky");
  m->unlit = true;
  return m;
}

MaterialPtr Material::Sky(const SkyGradient& gradient) {
  // The horizon colour doubles as the plain colour, so code that does not read the gradient still
  // finds a fitting one.
  auto m = Create(gradient.horizon, "Sky");
  m->unlit = true;
  m->skyGradient = gradient;
  return m;
}

namespace {
// The lower limit keeps the pattern formulas from dividing by zero; the upper one bounds the
// memory a single call can take.
int ClampSize(int size) { return size < 1 ? 1 : (size > 4096 ? 4096 : size); }
int AtLeastOne(int v) { return v < 1 ? 1 : v; }
}  // namespace

TexturePtr MakeCheckerTexture(int size, Color a, Color b, int cells) {
  size = ClampSize(size);
  cells = AtLeastOne(cells);
  auto t = std::make_shared<Texture>(size, size, "Checker");
  // Multiplying before dividing spreads the cells over the full width even when size is not a
  // multiple of cells. With size 8 and cells 2, x 0..3 is cell 0 and 4..7 is cell 1, so (4, 0)
  // sums to 1 and takes b, while (4, 4) sums to 2 and takes a.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) t->SetPixel(x, y, ((x * cells / size) + (y * cells / size)) % 2 ? b : a);
  t->MarkDirty();
  return t;
}

TexturePtr MakeStripesTexture(int size, Color a, Color b, int stripes, bool vertical) {
  size = ClampSize(size);
  stripes = AtLeastOne(stripes);
  auto t = std::make_shared<Texture>(size, size, "Stripes");
  // One stripe is a band of a plus a band of b, hence the doubling. Size 16 with 2 stripes gives
  // bands 4 pixels wide.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) t->SetPixel(x, y, ((vertical ? x : y) * stripes * 2 / size) % 2 ? b : a);
  t->MarkDirty();
  return t;
}

TexturePtr MakeBricksTexture(int size, Color brick, Color mortar, int rows, int columns) {
  size = ClampSize(size);
  rows = AtLeastOne(rows);
  columns = AtLeastOne(columns);
  auto t = std::make_shared<Texture>(size, size, "Bricks");
  float rowH = static_cast<float>(size) / static_cast<float>(rows);
  float colW = static_cast<float>(size) / static_cast<float>(columns);
  // At least one pixel, or the mortar would vanish in small textures. Size 256 with 8 rows gives
  // rowH 32 and joint 2.56, so pixels 0, 1 and 2 of each row are mortar.
  float joint = std::max(1.0f, rowH * 0.08f);
  for (int y = 0; y < size; ++y) {
    int row = static_cast<int>(static_cast<float>(y) / rowH);
    float fy = static_cast<float>(y) - static_cast<float>(row) * rowH;
    // Odd rows move by half a brick so the upright joints do not line up.
    float shift = row % 2 ? colW * 0.5f : 0.0f;
    for (int x = 0; x < size; ++x) {
      float fx = std::fmod(static_cast<float>(x) + shift, colW);
      bool isMortar = fy < joint || fx < joint;
      // A little shade per brick so walls do not look printed.
      int col = static_cast<int>((static_cast<float>(x) + shift) / colW);
      // The remainder is 0..4, so shade runs from 0.9 to 1.0. Row 0, col 1 gives 13 % 5 = 3 and a
      // shade of 0.975.
      float shade = 0.9f + 0.1f * static_cast<float>((row * 7 + col * 13) % 5) / 4.0f;
      t->SetPixel(x, y,
                  isMortar ? mortar : Color(brick.r * shade, brick.g * shade, brick.b * shade, brick.a));
    }
  }
  t->MarkDirty();
  return t;
}

TexturePtr MakeNoiseTexture(int size, Color a, Color b, uint64_t seed, int cells) {
  size = ClampSize(size);
  // With more cells than pixels no octave would run, and total would stay zero for the division at
  // the end.
  cells = AtLeastOne(std::min(cells, size));
  Random rng(seed);
  auto t = std::make_shared<Texture>(size, size, "Noise");
  std::vector<float> accum(static_cast<size_t>(size) * static_cast<size_t>(size), 0.0f);
  float amplitude = 1.0f, total = 0.0f;
  // Octaves of smoothly interpolated lattice values; the lattice wraps so the texture tiles.
  for (int octave = 0, c = cells; octave < 4 && c <= size; ++octave, c *= 2) {
    std::vector<float> lattice(static_cast<size_t>(c) * static_cast<size_t>(c));
    for (float& v : lattice) v = rng.Value();
    // Indices wrap in both directions: with c = 8, column 8 reads column 0, which is what joins
    // the opposite edges.
    auto at = [&](int i, int j) {
      return lattice[static_cast<size_t>(((j % c) + c) % c) * static_cast<size_t>(c) +
                     static_cast<size_t>(((i % c) + c) % c)];
    };
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        float gx = static_cast<float>(x) * static_cast<float>(c) / static_cast<float>(size);
        float gy = static_cast<float>(y) * static_cast<float>(c) / static_cast<float>(size);
        int ix = static_cast<int>(gx), iy = static_cast<int>(gy);
        float fx = gx - static_cast<float>(ix), fy = gy - static_cast<float>(iy);
        // Eases the weight so its slope is zero at the lattice points; plain linear weights would
        // show the grid as creases.
        fx = fx * fx * (3.0f - 2.0f * fx);
        fy = fy * fy * (3.0f - 2.0f * fy);
        float top = Mathf::LerpUnclamped(at(ix, iy + 1), at(ix + 1, iy + 1), fx);
        float bottom = Mathf::LerpUnclamped(at(ix, iy), at(ix + 1, iy), fx);
        accum[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] +=
            amplitude * Mathf::LerpUnclamped(bottom, top, fy);
      }
    // Four octaves add up to 1.875. Dividing by the sum actually reached keeps the blend in range
    // when a small size stops the loop early.
    total += amplitude;
    amplitude *= 0.5f;
  }
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      t->SetPixel(
          x, y,
          Color::Lerp(
              a, b,
              accum[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] / total));
  t->MarkDirty();
  return t;
}

TexturePtr MakeSoftDotTexture(int size) {
  size = ClampSize(size);
  auto t = std::make_shared<Texture>(size, size, "SoftDot");
  float r = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Measured from pixel centres, so the spot is symmetric: at size 2 the offsets are -0.5 and
      // 0.5.
      float dx = (static_cast<float>(x) + 0.5f - r) / r, dy = (static_cast<float>(y) + 0.5f - r) / r;
      float d = Mathf::Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
      t->SetPixel(x, y, Color(1, 1, 1, d * d * (3.0f - 2.0f * d)));
    }
  t->MarkDirty();
  t->repeat = false;
  return t;
}

}  // namespace kx
