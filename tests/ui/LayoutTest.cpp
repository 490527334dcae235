/*
 * Checks where UI elements land on screen, what a raycast hits and which quads reach the draw
 * list. A test builds canvases and elements with the fixture's Make functions, then asks for a
 * screen rectangle, casts a ray, or runs a frame with Step() and reads ui.DrawList(). Unless a
 * test sets another size, the expected values are worked out for a 1280x720 screen with y growing
 * upwards, so an element placed at {0, 0} is centred on (640, 360).
 */
#include <gtest/gtest.h>

#include "tests/ui/UIFixture.h"

namespace kx::test {
namespace {

class UILayout : public UIFixture {};

void ExpectRect(Rect actual, Rect expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.width, expected.width, 1e-3f);
  EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

TEST_F(UILayout, AnchorsPivotAndAnchoredPositionPlaceRectangles) {
  GameObject* canvas = MakeCanvas();
  // Anchors that span the parent make sizeDelta a difference from the parent's size: 1280 - 20 =
  // 1260 wide and 720 - 40 = 680 high, which leaves margins of 10 and 20.
  GameObject* panel = MakeRect(canvas, "Panel", {0, 0}, {-20, -40});
  panel->rectTransform()->anchorMin = {0, 0};
  panel->rectTransform()->anchorMax = {1, 1};
  // With anchors and pivot at the top right, the position is the gap from that corner: the right
  // edge is at 1280 - 10 = 1270, the left at 1170, the top at 710 and the bottom at 660.
  GameObject* corner = MakeRect(canvas, "Corner", {-10, -10}, {100, 50});
  corner->rectTransform()->anchorMin = corner->rectTransform()->anchorMax = {1, 1};
  corner->rectTransform()->pivot = {1, 1};
  // Placed from the bottom-left corner of the panel, not of the canvas: 10 + 5 = 15 and 20 + 5 =
  // 25.
  GameObject* inner = MakeRect(panel, "Inner", {5, 5}, {10, 10});
  inner->rectTransform()->anchorMin = inner->rectTransform()->anchorMax = {0, 0};
  inner->rectTransform()->pivot = {0, 0};

  ExpectRect(ScreenRectOf(panel), {10, 20, 1260, 680});
  ExpectRect(ScreenRectOf(corner), {1170, 660, 100, 50});
  ExpectRect(ScreenRectOf(inner), {15, 25, 10, 10});
}

struct ScaleCase {
  Vec2 screen;
  float match;
  float expectedScale;
};

TEST_F(UILayout, CanvasScalesToTheReferenceResolution) {
  // Against 1920x1080, a 3840x1080 screen has a width ratio of 2 and a height ratio of 1. A match
  // of 0 takes the first and 1 the second; half way the blend is geometric, 1.414, and not the
  // average 1.5.
  const ScaleCase cases[] = {
      {{1280, 720}, 0.5f, 2.0f / 3.0f},
      {{1920, 1080}, 0.0f, 1.0f},
      {{3840, 1080}, 0.0f, 2.0f},
      {{3840, 1080}, 1.0f, 1.0f},
      {{3840, 1080}, 0.5f, std::sqrt(2.0f)},
  };
  GameObject* canvas = MakeCanvas();
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {1920, 1080};
  GameObject* box = MakeRect(canvas, "Box", {0, 0}, {300, 150});
  GameObject* right = MakeRect(canvas, "Right", {0, 0}, {100, 100});
  right->rectTransform()->anchorMin = right->rectTransform()->anchorMax = {1, 0.5f};
  right->rectTransform()->pivot = {1, 0.5f};
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
    // The match value and the screen size are set before Step(), so the frame gives the canvas its
    // new scale before anything is measured.
    scaler->matchWidthOrHeight = c.match;
    ui.SetScreenSize(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
    Step();
    float s = c.expectedScale;
    EXPECT_NEAR(canvas->GetComponent<Canvas>()->scaleFactor(), s, 1e-4f);
    // At 1280x720 the scale of 2/3 makes the box 200x100, with its corner at 640 - 100 = 540 and
    // 360 - 50 = 310.
    ExpectRect(ScreenRectOf(box), {c.screen.x / 2 - 150 * s, c.screen.y / 2 - 75 * s, 300 * s, 150 * s});
    // Anchored to the right edge whatever the screen's shape.
    ExpectRect(ScreenRectOf(right), {c.screen.x - 100 * s, c.screen.y / 2 - 50 * s, 100 * s, 100 * s});
  }
}

TEST_F(UILayout, WorldPositionOfAnElementIsInScreenPixels) {
  GameObject* canvas = MakeCanvas();
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {640, 360};
  GameObject* cursor = MakeRect(canvas, "Cursor", {0, 0}, {20, 20});
  Step();
  // The position is in pixels even though the canvas has a scale of 2: the centre must come out at
  // (300, 200), not at twice that.
  cursor->transform()->SetPosition({300, 200, 0});
  Rect r = ScreenRectOf(cursor);
  EXPECT_NEAR(r.Center().x, 300.0f, 1e-2f);
  EXPECT_NEAR(r.Center().y, 200.0f, 1e-2f);
  EXPECT_NEAR(r.width, 40.0f, 1e-3f);  // 20 canvas units at scale 2
  Vec3 corners[4];
  cursor->rectTransform()->GetWorldCorners(corners);
  EXPECT_NEAR(corners[0].x, r.x, 1e-2f);
  EXPECT_NEAR(corners[2].y, r.y + r.height, 1e-2f);
}

TEST_F(UILayout, LocalScaleShrinksAroundThePivot) {
  GameObject* canvas = MakeCanvas();
  GameObject* button = MakeRect(canvas, "Button", {100, 0}, {100, 40});
  // The pivot stays at 640 + 100 = 740 while 100x40 shrinks to 80x32 around it.
  button->transform()->SetLocalScale({0.8f, 0.8f, 0.8f});
  ExpectRect(ScreenRectOf(button), {740 - 40, 360 - 16, 80, 32});
}

TEST_F(UILayout, ScreenPointToLocalPointIsRelativeToThePivot) {
  GameObject* canvas = MakeCanvas();
  // The pivot is at (640 - 400, 360 - 200) = (240, 160), so the point (290, 210) is (50, 50) from
  // it. The rectangle runs from 140 to 340 in x, which puts 139 one pixel outside.
  GameObject* pad = MakeRect(canvas, "Pad", {-400, -200}, {200, 200});
  RectTransform* rt = pad->rectTransform();
  Vec2 local;
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {290, 210}, nullptr, local));
  EXPECT_NEAR(local.x, 50.0f, 1e-3f);
  EXPECT_NEAR(local.y, 50.0f, 1e-3f);
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rt, {150, 70}));
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rt, {139, 70}));
  // With no extent in x and y, a screen point has no single local point to map back to, so the
  // call must return false. A null rectangle gets the same answer.
  rt->SetLocalScale({0, 0, 1});
  EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {290, 210}, nullptr, local));
  EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(nullptr, {0, 0}, nullptr, local));
}

