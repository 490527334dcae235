/*
 * Computes the world-space box around a transformed mesh and creates objects for primitive shapes,
 * which share a cached mesh but each get a material of their own.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace kx {

Bounds MeshRenderer::WorldBounds() const {
  const Transform* t = transform();
  if (!mesh || !t) return {};
  const Bounds& b = mesh->bounds();
  Mat4 m = t->LocalToWorldMatrix();
  // The centre takes the whole transform; extents are sizes, so translation must stay out of them.
  Bounds out{m.MultiplyPoint3x4(b.center), {}};
  // Extents of a transformed box: the absolute matrix applied to the extents.
  for (int r = 0; r < 3; ++r)
    out.extents[r] = std::fabs(m.m[0][r]) * b.extents.x + std::fabs(m.m[1][r]) * b.extents.y +
                     std::fabs(m.m[2][r]) * b.extents.z;
  return out;
}

GameObject* CreatePrimitive(World& world, PrimitiveType type, std::string_view name) {
  GameObject* go = world.CreateGameObject(name.empty() ? std::string_view(PrimitiveName(type)) : name);
  go->AddComponent<MeshRenderer>(GetPrimitiveMesh(type), Material::Create(Color::White(), "Default"));
  return go;
}

}  // namespace kx
