#pragma once
// Draws a shared mesh with a shared material at its object's transform.
#include <string_view>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderComponent.h"

namespace kx {

class GameObject;
class World;

class MeshRenderer : public RenderComponent {
 public:
  MeshRenderer() = default;
  MeshRenderer(MeshPtr m, MaterialPtr mat) : mesh(std::move(m)), material(std::move(mat)) {}
  std::string_view TypeName() const override { return "MeshRenderer"; }
  RenderKind Kind() const override { return RenderKind::Mesh; }

  MeshPtr mesh;
  MaterialPtr material;  // none draws with the default grey
  bool castShadows = true;
  bool receiveShadows = true;

  // World-space bounds of the mesh under the object's transform.
  Bounds WorldBounds() const;

  // The renderer's own record of where this was last drawn, to tell still casters from moving ones.
  struct DrawTrack {
    Mat4 model;
    int movedFrame = -1;
    bool seen = false;
  } drawTrack;
};

// A new object with a primitive mesh and a fresh default material.
GameObject* CreatePrimitive(World& world, PrimitiveType type, std::string_view name = {});

}  // namespace kx
