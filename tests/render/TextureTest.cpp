/*
 * Generates small procedural textures and samples chosen pixels to check their patterns, then
 * reduces a hand-made pixel buffer and checks sizes and averages. Colours are compared through
 * Same, while noise and unreduced pixels are compared exactly.
 */
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"

namespace kx {
namespace {

// One 8-bit step is about 0.004, so the 0.01 tolerance absorbs rounding when colours are stored as
// bytes.
bool Same(Color a, Color b) {
  return std::fabs(a.r - b.r) < 0.01f && std::fabs(a.g - b.g) < 0.01f && std::fabs(a.b - b.b) < 0.01f &&
         std::fabs(a.a - b.a) < 0.01f;
}

TEST(ProceduralTextureTest, CheckerAlternatesCells) {
  TexturePtr t = MakeCheckerTexture(64, Color::Red(), Color::Blue(), 8);
  ASSERT_EQ(t->Width(), 64);
  EXPECT_TRUE(Same(t->GetPixel(0, 0), Color::Red()));
  EXPECT_TRUE(Same(t->GetPixel(8, 0), Color::Blue()));
  EXPECT_TRUE(Same(t->GetPixel(8, 8), Color::Red()));
  // Cells are 8 pixels wide, so x = 63 lies in cell 7, an odd one, and takes the second colour.
  EXPECT_TRUE(Same(t->GetPixel(63, 0), Color::Blue()));
}

TEST(ProceduralTextureTest, StripesRunTheChosenWay) {
  TexturePtr h = MakeStripesTexture(32, Color::White(), Color::Black(), 4, false);
  TexturePtr v = MakeStripesTexture(32, Color::White(), Color::Black(), 4, true);
  // Horizontal stripes: constant along a row, changing up the image.
  EXPECT_TRUE(Same(h->GetPixel(0, 0), h->GetPixel(31, 0)));
  // Four pixels along is already the next stripe.
  EXPECT_FALSE(Same(h->GetPixel(0, 0), h->GetPixel(0, 4)));
  EXPECT_TRUE(Same(v->GetPixel(0, 0), v->GetPixel(0, 31)));
  EXPECT_FALSE(Same(v->GetPixel(0, 0), v->GetPixel(4, 0)));
}

TEST(ProceduralTextureTest, BricksHaveMortarJointsAndOffsetRows) {
  Color mortar(0.8f, 0.8f, 0.8f, 1.0f), brick(0.6f, 0.2f, 0.1f, 1.0f);
  // Four rows of 16 pixels, each two bricks of 32 across. Row 1 therefore shifts by 16 pixels, and
  // y = 8 and y = 24 are the middles of rows 0 and 1.
  TexturePtr t = MakeBricksTexture(64, brick, mortar, 4, 2);
  EXPECT_TRUE(Same(t->GetPixel(5, 0), mortar));  // bed joint at the bottom of a row
  Color inside = t->GetPixel(10, 8);
  // The brick's red is three times its green while mortar's are equal, so a ratio tells them apart
  // even if the shade varies.
  EXPECT_GT(inside.r, inside.g * 2.0f);  // brick-coloured
  // The vertical joint of row 0 at x=0 is brick in row 1 (shifted by half a brick).
  EXPECT_TRUE(Same(t->GetPixel(0, 8), mortar));
  EXPECT_FALSE(Same(t->GetPixel(0, 24), mortar));
}

TEST(ProceduralTextureTest, NoiseRepeatsForASeedAndTiles) {
  TexturePtr a = MakeNoiseTexture(64, Color::Black(), Color::White(), 7);
  TexturePtr b = MakeNoiseTexture(64, Color::Black(), Color::White(), 7);
  TexturePtr c = MakeNoiseTexture(64, Color::Black(), Color::White(), 8);
  EXPECT_EQ(a->Pixels(), b->Pixels());
  EXPECT_NE(a->Pixels(), c->Pixels());
  float lo = 1.0f, hi = 0.0f, seam = 0.0f;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      lo = std::min(lo, a->GetPixel(x, y).r);
      hi = std::max(hi, a->GetPixel(x, y).r);
    }
    // Columns 63 and 0 become neighbours when the texture tiles, so their difference is the
    // visible seam.
    seam = std::max(seam, std::fabs(a->GetPixel(63, y).r - a->GetPixel(0, y).r));
  }
  EXPECT_GT(hi - lo, 0.2f);  // not flat
  EXPECT_LT(seam, 0.15f);    // wraps smoothly at the edge
}

TEST(TextureReductionTest, AveragesBlocksAndNeverVanishes) {
  // 4x2 texture: left half black, right half white, alpha 255.
  std::vector<uint8_t> px;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      uint8_t v = x < 2 ? 0 : 255;
      px.insert(px.end(), {v, v, v, 255});
    }
  std::vector<uint8_t> out;
  int w = 0, h = 0;
  ReduceTexturePixels(px.data(), 4, 2, 1, out, w, h);
  ASSERT_EQ(w, 2);
  ASSERT_EQ(h, 1);
  EXPECT_EQ(out[0], 0);
  // Four bytes per pixel, so index 4 is the second pixel's red.
  EXPECT_EQ(out[4], 255);
  // Two halvings take the width from 4 to 1, but the height would fall below one pixel and is held
  // at 1. Black and white average 127.5, so either rounding passes.
  ReduceTexturePixels(px.data(), 4, 2, 2, out, w, h);
  ASSERT_EQ(w, 1);
  ASSERT_EQ(h, 1);
  EXPECT_NEAR(out[0], 128, 1);
  EXPECT_EQ(out[3], 255);
  // Level 0 returns the pixels unchanged.
  ReduceTexturePixels(px.data(), 4, 2, 0, out, w, h);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(out, px);
}

}  // namespace
}  // namespace kx
