/*
 * Turns the Terrain on the same object into a mesh and hands it to a sibling MeshRenderer. Awake
 * finds or adds that renderer and builds once; LateUpdate then calls Rebuild whenever the
 * terrain's version differs from the one last built. Rebuild writes through the renderer pointer,
 * so Awake has to come first.
 */
#include "engine/render/TerrainRenderer.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"

namespace kx {

void TerrainRenderer::Awake() {
  renderer_ = GetComponent<MeshRenderer>();
  if (!renderer_) renderer_ = gameObject()->AddComponent<MeshRenderer>();
  Rebuild();
}

void TerrainRenderer::LateUpdate() {
  const Terrain* t = GetComponent<Terrain>();
  if (t && t->Version() != builtVersion_) Rebuild();
}

bool TerrainRenderer::Rebuild() {
  const Terrain* t = GetComponent<Terrain>();
  if (!t) {
    if (!reported_)
      Log::Error("TerrainRenderer on '" + gameObject()->Name() + "': the object has no Terrain.");
    reported_ = true;
    return false;
  }
  TerrainMesh tm;
  t->BuildMesh(tm);
  std::string error;
  MeshPtr mesh = Mesh::FromArrays(std::move(tm.positions), std::move(tm.normals), std::move(tm.uvs),
                                  std::move(tm.indices), error, gameObject()->Name() + " terrain");
  if (!mesh) {
    Log::Error("TerrainRenderer on '" + gameObject()->Name() + "': " + error);
    return false;
  }
  // Reached only with a valid mesh: a failed build keeps the old mesh and version, so LateUpdate
  // tries again.
  renderer_->mesh = std::move(mesh);
  // The material is passed on only here, so a later change to it shows after the next Rebuild.
  renderer_->material = material;
  builtVersion_ = t->Version();
  return true;
}

}  // namespace kx
