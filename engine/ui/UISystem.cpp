/*
 * Gathers the graphics of a world's canvases in paint order and turns them into a draw list, or
 * walks them backwards for hit tests. Render builds the list, then runs the OnGUI handlers between
 * the passes of the immediate GUI. The node list is shared scratch space: world canvases, screen
 * canvases and hit tests refill it in turn, so nothing may rely on it across those calls. Without
 * an attached world the canvas and label steps add nothing. Fonts are looked up through a cache
 * that also remembers failures.
 */
#include "engine/ui/UISystem.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/TextFile.h"
#include "engine/ui/Gui.h"

namespace kx {

UISystem::UISystem() : gui_(std::make_unique<ImmediateGui>()) {}

UISystem::~UISystem() = default;

// Detaching first keeps the system registered with one world at a time. The world is held by plain
// pointer, so Detach must run before it is destroyed.
void UISystem::Attach(World& world) {
  Detach();
  world_ = &world;
  world.AddSubsystem(this);
  world.SetService<UISystem>(this);
}

void UISystem::Detach() {
  if (!world_) return;
  world_->RemoveSubsystem(this);
  // Another UISystem may have taken over the service since, and its registration must survive.
  if (world_->Service<UISystem>() == this) world_->SetService<UISystem>(nullptr);
  world_ = nullptr;
}

void UISystem::SetScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    Log::Error("UISystem::SetScreenSize: size must be positive, got " + std::to_string(width) + "x" +
               std::to_string(height) + "; keeping " + std::to_string(static_cast<int>(screen_.x)) + "x" +
               std::to_string(static_cast<int>(screen_.y)));
    return;
  }
  screen_ = {static_cast<float>(width), static_cast<float>(height)};
}

void UISystem::SetDefaultFontPath(std::string regular, std::string bold) {
  fontPath_ = std::move(regular);
  boldPath_ = std::move(bold);
}

// The result is stored even when null, so a bad path is tried and logged once.
FontPtr UISystem::GetFont(const std::string& path) {
  for (const FontEntry& e : fonts_)
    if (e.path == path) return e.font;
  FontPtr f = path.empty() ? nullptr : Font::Load(path);
  // A font file that is there but damaged gives way to the fallback font, and to the built-in face
  // when that is damaged or missing too; a missing one draws nothing.
  if (!f && !path.empty() && RegularFileProblem(path).empty()) {
    // The test ends the recursion: a damaged fallback font goes straight on to the built-in face
    // instead of asking for itself again.
    if (path != fallbackPath_) f = GetFont(fallbackPath_);
    // A built-in result here means the fallback was unusable too, so the warning names the face
    // that is really drawn.
    if (!f || f->IsBuiltIn()) {
      if (!builtInFont_) builtInFont_ = Font::BuiltIn();
      f = builtInFont_;
      Log::Warning("Font '" + path + "' cannot be used; text is drawn with the built-in face");
    } else {
      Log::Warning("Font '" + path + "' cannot be used; text is drawn with the font " + fallbackPath_);
    }
  }
  fonts_.push_back({path, f});
  return f;
}

FontSet UISystem::DefaultFonts() {
  FontSet set;
  // The set holds plain pointers, which stay valid because the cache keeps the fonts.
  set.regular = GetFont(fontPath_).get();
  // A missing bold face falls back to the regular one without a second error.
  if (set.regular && !boldPath_.empty()) {
    bool known = false;
    for (const FontEntry& e : fonts_) known = known || e.path == boldPath_;
    if (!known) {
      FILE* f = std::fopen(boldPath_.c_str(), "rb");
      if (f) std::fclose(f);
      // A null entry placed in the cache makes the GetFont call below return null without trying
      // to load the file.
      if (!f) fonts_.push_back({boldPath_, nullptr});
    }
    set.bold = GetFont(boldPath_).get();
  }
  return set;
}

