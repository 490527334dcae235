#pragma once
// Terrain: a square heightfield placed at its object's position (the minimum corner), with
// painted texture layers.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Texture.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace kx {

// Triangles in the terrain's local space, ready for a vertex buffer.
struct TerrainMesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;  // 0..1 over the whole terrain
  std::vector<uint32_t> indices;
};

class Terrain : public Component {
 public:
  Terrain();
  std::string_view TypeName() const override { return "Terrain"; }
  bool IsBehaviour() const override { return false; }

  // The first active terrain in the current world, or none.
  static Terrain* activeTerrain();

  // Samples per side (at least 2). Changing it flattens the terrain.
  int HeightmapResolution() const { return resolution_; }
  void SetHeightmapResolution(int resolution);
  // x and z: the extent on the ground; y: the height that a sample of 1 reaches.
  Vec3 Size() const { return size_; }
  void SetSize(Vec3 size);
  // Samples in 0..1, indexed [z][x]. Values outside 0..1 are clamped.
  float GetHeight(int x, int z) const;
  void SetHeight(int x, int z, float height01);
  // Replaces every sample; `heights01` holds resolution * resolution values, row by row along z.
  bool SetHeights(const std::vector<float>& heights01);
  const std::vector<float>& Heights() const { return heights_; }

  // The surface's height above the terrain's own position at a world point (clamped to the edge).
  float SampleHeight(Vec3 worldPosition) const;
  // The smooth surface normal at normalised coordinates (0..1 along x and z).
  Vec3 GetInterpolatedNormal(float x01, float z01) const;
  Vec3 Position() const;

  // Texture layers and their painted weights.
  std::vector<TexturePtr> layers;
  int AlphamapWidth() const { return alphamapWidth_; }
  int AlphamapHeight() const { return alphamapHeight_; }
  int AlphamapLayers() const { return static_cast<int>(layers.size()); }
  // Resizes the weight grid; every cell starts fully on layer 0.
  void SetAlphamapResolution(int width, int height);
  void SetAlphamapWeight(int x, int y, int layer, float weight);
  // The weights of a width x height block starting at (x, y), row by row, one per layer.
  // Cells past an edge read the nearest edge cell.
  void GetAlphamaps(int x, int y, int width, int height, std::vector<float>& out) const;
  std::vector<float> GetAlphamaps(int x, int y, int width, int height) const;
  // The alphamap cell under a world point (not clamped).
  void WorldToAlphamap(Vec3 worldPosition, int& x, int& y) const;

  // Bumps whenever heights or size change, so colliders and meshes know to rebuild.
  uint32_t Version() const { return version_; }
  // One vertex per sample; triangles wind clockwise seen from above and split each cell along
  // the same diagonal as the collider.
  void BuildMesh(TerrainMesh& out) const;

 private:
  float SampleGrid(float gx, float gz) const;
  Vec3 VertexNormal(int x, int z) const;
  void EnsureAlphaLayers();
  int resolution_ = 33;
  Vec3 size_{100.0f, 30.0f, 100.0f};
  std::vector<float> heights_;
  int alphamapWidth_ = 16, alphamapHeight_ = 16;
  std::vector<float> alphamap_;  // [y][x][layer]
  int alphamapLayerStride_ = 0;
  uint32_t version_ = 1;
};

}  // namespace kx
