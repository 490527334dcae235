/*
 * Describes the canvas, button and text components to the content registry: their type names, the
 * fields content may fill and the operations that click lists look up by name. BaseButton is
 * registered ahead of the three button types that name it.
 */
#include "game/core/ui/Registration.h"

#include <string>

#include "engine/content/ValueKinds.h"
#include "game/core/ui/BaseButton.h"
#include "game/core/ui/BaseText.h"
#include "game/core/ui/CanvasElement.h"
#include "game/core/ui/ClickListKind.h"

namespace Nimbra::UI {

void RegisterCanvasTypes(kx::content::Registry& r) {
  // Runs before onClick is registered below, so the click list kind is already in its slot by
  // then.
  InstallClickListKind(r);
  r.Component<CanvasElement>("Nimbra.UI.CanvasElement", "Nimbra.Core.Base")
      .Field("showTime", &CanvasElement::showTime)
      .Field("hideTime", &CanvasElement::hideTime)
      .Operation("Show", &CanvasElement::Show)
      .Operation("InstantShow", &CanvasElement::InstantShow)
      .Operation("Hide", &CanvasElement::Hide)
      .Operation("InstantHide", &CanvasElement::InstantHide);
  r.Component<CanvasManager>("Nimbra.UI.CanvasManager", "Nimbra.Core.Base");
  r.Component<BaseButton>("Nimbra.UI.BaseButton", "Nimbra.Core.Base")
      .Field("target", &BaseButton::target)
      .Field("onClick", &BaseButton::onClick)
      .Operation("SetIsInteractable", &BaseButton::SetIsInteractable)
      .Operation("AnimatePress", &BaseButton::AnimatePress)
      .Operation("AnimateUnpress", &BaseButton::AnimateUnpress);
  r.Component<ButtonColor>("Nimbra.UI.ButtonColor", "Nimbra.UI.BaseButton")
      .Field("pressedColor", &ButtonColor::pressedColor);
  r.Component<ButtonImage>("Nimbra.UI.ButtonImage", "Nimbra.UI.BaseButton")
      .Field("normalImage", &ButtonImage::normalImage)
      .Field("pressedImage", &ButtonImage::pressedImage);
  r.Component<ButtonScale>("Nimbra.UI.ButtonScale", "Nimbra.UI.BaseButton");
  // The cast picks the SetText overload that takes a string, since the bare address of an
  // overloaded method does not say which one is meant.
  r.Component<BaseText>("Nimbra.UI.BaseText", "Nimbra.Core.Base")
      .Operation("SetText", static_cast<void (BaseText::*)(const std::string&)>(&BaseText::SetText));
}

}  // namespace Nimbra::UI
