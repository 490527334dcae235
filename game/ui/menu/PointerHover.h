#pragma once
// Calls what content binds when the pointer comes onto the object: the hover sound of a menu button.
#include <string_view>

#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIEvent.h"

namespace Korvex::UI {

class PointerHover : public kx::Component, public kx::IPointerEnterHandler {
 public:
  std::string_view TypeName() const override { return "PointerHover"; }

  kx::UIEvent<> onPointerEnter;

  void OnPointerEnter(kx::PointerEventData&) override { onPointerEnter.Invoke(); }
};

}  // namespace Korvex::UI
