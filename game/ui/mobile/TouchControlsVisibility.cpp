/*
 * Checks the last used input device every frame and switches the panel group only when the answer
 * changes.
 */
#include "game/ui/mobile/TouchControlsVisibility.h"

#include "engine/input/Input.h"

namespace Korvex::UI {

void TouchControlsVisibility::Update() {
  kx::GameObject* group = controls.Get();
  if (!group) return;
  const bool padInUse = kx::Input::LastDevice() == kx::InputDevice::Pad;
  if (padInUse == hidden_) return;
  hidden_ = padInUse;
  group->SetActive(!padInUse);
}

}  // namespace Korvex::UI
