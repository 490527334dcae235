#pragma once
// Scatterers of level scenery: copies of an object over a terrain, one per frame (RandomObjects), and
// a batch of cubes in a box when the level starts (Generator).
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace kx {
class Terrain;
}

class RandomObjects : public kx::Component {
 public:
  std::string_view TypeName() const override { return "RandomObjects"; }

  kx::Handle<kx::Terrain> terrain;
  int numberOfObjects = 0;
  int currentObjects = 0;
  kx::Handle<kx::GameObject> objectToPlace;  // template
  int terrainWidth = 0;
  int terrainLength = 0;
  int terrainPosX = 0;
  int terrainPosZ = 0;

  void Start() override;
  void Update() override;

 private:
  bool ready_ = false;
};

class Generator : public kx::Component {
 public:
  std::string_view TypeName() const override { return "Generator"; }

  kx::Handle<kx::GameObject> cube;  // template
  int NOC = 0;
  float minx = 0.0f, maxx = 0.0f;
  float minz = 0.0f, maxz = 0.0f;
  float y1 = 0.8f, y2 = 0.8f;

  void Start() override;
};
