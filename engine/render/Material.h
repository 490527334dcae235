#pragma once
// Surface looks, shared by renderers. Renderers compare materials by identity.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Texture.h"
#include "engine/math/Math.h"

namespace kx {

struct SkyGradient {
  Color top{0.32f, 0.52f, 0.85f, 1.0f};
  Color horizon{0.75f, 0.82f, 0.9f, 1.0f};
  Color bottom{0.35f, 0.33f, 0.3f, 1.0f};
};

class Material;
using MaterialPtr = std::shared_ptr<Material>;

class Material {
 public:
  Material() = default;
  explicit Material(Color c, std::string materialName = "Material")
      : name(std::move(materialName)), color(c) {}
  static MaterialPtr Create(Color c, std::string name = "Material") {
    return std::make_shared<Material>(c, std::move(name));
  }
  // A sky material: one colour, or a vertical gradient.
  static MaterialPtr Sky(Color c);
  static MaterialPtr Sky(const SkyGradient& gradient);

  std::string name = "Material";
  Color color = Color::White();
  TexturePtr mainTexture;
  Vec2 textureScale{1.0f, 1.0f};
  Vec2 textureOffset{0.0f, 0.0f};
  Color emission = Color::Black();
  bool transparent = false;  // alpha-blended, drawn after the opaque pass
  bool unlit = false;
  float specular = 0.25f;
  float shininess = 32.0f;
  std::optional<SkyGradient> skyGradient;  // only read when used as the sky
};

// Procedural textures (RGBA, tiling), for levels without image files.
TexturePtr MakeCheckerTexture(int size, Color a, Color b, int cells = 8);
TexturePtr MakeStripesTexture(int size, Color a, Color b, int stripes = 8, bool vertical = false);
TexturePtr MakeBricksTexture(int size, Color brick, Color mortar, int rows = 8, int columns = 4);
// Tiling value noise blended from `a` (low) to `b` (high), the same for the same seed.
TexturePtr MakeNoiseTexture(int size, Color a, Color b, uint64_t seed = 1, int cells = 8);
// A soft round spot, white with alpha falling to zero at the rim (particles).
TexturePtr MakeSoftDotTexture(int size = 32);

}  // namespace kx
