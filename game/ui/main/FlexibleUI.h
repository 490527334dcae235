#pragma once
// Colour themes of the main menu: a shared record of three graphic/text colour pairs, and the
// elements that take the current pair every frame.
#include <memory>
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphics.h"

namespace Quillon::Vellum {

struct FlexibleUIData {
  struct Custom1 {
    kx::Color graphic1 = kx::Color::White();
    kx::Color32 text1;
  } custom1;
  struct Custom2 {
    kx::Color graphic2 = kx::Color::White();
    kx::Color32 text2;
  } custom2;
  struct Custom3 {
    kx::Color graphic3 = kx::Color::White();
    kx::Color32 text3;
  } custom3;
  kx::Color currentColor = kx::Color::White();
  kx::Color32 textColor;
};

class FlexibleUI : public kx::Component {
 public:
  std::string_view TypeName() const override { return "FlexibleUI"; }

  std::shared_ptr<FlexibleUIData> themeController;

  virtual void OnSkinUI() {}

  void Awake() override { OnSkinUI(); }
  void Update() override { OnSkinUI(); }
};

class FlexibleUIElement : public FlexibleUI {
 public:
  std::string_view TypeName() const override { return "FlexibleUIElement"; }

  kx::Color outline = kx::Color::White();  // kept for content; not drawn
  kx::Handle<kx::Image> image;
  kx::Handle<kx::GameObject> message;
  bool hasImage = false;
  bool isText = false;

  // The image takes the theme's graphic colour and the label its text colour.
  void OnSkinUI() override;
};

}  // namespace Quillon::Vellum