void UISystem::CollectNodes() {
  canvases_.clear();
  nodes_.clear();
  if (!world_) return;
  const GameObject* previous = nullptr;
  for (Canvas* c : world_->ComponentsOf<Canvas>()) {
    GameObject* g = c->gameObject();
    // Comparing with the previous object is enough only while components of one object come next
    // to each other in the list.
    if (g == previous) continue;  // an object's first canvas counts, as everywhere else
    previous = g;
    if (!g->activeInHierarchy()) continue;
    if (!c->isActiveAndEnabled() || c->renderMode == Canvas::RenderMode::WorldSpace) continue;
    // A nested canvas is reached through its root's children, so collecting it here would draw it
    // twice.
    if (RootCanvasOf(g->transform()) != c) continue;
    canvases_.push_back(c);
  }
  // An insertion sort: stable like std::stable_sort, but without the buffer that one takes on every
  // call, and a level has only a few canvases. Hit tests collect the canvases once per pointer.
  for (size_t i = 1; i < canvases_.size(); ++i) {
    Canvas* c = canvases_[i];
    size_t j = i;
    // Only a strictly greater order moves, so equal ones keep their sequence: A1, B0, C1 becomes
    // B0, A1, C1.
    for (; j > 0 && canvases_[j - 1]->sortingOrder > c->sortingOrder; --j) canvases_[j] = canvases_[j - 1];
    canvases_[j] = c;
  }
  for (Canvas* c : canvases_) {
    ElementLayout root;
    LayoutCanvasRoot(*c, screen_, root);
    Transform* t = c->transform();
    for (const auto& comp : c->gameObject()->Components())
      if (auto* gr = dynamic_cast<Graphic*>(comp.get()); gr && gr->isActiveAndEnabled())
        nodes_.push_back({gr, root, c->sortingOrder});
    for (Transform* ch : t->Children()) Visit(ch, root, c->sortingOrder);
  }
}

// Parents are added before their children, so children paint over them and later siblings over
// earlier ones. An inactive object ends the walk for its whole subtree, while one without graphics
// still passes its layout on.
void UISystem::Visit(Transform* t, const ElementLayout& parent, int sortingOrder) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy()) return;
  ElementLayout layout;
  LayoutChild(*t, parent, layout);
  for (const auto& comp : go->Components())
    if (auto* gr = dynamic_cast<Graphic*>(comp.get()); gr && gr->isActiveAndEnabled())
      nodes_.push_back({gr, layout, sortingOrder});
  for (Transform* ch : t->Children()) Visit(ch, layout, sortingOrder);
}

// The order of the steps is the paint order: labels, then world canvases, then screen canvases on
// top. CollectNodes must follow DrawWorldCanvases, which empties the node list. The returned list
// is reused by the next build.
const UIDrawList& UISystem::BuildDrawList() {
  drawList_.Clear();
  DrawLabels();
  DrawWorldCanvases();
  CollectNodes();
  PopulateNodes();
  return drawList_;
}

void UISystem::PopulateNodes() {
  DrawContext ctx;
  ctx.list = &drawList_;
  ctx.ui = this;
  for (const Node& n : nodes_) {
    // The context points into the node list, so Populate must not cause it to be collected again.
    ctx.layout = &n.layout;
    n.graphic->Populate(ctx);
  }
}

void UISystem::DrawLabels() {
  if (!labelProjector_ || !world_) return;
  FontSet fonts;
  bool fontsLoaded = false;
  const GameObject* previous = nullptr;
  for (TextLabel3D* label : world_->ComponentsOf<TextLabel3D>()) {
    GameObject* g = label->gameObject();
    if (g == previous) continue;  // an object's first label is drawn
    previous = g;
    if (!g->activeInHierarchy()) continue;
    if (!label->isActiveAndEnabled() || label->text.empty()) continue;
    Vec2 screen;
    float ppu = 0.0f;
    // The negated test also skips a label whose pixels per unit is NaN.
    if (!labelProjector_(g->transform()->Position(), screen, ppu) || !(ppu > 0.0f)) continue;
    // Fonts are fetched at the first visible label, so a scene without one does not load them
    // here.
    if (!fontsLoaded) {
      fonts = DefaultFonts();
      fontsLoaded = true;
    }
    label->BuildQuads(fonts, labelQuads_);
    Vec3 s = g->transform()->LossyScale();
    // The absolute value keeps text readable under a mirrored scale. With 50 pixels per unit and
    // scale 2, a corner at 0.5 lands 50 pixels from the anchor point.
    float sx = std::fabs(s.x) * ppu, sy = std::fabs(s.y) * ppu;
    for (const GlyphQuad& q : labelQuads_) {
      Vec2 c[4];
      for (int i = 0; i < 4; ++i) c[i] = {screen.x + q.corners[i].x * sx, screen.y + q.corners[i].y * sy};
      drawList_.AddQuad(c, q.uvs, q.color, q.texture, true);
    }
  }
}

