#pragma once
// Canvases and the visible UI elements: images, texts and 3D text labels.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Font.h"
#include "engine/ui/Layout.h"

namespace kx {

// A screen-space UI tree: the component on the root object of the tree.
class Canvas : public Component {
 public:
  enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
  std::string_view TypeName() const override { return "Canvas"; }

  // Camera space is drawn as an overlay too; world space is drawn where the main camera sees it,
  // placed by the canvas object's transform (give its rectangle anchors (0, 0) so it sits there).
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;  // higher draws later, on top

  float scaleFactor() const { return scaleFactor_; }
  Vec2 size() const { return size_; }  // in canvas units

 private:
  friend void LayoutCanvasRoot(Canvas&, Vec2, ElementLayout&);
  float scaleFactor_ = 1.0f;
  Vec2 size_{1280.0f, 720.0f};
};

class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  std::string_view TypeName() const override { return "CanvasScaler"; }

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1.0f;  // constant pixel size
  Vec2 referenceResolution{800.0f, 600.0f};
  float matchWidthOrHeight = 0.0f;  // 0 follows the width, 1 the height, between blends them

  float ComputeScale(Vec2 screenSize) const;
};

// Fades and switches off input for a whole subtree.
class CanvasGroup : public Component {
 public:
  std::string_view TypeName() const override { return "CanvasGroup"; }
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// A region of a texture, in pixels (origin bottom-left).
struct Sprite {
  TexturePtr texture;
  Rect rect;
  std::string name;

  static std::shared_ptr<Sprite> Create(TexturePtr texture, Rect rect, std::string name = "");
  // The whole texture.
  static std::shared_ptr<Sprite> Create(TexturePtr texture, std::string name = "");
  void UVs(Vec2& uvMin, Vec2& uvMax) const;
};
using SpritePtr = std::shared_ptr<Sprite>;

class UISystem;

// What a graphic needs while it adds itself to the draw list.
struct DrawContext {
  UIDrawList* list = nullptr;
  UISystem* ui = nullptr;
  const ElementLayout* layout = nullptr;
};

// A visible element of a canvas.
class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;  // takes pointer hits

  RectTransform* rectTransform() const;
  // Alpha only, keeping the colour.
  void SetAlpha(float a) { color.a = a; }

  virtual void Populate(DrawContext& ctx) = 0;
  bool IsRaycastTarget() const { return raycastTarget && isActiveAndEnabled(); }

 protected:
  // Adds a quad given in the element's own space.
  static void AddLocalQuad(DrawContext& ctx, const Vec2 local[4], const Vec2 uvs[4], Color c,
                           const Texture* tex, bool alphaTexture = false);
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // fillOrigin values for each method.
  enum OriginHorizontal { Left = 0, Right = 1 };
  enum OriginVertical { Bottom = 0, Top = 1 };
  enum Origin360 { RadialBottom = 0, RadialRight = 1, RadialTop = 2, RadialLeft = 3 };

  std::string_view TypeName() const override { return "Image"; }

  SpritePtr sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v);  // clamped to 0..1

  void OnValidate() override { SetFillAmount(fillAmount_); }
  void Populate(DrawContext& ctx) override;

 private:
  float fillAmount_ = 1.0f;
};

class Text : public Graphic {
 public:
  enum class FontStyle { Normal, Bold };
  std::string_view TypeName() const override { return "Text"; }

  std::string text;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  FontStyle fontStyle = FontStyle::Normal;
  bool supportRichText = true;
  bool horizontalWrap = true;    // off lets lines run past the rectangle
  bool verticalTruncate = true;  // off shows lines below the rectangle
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  float lineSpacing = 1.0f;
  FontPtr font;  // none: the UI's default font

  void SetText(std::string_view t) { text = t; }
  const std::string& GetText() const { return text; }
  TextStyle Style() const;
  // The layout of the last draw (glyph quads in the element's own space).
  const TextLayout& LastLayout() const { return layout_.Last(); }
  int LayoutCount() const { return layout_.Layouts(); }

  void Populate(DrawContext& ctx) override;

 private:
  CachedTextLayout layout_;
};

// 8-bit colour channels.
struct Color32 {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr bool operator==(const Color32&) const = default;
  Color ToColor() const { return Color::FromBytes(r, g, b, a); }
  static Color32 FromColor(Color c);
};

// A text label placed in the 3D world at its object's position.
class TextLabel3D : public Component {
 public:
  enum class Alignment { Left, Center, Right };
  std::string_view TypeName() const override { return "TextLabel3D"; }

  std::string text;
  Color32 color;
  int fontSize = 13;
  // World units per line of text at font size 10 (so a 13-point line is 1.3 * characterSize high).
  float characterSize = 1.0f;
  TextAnchor anchor = TextAnchor::MiddleCenter;  // which point of the text block sits at the object
  Alignment alignment = Alignment::Left;
  float lineSpacing = 1.0f;
  bool richText = true;
  bool bold = false;

  // Glyph quads in the object's local plane (x right, y up, z = 0), in local units, with the anchor at
  // the origin. Multiply by the object's local-to-world matrix to place them; texture = font atlas
  // (alpha is coverage). Nothing without a font.
  void BuildQuads(const FontSet& fonts, std::vector<GlyphQuad>& out) const;

 private:
  mutable CachedTextLayout layout_;
};

}  // namespace kx
