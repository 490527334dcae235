/*
 * Checks how text becomes quads, from alignment, wrapping and rich text to fonts that cannot be
 * used, the built-in face and labels placed in the world. MakeText puts a Text on one canvas
 * shared within the test, and Step() runs a frame. Results are then read from t->LastLayout(), in
 * the local space of the rectangle, or from ui.DrawList(), in screen pixels. Spaces give no quads,
 * so the expected counts leave them out.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "tests/ui/UIFixture.h"

namespace kx::test {
namespace {

class UIText : public UIFixture {
 protected:
  Text* MakeText(const std::string& s, Vec2 size, TextAnchor align = TextAnchor::UpperLeft) {
    // The canvas is made on first use, so a test can set up its own, for instance with a scaler,
    // before calling. Code that uses `canvas` directly must come after the first MakeText.
    if (!canvas) canvas = MakeCanvas();
    Text* t = MakeRect(canvas, "Text", {0, 0}, size)->AddComponent<Text>();
    t->text = s;
    t->alignment = align;
    t->fontSize = 20;
    return t;
  }
  static float MinX(const TextLayout& l) {
    // Corner 0 is the bottom left of a quad and corner 2, used in MaxX, the top right. A layout
    // with no quads returns the start value, 1e9 or -1e9.
    float v = 1e9f;
    for (auto& q : l.quads) v = std::min(v, q.corners[0].x);
    return v;
  }
  static float MaxX(const TextLayout& l) {
    float v = -1e9f;
    for (auto& q : l.quads) v = std::max(v, q.corners[2].x);
    return v;
  }
  GameObject* canvas = nullptr;
};

TEST_F(UIText, OneQuadPerVisibleGlyph) {
  Text* t = MakeText("Hello World", {400, 50});
  Step();
  EXPECT_EQ(t->LastLayout().quads.size(), 10u);
  EXPECT_EQ(t->LastLayout().lineCount, 1);
  EXPECT_EQ(ui.DrawList().vertices.size(), 40u);
  // One command is enough because all ten glyphs come from the same atlas texture.
  ASSERT_EQ(ui.DrawList().commands.size(), 1u);
  EXPECT_TRUE(ui.DrawList().commands[0].alphaTexture);
  const Texture* atlas = ui.DrawList().commands[0].texture;
  ASSERT_NE(atlas, nullptr);
  // The atlas holds coverage in alpha: some pixels are covered, the top-left padding is not.
  int covered = 0;
  // Alpha is the fourth byte of each pixel, so the loop starts at 3 and goes in steps of 4.
  // GetPixel below counts rows from the bottom, which makes Height() - 1 the top one.
  for (size_t i = 3; i < atlas->Pixels().size(); i += 4) covered += atlas->Pixels()[i] > 128;
  EXPECT_GT(covered, 50);
  EXPECT_EQ(atlas->GetPixel(0, atlas->Height() - 1).a, 0.0f);
}

TEST_F(UIText, UnchangedTextIsNotLaidOutAgainButEveryChangeIs) {
  Text* t = MakeText("Ammo 30", {400, 50});
  Step();
  Step();
  EXPECT_EQ(t->LayoutCount(), 1);
  EXPECT_EQ(ui.DrawList().vertices.size(), 24u);  // still drawn every frame
  t->text = "Ammo 29";
  Step();
  EXPECT_EQ(t->LayoutCount(), 2);
  t->fontSize = 30;  // a size of its own: a new atlas, a new layout
  Step();
  EXPECT_EQ(t->LayoutCount(), 3);
  EXPECT_EQ(t->LastLayout().fontSize, 30);
  t->alignment = TextAnchor::UpperRight;
  Step();
  EXPECT_EQ(t->LayoutCount(), 4);
  float right = MaxX(t->LastLayout());
  t->rectTransform()->sizeDelta = {300, 50};  // the rectangle moves the right-aligned line
  Step();
  EXPECT_EQ(t->LayoutCount(), 5);
  // Narrowing from 400 to 300 around the centre moves the right edge from 200 to 150, and the line
  // with it.
  EXPECT_NEAR(MaxX(t->LastLayout()), right - 50.0f, 1.0f);
  Step();
  EXPECT_EQ(t->LayoutCount(), 5);
}

TEST_F(UIText, HorizontalAlignmentPlacesLinesInTheRectangle) {
  // The rectangle is 400 wide around x = 0 in its own space.
  struct Case {
    TextAnchor align;
    const char* where;
  };
  const Case cases[] = {{TextAnchor::UpperLeft, "left"},
                        {TextAnchor::MiddleCenter, "centre"},
                        {TextAnchor::LowerRight, "right"}};
  // The rectangle spans -200 to 200 in x and -50 to 50 in y. The tolerances allow for glyphs that
  // do not fill their line box.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Text* t = MakeText("Menu", {400, 100}, c.align);
    Step();
    const TextLayout& l = t->LastLayout();
    ASSERT_EQ(l.quads.size(), 4u);
    float lo = MinX(l), hi = MaxX(l);
    if (c.align == TextAnchor::UpperLeft) {
      EXPECT_NEAR(lo, -200.0f, 3.0f);
    }
    if (c.align == TextAnchor::LowerRight) {
      EXPECT_NEAR(hi, 200.0f, 3.0f);
    }
    if (c.align == TextAnchor::MiddleCenter) {
      EXPECT_NEAR(lo + hi, 0.0f, 3.0f);
    }
    float top = -1e9f, bottom = 1e9f;
    for (auto& q : l.quads) {
      top = std::max(top, q.corners[1].y);
      bottom = std::min(bottom, q.corners[0].y);
    }
    if (c.align == TextAnchor::UpperLeft) {
      EXPECT_GT(top, 30.0f);
    }
    if (c.align == TextAnchor::MiddleCenter) {
      EXPECT_NEAR(top + bottom, 0.0f, 8.0f);
    }
    if (c.align == TextAnchor::LowerRight) {
      EXPECT_LT(bottom, -35.0f);
    }
    t->gameObject()->SetActive(false);
  }
}

TEST_F(UIText, LongTextWrapsInsideTheRectangle) {
  Text* t = MakeText("the quick brown fox jumps over the lazy dog", {150, 300});
  Step();
  const TextLayout& l = t->LastLayout();
  EXPECT_GE(l.lineCount, 3);
  EXPECT_GE(MinX(l), -75.0f - 1.0f);
  EXPECT_LE(MaxX(l), 75.0f + 1.0f);
  EXPECT_EQ(l.quads.size(), 35u);  // the letters; spaces draw nothing
  // Later lines are lower.
  EXPECT_LT(l.quads.back().corners[0].y, l.quads.front().corners[0].y - 40.0f);

  t->horizontalWrap = false;
  Step();
  EXPECT_EQ(t->LastLayout().lineCount, 1);
  EXPECT_GT(MaxX(t->LastLayout()), 75.0f);
}

TEST_F(UIText, LinesBelowTheRectangleAreDropped) {
  // At size 20 two lines fit into a height of 50 and a third does not; the six quads are "one" and
  // "two".
  Text* t = MakeText("one\ntwo\nthree", {200, 50});
  Step();
  EXPECT_EQ(t->LastLayout().lineCount, 2);
  EXPECT_EQ(t->LastLayout().quads.size(), 6u);
  t->verticalTruncate = false;
  Step();
  EXPECT_EQ(t->LastLayout().lineCount, 3);
}

TEST_F(UIText, RichTextColoursAndBold) {
  // A tag replaces the text's colour, but its alpha is multiplied by the text's: 0x80 is 128 / 255
  // = 0.502, times 0.5 gives 0.251. A tag without alpha digits counts as opaque, so "b" ends at
  // 0.5.
  Text* t = MakeText("a<color=#ff0000>b<color=#00ff0080>c</color></color>d", {400, 50});
  t->color = Color(1, 1, 1, 0.5f);
  Step();
  const TextLayout& l = t->LastLayout();
  ASSERT_EQ(l.quads.size(), 4u);
  EXPECT_EQ(l.quads[0].color, Color(1, 1, 1, 0.5f));
  EXPECT_EQ(l.quads[1].color, Color(1, 0, 0, 0.5f));
  EXPECT_NEAR(l.quads[2].color.g, 1.0f, 1e-6f);
  EXPECT_NEAR(l.quads[2].color.a, 0.25f, 0.01f);
  EXPECT_EQ(l.quads[3].color, Color(1, 1, 1, 0.5f));

  t->text = "x<b>y</b>";
  Step();
  ASSERT_EQ(t->LastLayout().quads.size(), 2u);
  // The bold glyph comes from a different atlas than the regular one.
  EXPECT_NE(t->LastLayout().quads[0].texture, t->LastLayout().quads[1].texture);

  t->text = "<color=#ff0000>b</color> <wave>";
  t->supportRichText = false;
  Step();
  // With rich text off, each visible character of the tags counts too: 15 + 1 + 8 + 6 = 30.
  EXPECT_EQ(t->LastLayout().quads.size(), 30u);
  t->supportRichText = true;
  Step();
  EXPECT_EQ(t->LastLayout().quads.size(), 7u);  // "b" and the unknown tag shown as it is
  EXPECT_EQ(StripRichText("<b>Ammo</b> <color=red>12</color>"), "Ammo 12");
}

TEST_F(UIText, BestFitShrinksTheTextUntilItFits) {
  Text* t = MakeText("a fairly long caption for a small box", {120, 40});
  t->resizeTextForBestFit = true;
  t->resizeTextMinSize = 6;
  t->resizeTextMaxSize = 60;
  Step();
  const TextLayout& l = t->LastLayout();
  // MakeText sets the size to 20, so a smaller result shows that the text was shrunk even though
  // the maximum is 60. The count of 30 quads shows that no line was dropped to make it fit.
  EXPECT_LT(l.fontSize, 20);
  EXPECT_GE(l.fontSize, 6);
  EXPECT_LE(l.height, 40.0f + 1e-3f);
  EXPECT_EQ(l.quads.size(), 30u);  // every letter shown
}

TEST_F(UIText, ScaledCanvasRasterisesAtScreenResolution) {
  canvas = MakeCanvas();
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
  scaler->scaleFactor = 2.0f;
  Text* t = MakeText("W", {200, 100});
  Step();
  const Texture* atlas = ui.DrawList().commands.at(0).texture;
  ASSERT_NE(atlas, nullptr);
  // Size 20 at scale 2 is rasterised at 40 pixels, and the atlas name carries that size.
  EXPECT_NE(atlas->Name().find("40"), std::string::npos);
  // On screen the glyph is twice its size in canvas units.
  const auto& v = ui.DrawList().vertices;
  float onScreen = v[2].pos.x - v[0].pos.x;
  float local = t->LastLayout().quads[0].corners[2].x - t->LastLayout().quads[0].corners[0].x;
  EXPECT_NEAR(onScreen, 2.0f * local, 1e-3f);
}

TEST_F(UIText, MissingFontGivesOneErrorAndDrawsNoText) {
  ui.SetDefaultFontPath("/nonexistent/NoSuchFont.ttf");
  Text* t = MakeText("Hello", {200, 50});
  MakeImage(canvas, "Panel", {0, 0}, {10, 10});
  // Three frames and still a single error: a failed load must be remembered and not reported again
  // each frame.
  Step(3);
  EXPECT_TRUE(t->LastLayout().quads.empty());
  EXPECT_EQ(ui.DrawList().vertices.size(), 4u);  // the image only
  auto errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("/nonexistent/NoSuchFont.ttf"), std::string::npos);
}

TEST_F(UIText, FileThatIsNotAFontIsReported) {
  EXPECT_EQ(Font::Load("/etc/hostname"), nullptr);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("/etc/hostname"), std::string::npos);
}

TEST_F(UIText, TruncatedFontFilesAreRefusedBeforeTheirTablesAreRead) {
  std::ifstream in(UISystem::kDefaultFontPath, std::ios::binary);
  std::vector<char> whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Makes sure the font was really read, as a failed open would give an empty vector, and that the
  // fixed cuts up to 1000 are all shorter than the file.
  ASSERT_GT(whole.size(), 10000u);
  std::string path = ::testing::TempDir() + "kx_truncated_" + std::to_string(::getpid()) + ".ttf";
  std::vector<size_t> cuts = {0, 3, 11, 12, 40, 200, 1000};
  // Spreads 63 more cuts evenly over the file; the one after the loop leaves out just the last
  // byte.
  for (size_t k = 1; k < 64; ++k) cuts.push_back(whole.size() * k / 64);
  cuts.push_back(whole.size() - 1);
  for (size_t cut : cuts) {
    // The temporary stream is closed at the end of the statement, so the bytes are written out
    // before Font::Load opens the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(whole.data(), static_cast<std::streamsize>(cut));
    EXPECT_EQ(Font::Load(path), nullptr) << cut << " of " << whole.size() << " bytes";
  }
  // Damaged tables inside a file of the right length: a table moved past the end.
  std::vector<char> moved = whole;
  // A TrueType file has a 12-byte header, then table records with the offset at byte 8. 0x7f in
  // its top byte puts the first table more than two billion bytes in.
  moved[12 + 8] = static_cast<char>(0x7f);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(moved.data(), static_cast<std::streamsize>(moved.size()));
  EXPECT_EQ(Font::Load(path), nullptr);
  // The whole file still loads, so the refusals above are due to the damage.
  EXPECT_NE(Font::Load(UISystem::kDefaultFontPath), nullptr);

  // The game draws with the fallback font instead, with a warning; when the fallback is damaged
  // too, with its own face.
  Log::Clear();
  // The path still holds the file with the moved table. Unlike a missing file, which leaves the
  // text undrawn, a damaged one is replaced by the fallback font.
  ui.SetDefaultFontPath(path);
  Text* t = MakeText("Hello", {200, 50});
  Step();
  EXPECT_EQ(t->LastLayout().quads.size(), 5u);
  EXPECT_TRUE(Log::Contains(std::string("text is drawn with the font ") + UISystem::kDefaultFontPath));

  // A second UI system whose fallback is the same damaged file, so neither can be used and the
  // built-in face is left.
  UISystem other;
  other.SetFallbackFontPath(path);
  FontPtr face = other.GetFont(path);
  ASSERT_NE(face, nullptr);
  EXPECT_TRUE(face->IsBuiltIn());
  EXPECT_TRUE(Log::Contains("cannot be used; text is drawn with the built-in face"));
  std::remove(path.c_str());
}

TEST_F(UIText, TheBuiltInFaceDrawsCapitalsDigitsAndPunctuationOnItsGrid) {
  FontPtr face = Font::BuiltIn();
  TextLayout layout;
  // 18 px span the seven rows above the baseline and two below: two pixels a grid cell.
  LayoutText({face.get(), nullptr}, "Ia 1~", TextStyle{.fontSize = 18}, Rect{0, 0, 400, 50}, 1.0f, layout);
  ASSERT_EQ(layout.quads.size(), 4u) << "the space draws nothing";
  EXPECT_NEAR(face->LineHeight(18), 18.0f, 1e-4f);
  // At two pixels a cell, 5x7 cells are 10x14 pixels, and the advance of 12 is six cells, which
  // leaves one blank column between letters.
  const Font::Glyph& i = face->GetGlyph('I', 18);
  EXPECT_EQ(i.width, 10);
  EXPECT_EQ(i.height, 14);
  EXPECT_FLOAT_EQ(i.advance, 12.0f);
  EXPECT_FLOAT_EQ(i.y0, 0.0f) << "on the baseline";
  // A small letter is its capital; a character the face lacks is a question mark.
  const Font::Glyph& a = face->GetGlyph('a', 18);
  const Font::Glyph& capital = face->GetGlyph('A', 18);
  const Font::Glyph& tilde = face->GetGlyph('~', 18);
  const Font::Glyph& question = face->GetGlyph('?', 18);
  const Texture* atlas = face->Atlas(18);
  ASSERT_NE(atlas, nullptr);
  // x and y count from the glyph's top left. Pixels() holds the bottom row first, so the row is
  // flipped; times 4 plus 3 picks the alpha byte.
  auto covered = [&](const Font::Glyph& g, int x, int y) {
    return atlas->Pixels()[((static_cast<size_t>(atlas->Height() - 1 - (g.atlasY + y))) * atlas->Width() +
                            static_cast<size_t>(g.atlasX + x)) *
                               4 +
                           3] > 0;
  };
  // "I": the top bar covers the middle three cells of five, the stem only the middle one.
  EXPECT_FALSE(covered(i, 1, 0));
  // Halving gives the cell: x = 2 and 7 are cells 1 and 3, the ends of the bar, while 1 and 8 are
  // cells 0 and 4. Row 4 is cell row 2, below the bar.
  EXPECT_TRUE(covered(i, 2, 0));
  EXPECT_TRUE(covered(i, 7, 1));
  EXPECT_FALSE(covered(i, 8, 0));
  EXPECT_FALSE(covered(i, 2, 4));
  EXPECT_TRUE(covered(i, 4, 4));
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 10; ++x) {
      ASSERT_EQ(covered(a, x, y), covered(capital, x, y)) << x << "," << y;
      ASSERT_EQ(covered(tilde, x, y), covered(question, x, y)) << x << "," << y;
    }
}

TEST_F(UIText, LabelQuadsSitAroundTheAnchorInTheLocalPlane) {
  GameObject* go = Create("Label");
  auto* label = go->AddComponent<TextLabel3D>();
  label->text = "ON";
  label->color = Color32{255, 0, 0, 255};
  label->fontSize = 10;
  label->characterSize = 1.0f;
  label->anchor = TextAnchor::MiddleCenter;
  std::vector<GlyphQuad> quads;
  label->BuildQuads(ui.DefaultFonts(), quads);
  ASSERT_EQ(quads.size(), 2u);
  float lo = quads[0].corners[0].x, hi = quads[1].corners[2].x;
  EXPECT_NEAR(lo + hi, 0.0f, 0.1f);
  EXPECT_LT(hi, 1.0f);  // ten-point text is about one unit high and wide
  EXPECT_GT(hi, 0.3f);
  EXPECT_EQ(quads[0].color, Color::Red());

  label->characterSize = 2.0f;
  std::vector<GlyphQuad> bigger;
  label->BuildQuads(ui.DefaultFonts(), bigger);
  EXPECT_NEAR(bigger[1].corners[2].x, 2.0f * hi, 1e-3f);

  label->anchor = TextAnchor::LowerLeft;
  // The vector still holds the centred quads, whose left edge is negative, so this passes only if
  // BuildQuads replaces the contents.
  label->BuildQuads(ui.DefaultFonts(), quads);
  EXPECT_GE(quads[0].corners[0].x, 0.0f);
  EXPECT_GE(quads[0].corners[0].y, -0.01f);
}

TEST_F(UIText, LabelsDrawThroughTheProjector) {
  GameObject* go = Create("Label");
  go->transform()->SetPosition({1, 2, 3});
  auto* label = go->AddComponent<TextLabel3D>();
  label->text = "Hi";
  Vec3 asked;
  // The projector gets the label's world position and fills in a screen point and the pixels per
  // world unit. At 10 pixels a unit, "Hi" stays within 20 pixels of that point.
  ui.SetLabelProjector([&](Vec3 p, Vec2& screen, float& ppu) {
    asked = p;
    screen = {100, 100};
    ppu = 10.0f;
    return true;
  });
  Step();
  EXPECT_EQ(asked, Vec3(1, 2, 3));
  ASSERT_EQ(ui.DrawList().vertices.size(), 8u);
  for (auto& v : ui.DrawList().vertices) {
    EXPECT_NEAR(v.pos.x, 100.0f, 20.0f);
    EXPECT_NEAR(v.pos.y, 100.0f, 20.0f);
  }
  ui.SetLabelProjector([](Vec3, Vec2&, float&) { return false; });  // behind the camera
  Step();
  EXPECT_TRUE(ui.DrawList().vertices.empty());
}

}  // namespace
}  // namespace kx::test
