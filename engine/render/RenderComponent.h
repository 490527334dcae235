#pragma once
// The common base of everything the render system looks for, so one scan of the scene finds all.
#include "engine/scene/Component.h"

namespace kx {

enum class RenderKind { Camera, Light, Mesh, Line, Particles };

class RenderComponent : public Component {
 public:
  virtual RenderKind Kind() const = 0;
  bool IsBehaviour() const override { return false; }
};

}  // namespace kx
