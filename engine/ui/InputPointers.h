#pragma once
// The input's pointers as the UI's event system takes them. The input numbers the mouse 0 and each
// finger from 1; the UI numbers the mouse kMousePointerId and fingers from 0. Every finger is a
// pointer of its own, so a stick, a look area and a button can be held at once; the mouse is one
// more pointer, so on a desktop it drives touch controls as a single finger.
#include <vector>

#include "engine/input/InputTypes.h"
#include "engine/ui/EventSystem.h"

namespace kx {

inline void PointersFromInput(const std::vector<PointerState>& pointers, std::vector<PointerInput>& out) {
  out.clear();
  for (const PointerState& p : pointers) {
    PointerInput in;
    in.id = p.id == 0 ? kMousePointerId : p.id - 1;
    in.position = p.position;
    in.down = p.held;
    in.pressed = p.pressed;
    in.released = p.released;
    out.push_back(in);
  }
}

}  // namespace kx