TEST_F(UILayout, BadScreenSizeIsRefusedWithAMessage) {
  // One bad side is enough to refuse the whole size: the old one stays, and the single error
  // quotes the values asked for.
  ui.SetScreenSize(0, 600);
  EXPECT_EQ(ui.ScreenSize(), Vec2(1280, 720));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("0x600"), std::string::npos);
}

// Hit-testing.

std::vector<std::string> Names(const std::vector<RaycastResult>& hits) {
  std::vector<std::string> out;
  for (auto& h : hits) out.push_back(h.gameObject->Name());
  return out;
}

TEST_F(UILayout, RaycastReturnsTopMostFirst) {
  GameObject* low = MakeCanvas(0, "Low");
  GameObject* high = MakeCanvas(5, "High");
  // Popup wins by its canvas's sorting order, 5 over 0. Within Low, a child lies above its parent,
  // and a later sibling lies above an earlier one and its children, hence Front, Child, Back.
  Image* back = MakeImage(low, "Back", {0, 0}, {400, 400});
  MakeImage(back->gameObject(), "Child", {0, 0}, {100, 100});
  MakeImage(low, "Front", {0, 0}, {200, 200});
  MakeImage(high, "Popup", {0, 0}, {50, 50});
  std::vector<RaycastResult> hits;
  ui.RaycastAll({640, 360}, hits);
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"Popup", "Front", "Child", "Back"}));
  // x = 790 is inside Back, which ends at 840, but beyond Front at 740, Child at 690 and Popup at
  // 665. The same vector is passed again, so RaycastAll has to replace the old hits.
  ui.RaycastAll({640 + 150, 360}, hits);
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"Back"}));
  ui.RaycastAll({10, 10}, hits);
  EXPECT_TRUE(hits.empty());
}

