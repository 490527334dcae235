/*
 * Holds a terrain as a square grid of heights from 0 to 1, plus an alphamap with one weight per
 * cell and layer, and derives heights, normals and a mesh from them. Heights are stored row by row
 * along z and scaled by size_.y only on the way out. Each accepted change to resolution, size or
 * heights raises version_; alphamap changes do not. Setting the resolution flattens the grid, so
 * heights must be set after it. Alphamap storage grows when a weight is written, not when a layer
 * is added.
 */
#include "engine/physics/Terrain.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace kx {

Terrain::Terrain() {
  heights_.assign(static_cast<size_t>(resolution_) * static_cast<size_t>(resolution_), 0.0f);
  SetAlphamapResolution(alphamapWidth_, alphamapHeight_);
}

Terrain* Terrain::activeTerrain() {
  World* w = World::Current();
  return w ? w->FindObjectOfType<Terrain>() : nullptr;
}

void Terrain::SetHeightmapResolution(int resolution) {
  // Two samples per side is the least that makes a cell; other methods divide by resolution_ - 1
  // and rely on this.
  if (resolution < 2 || resolution > 4097) {
    Log::Error("Terrain on '" + (gameObject() ? gameObject()->Name() : std::string("?")) +
               "': heightmap resolution must be 2..4097 (got " + std::to_string(resolution) + ")");
    return;
  }
  resolution_ = resolution;
  // The old heights are dropped, not resampled, even when the resolution is unchanged.
  heights_.assign(static_cast<size_t>(resolution) * static_cast<size_t>(resolution), 0.0f);
  ++version_;
}

void Terrain::SetSize(Vec3 size) {
  // The negated tests refuse NaN as well. Sampling divides by x and z, so they cannot be zero,
  // while a y of 0 just gives a flat terrain.
  if (!(size.x > 0.0f) || !(size.z > 0.0f) || !(size.y >= 0.0f)) {
    Log::Error("Terrain on '" + (gameObject() ? gameObject()->Name() : std::string("?")) +
               "': size must be positive on x and z and not negative on y");
    return;
  }
  size_ = size;
  ++version_;
}

float Terrain::GetHeight(int x, int z) const {
  // Reads past the border repeat the edge sample, whereas SetHeight refuses them. The result is
  // the stored 0..1 value, not yet scaled by size_.y.
  x = std::clamp(x, 0, resolution_ - 1);
  z = std::clamp(z, 0, resolution_ - 1);
  return heights_[static_cast<size_t>(z) * static_cast<size_t>(resolution_) + static_cast<size_t>(x)];
}

void Terrain::SetHeight(int x, int z, float height01) {
  if (x < 0 || z < 0 || x >= resolution_ || z >= resolution_) {
    Log::Error("Terrain.SetHeight: sample (" + std::to_string(x) + ", " + std::to_string(z) +
               ") is outside the " + std::to_string(resolution_) + "-sample heightmap");
    return;
  }
  // Rows run along z: at resolution 5, sample (3, 2) is at index 2 * 5 + 3 = 13.
  heights_[static_cast<size_t>(z) * static_cast<size_t>(resolution_) + static_cast<size_t>(x)] =
      Mathf::Clamp01(height01);
  ++version_;
}

bool Terrain::SetHeights(const std::vector<float>& heights01) {
  size_t want = static_cast<size_t>(resolution_) * static_cast<size_t>(resolution_);
  // The count is checked before anything is written, so a refused call leaves the grid as it was.
  if (heights01.size() != want) {
    Log::Error("Terrain.SetHeights: got " + std::to_string(heights01.size()) +
               " samples, the heightmap needs " + std::to_string(want));
    return false;
  }
  for (size_t i = 0; i < want; ++i) heights_[i] = Mathf::Clamp01(heights01[i]);
  ++version_;
  return true;
}

Vec3 Terrain::Position() const { return transform() ? transform()->Position() : Vec3::Zero(); }

float Terrain::SampleGrid(float gx, float gz) const {
  float maxIndex = static_cast<float>(resolution_ - 1);
  gx = Mathf::Clamp(gx, 0.0f, maxIndex);
  gz = Mathf::Clamp(gz, 0.0f, maxIndex);
  // Stopping at resolution_ - 2 keeps a neighbour on the far side. At resolution 5, gx = 4 gives
  // cell 3 with fx = 1, which is exactly the last sample.
  int ix = std::min(static_cast<int>(gx), resolution_ - 2);
  int iz = std::min(static_cast<int>(gz), resolution_ - 2);
  float fx = gx - static_cast<float>(ix), fz = gz - static_cast<float>(iz);
  // Each triangle is a plane measured from its own corner, h00 or h11, and the two agree on the
  // diagonal. With h11 = 1 and the others 0, the point (0.5, 0.5) gives 0 from either side, and
  // (0.75, 0.75) gives 1 - 0.25 - 0.25 = 0.5.
  float h00 = GetHeight(ix, iz), h10 = GetHeight(ix + 1, iz);
  float h01 = GetHeight(ix, iz + 1), h11 = GetHeight(ix + 1, iz + 1);
  // Each cell is split along the diagonal from (x+1, z) to (x, z+1), as the collider's triangles are.
  float h = fx + fz <= 1.0f ? h00 + (h10 - h00) * fx + (h01 - h00) * fz
                            : h11 + (h01 - h11) * (1.0f - fx) + (h10 - h11) * (1.0f - fz);
  return h * size_.y;
}

