#pragma once
// Bakes the level's navigation mesh from its static colliders when the level wakes, and hands it
// to the world's navigation system. One per level.
#include <cstdint>

#include "engine/nav/NavMesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace kx {

class NavMeshSurface : public Component {
 public:
  std::string_view TypeName() const override { return "NavMeshSurface"; }

  NavBuildSettings settings;
  // Layers whose colliders are walked on or walked around. Moving bodies and triggers never count.
  uint32_t includeLayers =
      Layers::AllLayers & ~((1u << Layers::IgnoreRaycast) | (1u << Layers::UI) | (1u << Layers::Player) |
                            (1u << Layers::EnemyDamagable) | (1u << Layers::Vehicle));

  void Awake() override;

  // Collects the geometry of the active static colliders in the world.
  NavGeometry CollectGeometry() const;
  // Bakes and installs the mesh; false, with the reason logged, when nothing could be baked.
  bool Build();
  int TriangleCount() const { return triangles_; }

 private:
  int triangles_ = 0;
};

}  // namespace kx