TEST_F(UILayout, ElementsThatTakeNoHitsAreSkipped) {
  struct Case {
    const char* what;
    void (*apply)(Image* top);
  };
  const Case cases[] = {
      {"raycast target off", [](Image* top) { top->raycastTarget = false; }},
      {"object inactive", [](Image* top) { top->gameObject()->SetActive(false); }},
      {"image disabled", [](Image* top) { top->SetEnabled(false); }},
      {"group blocks no hits",
       [](Image* top) { top->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* canvas = MakeCanvas();
    MakeImage(canvas, "Under", {0, 0}, {100, 100});
    Image* top = MakeImage(canvas, "Top", {0, 0}, {100, 100});
    std::vector<RaycastResult> hits;
    // Casting once before the change proves that Top is hit at first, so its absence afterwards
    // comes from the change.
    ui.RaycastAll({640, 360}, hits);
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"Top", "Under"}));
    c.apply(top);
    ui.RaycastAll({640, 360}, hits);
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"Under"}));
    // Without this, the elements of earlier cases would still be hit at the same point in the next
    // one.
    world->DestroyImmediate(canvas);
  }
}

TEST_F(UILayout, DisabledCanvasNeitherDrawsNorTakesHits) {
  GameObject* canvas = MakeCanvas();
  MakeImage(canvas, "A", {0, 0}, {100, 100});
  Step();
  EXPECT_EQ(ui.DrawList().indices.size(), 6u);
  canvas->GetComponent<Canvas>()->SetEnabled(false);
  Step();
  EXPECT_TRUE(ui.DrawList().indices.empty());
  std::vector<RaycastResult> hits;
  ui.RaycastAll({640, 360}, hits);
  EXPECT_TRUE(hits.empty());
}

TEST_F(UILayout, DrawOrderFollowsSortOrderThenHierarchy) {
  GameObject* high = MakeCanvas(3, "High");
  // Low is created second but must be drawn first, since -1 sorts before 3.
  GameObject* low = MakeCanvas(-1, "Low");
  Image* parent = MakeImage(low, "Parent", {0, 0}, {10, 10});
  parent->color = Color(0.1f, 0, 0);
  MakeImage(parent->gameObject(), "Child", {0, 0}, {10, 10})->color = Color(0.2f, 0, 0);
  MakeImage(low, "Sibling", {0, 0}, {10, 10})->color = Color(0.3f, 0, 0);
  MakeImage(high, "Top", {0, 0}, {10, 10})->color = Color(0.4f, 0, 0);
  Image* hidden = MakeImage(low, "Hidden", {0, 0}, {10, 10});
  hidden->gameObject()->SetActive(false);
  Step();
  const UIDrawList& dl = ui.DrawList();
  // Four visible images of four vertices each; Hidden would add four more. Vertex q * 4 is the
  // first of quad q, and its red value tells whose quad it is.
  ASSERT_EQ(dl.vertices.size(), 16u);
  const float expected[] = {0.1f, 0.2f, 0.3f, 0.4f};
  for (int q = 0; q < 4; ++q) EXPECT_FLOAT_EQ(dl.vertices[static_cast<size_t>(q * 4)].color.r, expected[q]);
}

TEST_F(UILayout, CanvasGroupAlphaFadesItsSubtree) {
  GameObject* canvas = MakeCanvas();
  GameObject* panel = MakeRect(canvas, "Panel", {0, 0}, {100, 100});
  panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Image* img = MakeImage(panel, "Img", {0, 0}, {10, 10});
  img->color.a = 0.5f;
  Step();
  ASSERT_EQ(ui.DrawList().vertices.size(), 4u);
  // The group's alpha and the image's own multiply: 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(ui.DrawList().vertices[0].color.a, 0.25f);
}

// Images.

TEST_F(UILayout, FillAmountIsClamped) {
  GameObject* canvas = MakeCanvas();
  Image* img = MakeImage(canvas, "Bar", {0, 0}, {100, 10});
  // NaN must end at 0. It fails every ordered comparison, so a clamp that only tests the two
  // limits could let it through.
  const std::pair<float, float> cases[] = {
      {-1.0f, 0.0f}, {2.0f, 1.0f}, {0.3f, 0.3f}, {NAN, 0.0f}, {1.0f, 1.0f}};
  for (auto [in, out] : cases) {
    img->SetFillAmount(in);
    EXPECT_FLOAT_EQ(img->fillAmount(), out) << "input " << in;
  }
}

