#include "game/ui/main/FlexibleUI.h"

namespace Quillon::Vellum {

void FlexibleUIElement::OnSkinUI() {
  if (!themeController) return;
  if (hasImage) {
    image = GetComponent<kx::Image>();
    if (kx::Image* i = image.Get()) i->color = themeController->currentColor;
  }
  message = gameObject();
  if (isText) {
    // A screen label or a 3D one, whichever the object has.
    if (auto* t = GetComponent<kx::Text>()) t->color = themeController->textColor.ToColor();
    if (auto* l = GetComponent<kx::TextLabel3D>()) l->color = themeController->textColor;
  }
}

}  // namespace Quillon::Vellum
