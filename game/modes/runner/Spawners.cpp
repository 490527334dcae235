/*
 * Both scatterers draw positions from the shared random generator and place unrotated copies of a
 * template. RandomObjects measures its terrain once in Start, then adds one copy per Update until
 * the count is reached, which spreads the work over frames. Generator does its whole batch in
 * Start.
 */
#include "game/modes/runner/Spawners.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/physics/Terrain.h"
#include "engine/scene/World.h"

void RandomObjects::Start() {
  kx::Terrain* t = terrain.Get();
  if (!t) {
    kx::Log::Error("RandomObjects: no terrain on '" + gameObject()->Name() + "', nothing is placed.");
    return;
  }
  if (!objectToPlace) {
    kx::Log::Error("RandomObjects: no objectToPlace on '" + gameObject()->Name() + "', nothing is placed.");
    return;
  }
  const kx::Vec3 size = t->Size();
  const kx::Vec3 pos = t->transform()->Position();
  // Fractions are dropped: a terrain 99.9 wide counts as 99, and copies land on whole-unit
  // coordinates.
  terrainWidth = static_cast<int>(size.x);
  terrainLength = static_cast<int>(size.z);
  terrainPosX = static_cast<int>(pos.x);
  terrainPosZ = static_cast<int>(pos.z);
  // Stays false after either error above, which keeps Update idle.
  ready_ = true;
}

void RandomObjects::Update() {
  if (!ready_ || currentObjects >= numberOfObjects) return;
  kx::GameObject* tpl = objectToPlace.Get();
  kx::Terrain* active = kx::Terrain::activeTerrain();
  // A lost template is not counted, so the next frame tries again.
  if (!tpl) return;
  kx::Random& rng = kx::Random::Global();
  const int x = rng.Range(terrainPosX, terrainPosX + terrainWidth);
  const int z = rng.Range(terrainPosZ, terrainPosZ + terrainLength);
  const kx::Vec3 at{static_cast<float>(x), 0.0f, static_cast<float>(z)};
  // Without an active terrain the copy goes to height 0.
  const float y = active ? active->SampleHeight(at) : 0.0f;
  kx::Instantiate(tpl, {at.x, y, at.z}, kx::Quat::Identity());
  currentObjects += 1;
  // The count rises by one and stops at the limit, so this is logged once.
  if (currentObjects == numberOfObjects) kx::Log::Info("Generate objects complete!");
}

void Generator::Start() {
  kx::GameObject* tpl = cube.Get();
  if (!tpl) {
    if (NOC > 0) kx::Log::Error("Generator: no cube on '" + gameObject()->Name() + "', nothing is placed.");
    return;
  }
  kx::Random& rng = kx::Random::Global();
  // A NOC of zero or less places nothing; equal y1 and y2, as in the defaults, put every cube at
  // height 0.8.
  for (int i = 0; i < NOC; ++i) {
    const float x = rng.Range(minx, maxx);
    const float y = rng.Range(y1, y2);
    const float z = rng.Range(minz, maxz);
    kx::Instantiate(tpl, {x, y, z}, kx::Quat::Identity());
  }
}