float Terrain::SampleHeight(Vec3 worldPosition) const {
  // Only the position is taken off, so the terrain's rotation and scale play no part. The result
  // is a height above the terrain's own origin; its world y is not added. With size_.x = 100 and
  // resolution 5, a local x of 30 becomes grid position 1.2.
  Vec3 local = worldPosition - Position();
  float maxIndex = static_cast<float>(resolution_ - 1);
  return SampleGrid(local.x / size_.x * maxIndex, local.z / size_.z * maxIndex);
}

Vec3 Terrain::VertexNormal(int x, int z) const {
  float cellX = size_.x / static_cast<float>(resolution_ - 1);
  float cellZ = size_.z / static_cast<float>(resolution_ - 1);
  // The slope is taken between the neighbours on both sides, or on one side at a border, where the
  // span shrinks to one cell. x and z must lie inside the grid, or the span could become zero.
  int x0 = std::max(x - 1, 0), x1 = std::min(x + 1, resolution_ - 1);
  int z0 = std::max(z - 1, 0), z1 = std::min(z + 1, resolution_ - 1);
  // Example: stored heights 0.1 and 0.3 two cells apart, with size_.y = 20 and cells 2 wide, give
  // 0.2 * 20 / 4 = 1. With no slope along z, the normal is then (-1, 1, 0) normalized.
  float dx = (GetHeight(x1, z) - GetHeight(x0, z)) * size_.y / (static_cast<float>(x1 - x0) * cellX);
  float dz = (GetHeight(x, z1) - GetHeight(x, z0)) * size_.y / (static_cast<float>(z1 - z0) * cellZ);
  return Vec3(-dx, 1.0f, -dz).Normalized();
}

Vec3 Terrain::GetInterpolatedNormal(float x01, float z01) const {
  float maxIndex = static_cast<float>(resolution_ - 1);
  float gx = Mathf::Clamp01(x01) * maxIndex, gz = Mathf::Clamp01(z01) * maxIndex;
  int ix = std::min(static_cast<int>(gx), resolution_ - 2);
  int iz = std::min(static_cast<int>(gz), resolution_ - 2);
  float fx = gx - static_cast<float>(ix), fz = gz - static_cast<float>(iz);
  // Unlike SampleGrid, this blends all four corners, so the normal changes smoothly across the
  // cell's diagonal. Blending unit vectors shortens them, hence the final Normalized.
  Vec3 a = Vec3::LerpUnclamped(VertexNormal(ix, iz), VertexNormal(ix + 1, iz), fx);
  Vec3 b = Vec3::LerpUnclamped(VertexNormal(ix, iz + 1), VertexNormal(ix + 1, iz + 1), fx);
  return Vec3::LerpUnclamped(a, b, fz).Normalized();
}

void Terrain::SetAlphamapResolution(int width, int height) {
  if (width < 1 || height < 1 || width > 4096 || height > 4096) {
    Log::Error("Terrain: alphamap resolution must be 1..4096 on each side (got " + std::to_string(width) +
               " x " + std::to_string(height) + ")");
    return;
  }
  alphamapWidth_ = width;
  alphamapHeight_ = height;
  // Even without layers each cell keeps one weight, so the storage is never empty.
  alphamapLayerStride_ = std::max<int>(1, static_cast<int>(layers.size()));
  alphamap_.assign(
      static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(alphamapLayerStride_),
      0.0f);
  // All earlier weights are gone at this point. Every cell starts fully on layer 0, with the other
  // layers at 0.
  for (size_t cell = 0; cell < static_cast<size_t>(width) * static_cast<size_t>(height); ++cell)
    alphamap_[cell * static_cast<size_t>(alphamapLayerStride_)] = 1.0f;
}

void Terrain::EnsureAlphaLayers() {
  int want = static_cast<int>(layers.size());
  // Storage only grows: removing layers leaves the stride and the stored weights as they are.
  if (want <= alphamapLayerStride_) return;
  std::vector<float> grown(
      static_cast<size_t>(alphamapWidth_) * static_cast<size_t>(alphamapHeight_) * static_cast<size_t>(want),
      0.0f);
  size_t cells = static_cast<size_t>(alphamapWidth_) * static_cast<size_t>(alphamapHeight_);
  // A wider stride moves every cell after the first, so weights are copied one by one. Going from
  // 2 to 3 layers, cell 1 moves from index 2 to index 3. The old stride is needed for reading
  // until the copy is done.
  for (size_t c = 0; c < cells; ++c)
    for (int l = 0; l < alphamapLayerStride_; ++l)
      grown[c * static_cast<size_t>(want) + static_cast<size_t>(l)] =
          alphamap_[c * static_cast<size_t>(alphamapLayerStride_) + static_cast<size_t>(l)];
  alphamap_.swap(grown);
  alphamapLayerStride_ = want;
}

