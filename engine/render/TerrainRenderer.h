#pragma once
// Draws the Terrain on the same object: its heightfield as a mesh, rebuilt when the heights change.
#include <cstdint>

#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace kx {

class MeshRenderer;

class TerrainRenderer : public Component {
 public:
  std::string_view TypeName() const override { return "TerrainRenderer"; }

  MaterialPtr material;

  void Awake() override;
  void LateUpdate() override;

  // Builds the mesh from the terrain now; false (logged once) when the object has no terrain.
  bool Rebuild();

 private:
  MeshRenderer* renderer_ = nullptr;
  uint32_t builtVersion_ = 0;
  bool reported_ = false;
};

}  // namespace kx
