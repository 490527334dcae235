/*
 * Gathers the level's static colliders as world-space triangles and has the world's navigation
 * system bake them into its mesh. Waking runs one build, and calling Build again collects
 * everything afresh and replaces the mesh on success. A failed build logs its reason and leaves
 * the system with the mesh it had.
 */
#include "engine/nav/NavMeshSurface.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Terrain.h"
#include "engine/scene/World.h"

namespace kx {

namespace {
bool Counts(const Collider* c, uint32_t mask) {
  if (!c->isActiveAndEnabled() || c->IsTrigger()) return false;
  // Bit n of the mask stands for layer n, so a collider on layer 3 counts only when the mask
  // contains 8.
  if (!(mask & (1u << c->gameObject()->Layer()))) return false;
  return c->attachedRigidbody() == nullptr;  // bodies move; the mesh is for what stays put
}
}  // namespace

void NavMeshSurface::Awake() { Build(); }

NavGeometry NavMeshSurface::CollectGeometry() const {
  NavGeometry g;
  World* w = world();
  if (!w) return g;
  for (BoxCollider* b : w->FindObjectsOfType<BoxCollider>()) {
    if (!Counts(b, includeLayers)) continue;
    // The center offset is applied inside the object's own matrix, so the object's rotation and
    // scale move the offset as well.
    g.AddBox(b->transform()->LocalToWorldMatrix() * Mat4::TRS(b->center, Quat::Identity(), Vec3::One()),
             b->size);
  }
  for (MeshCollider* m : w->FindObjectsOfType<MeshCollider>()) {
    if (!Counts(m, includeLayers)) continue;
    Mat4 l2w = m->transform()->LocalToWorldMatrix();
    const auto& v = m->Vertices();
    const auto& idx = m->Indices();
    // Stops before an incomplete triple: 7 indices give triangles at 0 and 3, and the last index
    // is ignored. Adding to i, not subtracting from the unsigned size, keeps an empty list from
    // wrapping around.
    for (size_t i = 0; i + 2 < idx.size(); i += 3)
      g.AddTriangle(l2w.MultiplyPoint3x4(v[static_cast<size_t>(idx[i])]),
                    l2w.MultiplyPoint3x4(v[static_cast<size_t>(idx[i + 1])]),
                    l2w.MultiplyPoint3x4(v[static_cast<size_t>(idx[i + 2])]));
  }
  for (TerrainCollider* tc : w->FindObjectsOfType<TerrainCollider>()) {
    if (!Counts(tc, includeLayers)) continue;
    Terrain* terrain = tc->GetComponent<Terrain>();
    if (!terrain) continue;
    TerrainMesh mesh;
    terrain->BuildMesh(mesh);
    Mat4 l2w = tc->transform()->LocalToWorldMatrix();
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
      g.AddTriangle(l2w.MultiplyPoint3x4(mesh.positions[mesh.indices[i]]),
                    l2w.MultiplyPoint3x4(mesh.positions[mesh.indices[i + 1]]),
                    l2w.MultiplyPoint3x4(mesh.positions[mesh.indices[i + 2]]));
  }
  return g;
}

bool NavMeshSurface::Build() {
  NavSystem* nav = world() ? world()->Service<NavSystem>() : nullptr;
  if (!nav) {
    Log::Error("NavMeshSurface on '" + gameObject()->Name() + "': the world has no navigation system.");
    return false;
  }
  NavGeometry g = CollectGeometry();
  // Stored before the bake, so the count tells what was collected even when the bake then fails.
  triangles_ = g.TriangleCount();
  if (triangles_ == 0) {
    Log::Error("NavMeshSurface on '" + gameObject()->Name() +
               "': no static colliders to bake a navigation mesh from.");
    return false;
  }
  std::string error;
  if (!nav->Bake(g, settings, error)) {
    Log::Error("NavMeshSurface on '" + gameObject()->Name() + "': " + error);
    return false;
  }
  return true;
}

}  // namespace kx
