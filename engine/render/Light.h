#pragma once
// Lights. A directional light shines along its transform's forward axis.
#include <string_view>

#include "engine/math/Math.h"
#include "engine/render/RenderComponent.h"

namespace kx {

enum class LightType { Directional, Point };
enum class LightShadows { None, Hard, Soft };

class Light : public RenderComponent {
 public:
  std::string_view TypeName() const override { return "Light"; }
  RenderKind Kind() const override { return RenderKind::Light; }

  LightType type = LightType::Directional;
  Color color = Color::White();
  float intensity = 1.0f;
  float range = 10.0f;  // point lights fade to nothing at this distance
  LightShadows shadows = LightShadows::None;
};

}  // namespace kx