// A world-space canvas is laid out in its own units (1 per canvas unit before the object's scale),
// then every vertex is carried through the canvas transform and the projector onto the screen.
void UISystem::DrawWorldCanvases() {
  if (!labelProjector_ || !world_) return;
  const GameObject* previous = nullptr;
  for (Canvas* c : world_->ComponentsOf<Canvas>()) {
    GameObject* g = c->gameObject();
    if (g == previous) continue;
    previous = g;
    if (!g->activeInHierarchy()) continue;
    if (!c->isActiveAndEnabled() || c->renderMode != Canvas::RenderMode::WorldSpace) continue;
    Transform* t = g->transform();
    if (RootCanvasOf(t) != c) continue;
    ElementLayout root;
    auto* rt = dynamic_cast<RectTransform*>(t);
    root.rect = rt ? rt->GetRect() : Rect{0.0f, 0.0f, 0.0f, 0.0f};
    root.canvas = c;
    nodes_.clear();
    for (const auto& comp : g->Components())
      if (auto* gr = dynamic_cast<Graphic*>(comp.get()); gr && gr->isActiveAndEnabled())
        nodes_.push_back({gr, root, c->sortingOrder});
    for (Transform* ch : t->Children()) Visit(ch, root, c->sortingOrder);
    size_t v0 = drawList_.vertices.size(), i0 = drawList_.indices.size(), c0 = drawList_.commands.size();
    // Populating may extend the last existing command instead of opening a new one, and shrinking
    // the lists would not undo that. If it grew from 12 to 18 indices, the rollback sets it back
    // to 12.
    uint32_t lastCount = c0 > 0 ? drawList_.commands.back().indexCount : 0;
    PopulateNodes();
    bool visible = true;
    // Vertices are projected in place, and the first that fails ends the loop, as the whole canvas
    // is then removed.
    for (size_t i = v0; i < drawList_.vertices.size() && visible; ++i) {
      UIVertex& v = drawList_.vertices[i];
      Vec2 screen;
      float ppu = 0.0f;
      visible = labelProjector_(t->TransformPoint({v.pos.x, v.pos.y, 0.0f}), screen, ppu);
      v.pos = screen;
    }
    if (!visible) {
      // Partly behind the camera: the canvas is left out whole.
      drawList_.vertices.resize(v0);
      drawList_.indices.resize(i0);
      drawList_.commands.resize(c0);
      if (c0 > 0) drawList_.commands.back().indexCount = lastCount;
    }
  }
  nodes_.clear();
}

// Walking the nodes backwards puts the topmost hit first, with its paint position as depth.
// World-space canvases take no part, since CollectNodes skips them.
void UISystem::RaycastAll(Vec2 p, std::vector<RaycastResult>& results) {
  results.clear();
  CollectNodes();
  for (size_t i = nodes_.size(); i-- > 0;) {
    const Node& n = nodes_[i];
    if (!n.graphic->IsRaycastTarget() || !n.layout.blocksRaycasts) continue;
    if (!n.layout.Contains(p)) continue;
    RaycastResult r;
    r.gameObject = n.graphic->gameObject();
    r.graphic = n.graphic;
    r.canvas = n.layout.canvas;
    r.screenPosition = p;
    r.sortingOrder = n.sortingOrder;
    r.depth = static_cast<int>(i);
    results.push_back(r);
  }
}

void UISystem::Render(World& world) {
  BuildDrawList();
  // The handlers run after the draw list is built and before EndPass, as BeginPass hands that list
  // to the GUI.
  gui_->BeginPass(drawList_, screen_, DefaultFonts());
  world.ForEachBehaviour([](Component* c) {
    if (c->isActiveAndEnabled()) c->OnGUI();
  });
  gui_->EndPass();
}

}  // namespace kx