// Area of the emitted geometry, from the triangles of the index list.
float DrawnArea(const UIDrawList& dl) {
  float area = 0.0f;
  // Half the cross product of two edges is a triangle's area, and fabs makes the winding
  // irrelevant. Overlapping triangles count twice.
  for (size_t i = 0; i + 2 < dl.indices.size(); i += 3) {
    Vec2 a = dl.vertices[dl.indices[i]].pos, b = dl.vertices[dl.indices[i + 1]].pos,
         c = dl.vertices[dl.indices[i + 2]].pos;
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  return area;
}

TEST_F(UILayout, FilledImagesCoverTheirFillAmount) {
  GameObject* canvas = MakeCanvas();
  Image* img = MakeImage(canvas, "Fill", {0, 0}, {200, 100});
  img->type = Image::Type::Filled;
  struct Case {
    Image::FillMethod method;
    int origin;
    float amount;
    Vec2 size;  // radial fills cover their share of the area on a square at multiples of 1/8
  };
  // On a square each eighth of a turn covers the same area, so the share equals the amount: 0.375
  // of 100x100 is 3750. The one radial case on 200x100 uses 0.5, where symmetry makes the share
  // exact.
  const Case cases[] = {{Image::FillMethod::Horizontal, Image::Left, 0.5f, {200, 100}},
                        {Image::FillMethod::Horizontal, Image::Right, 0.25f, {200, 100}},
                        {Image::FillMethod::Vertical, Image::Bottom, 0.7f, {200, 100}},
                        {Image::FillMethod::Radial360, Image::RadialTop, 0.125f, {100, 100}},
                        {Image::FillMethod::Radial360, Image::RadialBottom, 0.5f, {200, 100}},
                        {Image::FillMethod::Radial360, Image::RadialLeft, 0.875f, {100, 100}},
                        {Image::FillMethod::Radial360, Image::RadialRight, 0.375f, {100, 100}},
                        {Image::FillMethod::Radial360, Image::RadialRight, 0.0f, {100, 100}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << " origin " << c.origin << " amount "
                                    << c.amount);
    img->rectTransform()->sizeDelta = c.size;
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    for (bool clockwise : {true, false}) {
      img->fillClockwise = clockwise;
      img->SetFillAmount(c.amount);
      Step();
      EXPECT_NEAR(DrawnArea(ui.DrawList()), c.size.x * c.size.y * c.amount, 1.0f);
    }
  }
  // A 45-degree sweep from the top of a 200x100 rectangle ends on its top edge at x = +50 (clockwise).
  img->rectTransform()->sizeDelta = {200, 100};
  img->fillMethod = Image::FillMethod::Radial360;
  img->fillOrigin = Image::RadialTop;
  img->fillClockwise = true;
  img->SetFillAmount(0.125f);
  Step();
  // The sweep is a right triangle 50 high, half the rectangle's height, and 50 wide: 1250. An
  // eighth of the whole area would be 2500, so the formula of the loop does not fit this shape.
  EXPECT_NEAR(DrawnArea(ui.DrawList()), 0.5f * 50.0f * 50.0f, 1.0f);
  float maxX = -1e9f;
  for (auto& v : ui.DrawList().vertices) maxX = std::max(maxX, v.pos.x);
  EXPECT_NEAR(maxX, 640.0f + 50.0f, 1e-2f);

  img->fillMethod = Image::FillMethod::Horizontal;
  img->fillOrigin = Image::Right;
  img->SetFillAmount(0.25f);
  Step();
  // Filling from the right keeps the right edge at 640 + 100 = 740 and leaves a strip of 0.25 *
  // 200 = 50.
  float minX = 1e9f;
  for (auto& v : ui.DrawList().vertices) minX = std::min(minX, v.pos.x);
  EXPECT_NEAR(minX, 740.0f - 50.0f, 1e-3f);
}

TEST_F(UILayout, SpriteUVsAndPreserveAspect) {
  GameObject* canvas = MakeCanvas();
  auto tex = std::make_shared<Texture>(64, 32);
  Image* img = MakeImage(canvas, "Icon", {0, 0}, {100, 100});
  // The sprite is the part of the 64x32 texture from x = 32 to 64 and y = 0 to 16, which gives u
  // from 0.5 to 1 and v from 0 to 0.5.
  img->sprite = Sprite::Create(tex, Rect{32, 0, 32, 16});
  img->preserveAspect = true;
  Step();
  const UIDrawList& dl = ui.DrawList();
  ASSERT_EQ(dl.vertices.size(), 4u);
  ASSERT_EQ(dl.commands.size(), 1u);
  EXPECT_EQ(dl.commands[0].texture, tex.get());
  EXPECT_FLOAT_EQ(dl.vertices[0].uv.x, 0.5f);
  EXPECT_FLOAT_EQ(dl.vertices[2].uv.x, 1.0f);
  EXPECT_FLOAT_EQ(dl.vertices[2].uv.y, 0.5f);
  // 2:1 sprite in a square: full width, half height, centred.
  EXPECT_NEAR(dl.vertices[0].pos.y, 360.0f - 25.0f, 1e-3f);
  EXPECT_NEAR(dl.vertices[1].pos.y, 360.0f + 25.0f, 1e-3f);
}

}  // namespace
}  // namespace kx::test
