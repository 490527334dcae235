/*
 * Reports decal entries that have no surface material, giving index and name so a designer can
 * find them, because Matches rejects such entries.
 */
#include "game/projectiles/BulletDecals.h"

namespace Korvex {

std::vector<std::string> BulletDecals::Problems() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < decalProperties.size(); ++i) {
    const DecalProperty& e = decalProperties[i];
    if (e.surfacePhysicMaterial.empty())
      out.push_back("BulletDecals: decalProperties[" + std::to_string(i) + "] (\"" + e.name +
                    "\") has no surfacePhysicMaterial; it makes no decals.");
  }
  return out;
}

}  // namespace Korvex
