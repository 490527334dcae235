#pragma once
// The impact decals of bullets, by surface. One record is shared by every bullet template that
// points to it.
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/scene/GameObject.h"

namespace Korvex {

struct BulletDecals {
  struct DecalProperty {
    std::string name;  // for designers only
    // A hit collider whose surface-material name contains this text gets this entry's decals.
    std::string surfacePhysicMaterial;
    std::vector<kx::Handle<kx::GameObject>> decalPrefabs;
  };

  float destroyTime = 7.5f;  // life of a decal without a particle system
  std::vector<DecalProperty> decalProperties;

  // Whether an entry applies to a collider's surface material. An entry without a material
  // matches nothing: an empty name would otherwise match every surface.
  static bool Matches(const DecalProperty& entry, const std::string& surfaceMaterial) {
    return !entry.surfacePhysicMaterial.empty() &&
           surfaceMaterial.find(entry.surfacePhysicMaterial) != std::string::npos;
  }
  // One message per entry whose material is not set; empty when the record is sound.
  std::vector<std::string> Problems() const;
};

}  // namespace Korvex