void Terrain::SetAlphamapWeight(int x, int y, int layer, float weight) {
  // Growing comes before the range check, so that a layer added since the last write is accepted.
  EnsureAlphaLayers();
  if (x < 0 || y < 0 || x >= alphamapWidth_ || y >= alphamapHeight_ || layer < 0 ||
      layer >= alphamapLayerStride_) {
    Log::Error("Terrain.SetAlphamapWeight: cell (" + std::to_string(x) + ", " + std::to_string(y) +
               ") layer " + std::to_string(layer) + " is outside the " + std::to_string(alphamapWidth_) +
               " x " + std::to_string(alphamapHeight_) + " x " + std::to_string(alphamapLayerStride_) +
               " alphamap");
    return;
  }
  size_t cell = static_cast<size_t>(y) * static_cast<size_t>(alphamapWidth_) + static_cast<size_t>(x);
  // The weight is stored as given, and the cell's other layers are not rebalanced. Giving layer 1
  // full weight leaves layer 0 at its starting 1 until that is set too.
  alphamap_[cell * static_cast<size_t>(alphamapLayerStride_) + static_cast<size_t>(layer)] = weight;
}

void Terrain::GetAlphamaps(int x, int y, int width, int height, std::vector<float>& out) const {
  // Cleared before the check, so a refused call leaves an empty result, not the previous block.
  out.clear();
  if (width < 1 || height < 1) {
    Log::Error("Terrain.GetAlphamaps: block size must be at least 1 x 1 (got " + std::to_string(width) +
               " x " + std::to_string(height) + ")");
    return;
  }
  int layerCount = AlphamapLayers();
  out.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(layerCount),
             0.0f);
  size_t k = 0;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      // Cells beyond the border repeat the nearest edge cell, so the result has the full requested
      // size.
      int cx = std::clamp(x + i, 0, alphamapWidth_ - 1);
      int cy = std::clamp(y + j, 0, alphamapHeight_ - 1);
      size_t cell = static_cast<size_t>(cy) * static_cast<size_t>(alphamapWidth_) + static_cast<size_t>(cx);
      // k advances for layers without stored weights too, leaving them at 0, as this const method
      // cannot grow the storage. The order is row, cell, layer: in a block 2 wide with 3 layers,
      // layer 1 of the second cell is at index 4.
      for (int l = 0; l < layerCount; ++l, ++k)
        if (l < alphamapLayerStride_)
          out[k] = alphamap_[cell * static_cast<size_t>(alphamapLayerStride_) + static_cast<size_t>(l)];
    }
}

std::vector<float> Terrain::GetAlphamaps(int x, int y, int width, int height) const {
  std::vector<float> out;
  GetAlphamaps(x, y, width, height, out);
  return out;
}

void Terrain::WorldToAlphamap(Vec3 worldPosition, int& x, int& y) const {
  Vec3 local = worldPosition - Position();
  // Rounding down sends a point just outside, such as -0.3, to cell -1; a plain cast would put it
  // in cell 0. The results are not clamped, so they can lie outside the alphamap.
  x = static_cast<int>(std::floor(local.x / size_.x * static_cast<float>(alphamapWidth_)));
  y = static_cast<int>(std::floor(local.z / size_.z * static_cast<float>(alphamapHeight_)));
}

void Terrain::BuildMesh(TerrainMesh& out) const {
  int n = resolution_;
  size_t count = static_cast<size_t>(n) * static_cast<size_t>(n);
  // The buffers are resized and fully overwritten, so `out` can be reused between builds.
  // Positions are relative to the terrain's origin.
  out.positions.resize(count);
  out.normals.resize(count);
  out.uvs.resize(count);
  out.indices.clear();
  // Two triangles per cell: a 3 x 3 grid has 4 cells and 24 indices.
  out.indices.reserve(static_cast<size_t>(n - 1) * static_cast<size_t>(n - 1) * 6);
  float inv = 1.0f / static_cast<float>(n - 1);
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      size_t i = static_cast<size_t>(z) * static_cast<size_t>(n) + static_cast<size_t>(x);
      float u = static_cast<float>(x) * inv, v = static_cast<float>(z) * inv;
      out.positions[i] = {u * size_.x, GetHeight(x, z) * size_.y, v * size_.z};
      out.normals[i] = VertexNormal(x, z);
      out.uvs[i] = {u, v};
    }
  auto at = [n](int x, int z) { return static_cast<uint32_t>(z * n + x); };
  for (int z = 0; z + 1 < n; ++z)
    for (int x = 0; x + 1 < n; ++x) {
      // The shared edge runs from (x + 1, z) to (x, z + 1), the same split as in SampleGrid;
      // changing one alone would make sampled heights leave the drawn surface. On a 3 x 3 grid the
      // first cell gives 0, 3, 1 and 1, 3, 4. Both triangles have the same winding, with z cross x
      // pointing up.
      uint32_t tri[6] = {at(x, z), at(x, z + 1), at(x + 1, z), at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)};
      out.indices.insert(out.indices.end(), tri, tri + 6);
    }
}

}  // namespace kx
