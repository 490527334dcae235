#pragma once
// The UI service: lays out every canvas, builds the draw list the renderer puts over the scene, runs
// the immediate-mode Gui pass and answers hit tests.
//
// Wiring by the app: ui.Attach(world); ui.SetScreenSize(w, h) on start and on resize; each frame after
// world.Step() the renderer draws ui.DrawList() (built in the Render phase) on top of the scene.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/World.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"

namespace kx {

class ImmediateGui;
struct PointerInput;

struct RaycastResult {
  GameObject* gameObject = nullptr;  // valid for this frame only
  Graphic* graphic = nullptr;        // none for hits from other raycasters
  Canvas* canvas = nullptr;
  Vec2 screenPosition;
  int sortingOrder = 0;
  int depth = 0;  // draw position within all canvases; higher is on top
  float distance = 0.0f;
};

class UISystem : public Subsystem {
 public:
  static constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kDefaultBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  UISystem();
  ~UISystem() override;

  // Adds itself to the world's subsystems and services. Detach before destroying either.
  void Attach(World& world);
  void Detach();
  World* world() const { return world_; }

  void SetScreenSize(int width, int height);
  Vec2 ScreenSize() const { return screen_; }

  // The font used by texts that name none. A missing file logs one error; texts then draw nothing.
  void SetDefaultFontPath(std::string regular, std::string bold = "");
  FontSet DefaultFonts();
  // Loads a font once per path (none, after one error, when missing). A file that is there but
  // damaged gives way, with a warning, to the fallback font, or to the built-in face when that
  // cannot be used either.
  FontPtr GetFont(const std::string& path);
  void SetFallbackFontPath(std::string path) { fallbackPath_ = std::move(path); }

  // Lays out all canvases and rebuilds the draw list; also run by the Render phase.
  const UIDrawList& BuildDrawList();
  const UIDrawList& DrawList() const { return drawList_; }

  // Every element under the point that takes hits, top-most first.
  void RaycastAll(Vec2 screenPoint, std::vector<RaycastResult>& results);

  // 3D labels drawn into the overlay, facing the screen: the projector maps a world point to screen
  // pixels and gives the pixels per world unit there; false when it is behind the camera. Without a
  // projector labels are not drawn here (the renderer may draw TextLabel3D::BuildQuads itself).
  // World-space canvases are drawn through the same projector, each vertex carried through the
  // canvas's transform; a canvas partly behind the camera is not drawn.
  using LabelProjector = std::function<bool(Vec3 world, Vec2& screen, float& pixelsPerUnit)>;
  void SetLabelProjector(LabelProjector projector) { labelProjector_ = std::move(projector); }

  ImmediateGui& Immediate() { return *gui_; }

  void Render(World& world) override;
  void OnSceneUnload(World&) override {}

 private:
  struct Node {
    Graphic* graphic;
    ElementLayout layout;
    int sortingOrder;
  };
  void CollectNodes();
  void Visit(Transform* t, const ElementLayout& parentLayout, int sortingOrder);
  void DrawLabels();
  void DrawWorldCanvases();
  // Lets every collected graphic add its quads to the draw list, in order.
  void PopulateNodes();

  World* world_ = nullptr;
  Vec2 screen_{1280.0f, 720.0f};
  std::string fontPath_ = kDefaultFontPath;
  std::string boldPath_ = kDefaultBoldFontPath;
  std::string fallbackPath_ = kDefaultFontPath;
  FontPtr builtInFont_;
  struct FontEntry {
    std::string path;
    FontPtr font;
  };
  std::vector<FontEntry> fonts_;
  UIDrawList drawList_;
  std::vector<Canvas*> canvases_;
  std::vector<Node> nodes_;
  std::vector<GlyphQuad> labelQuads_;
  LabelProjector labelProjector_;
  std::unique_ptr<ImmediateGui> gui_;
};

}  // namespace kx
