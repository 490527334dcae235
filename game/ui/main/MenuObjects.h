#pragma once
// Helpers the menu screens share for the objects they hold by handle.
#include "engine/core/Handle.h"
#include "engine/scene/GameObject.h"

namespace Quillon::Vellum {

// Shows or hides the object, if it is still there.
inline void SetActive(const kx::Handle<kx::GameObject>& h, bool on) {
  if (kx::GameObject* go = h.Get()) go->SetActive(on);
}

}  // namespace Quillon::Vellum
