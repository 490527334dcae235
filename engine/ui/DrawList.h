#pragma once
// Screen-space geometry the UI produces each frame and the renderer draws on top of the scene.
// Positions are in pixels with the origin at the bottom-left of the screen.
#include <cstdint>
#include <vector>

#include "engine/core/Texture.h"
#include "engine/math/Math.h"

namespace kx {

struct UIVertex {
  Vec2 pos;
  Vec2 uv;
  Color color;
};

struct UIDrawCmd {
  const Texture* texture = nullptr;  // none: plain colour
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  bool alphaTexture = false;  // the texture's alpha channel alone is the coverage (font atlas)
};

struct UIDrawList {
  std::vector<UIVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UIDrawCmd> commands;

  void Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
  }
  // Adds a quad from its four corners (bottom-left, top-left, top-right, bottom-right), merging it
  // into the last command when the texture matches.
  void AddQuad(const Vec2 corners[4], const Vec2 uvs[4], Color color, const Texture* texture = nullptr,
               bool alphaTexture = false) {
    if (commands.empty() || commands.back().texture != texture || commands.back().alphaTexture != alphaTexture) {
      commands.push_back({texture, static_cast<uint32_t>(indices.size()), 0, alphaTexture});
    }
    uint32_t base = static_cast<uint32_t>(vertices.size());
    for (int i = 0; i < 4; ++i) vertices.push_back({corners[i], uvs[i], color});
    const uint32_t idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    indices.insert(indices.end(), idx, idx + 6);
    commands.back().indexCount += 6;
  }
};

}  // namespace kx
