#pragma once
// Triangle meshes in memory, shared between renderers. The renderer uploads a mesh when first
// drawn and again when its version changes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace kx {

class Mesh;
using MeshPtr = std::shared_ptr<Mesh>;

class Mesh {
 public:
  explicit Mesh(std::string meshName = "Mesh") : name(std::move(meshName)) {}

  std::string name;
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;      // one per vertex, or empty to have them computed
  std::vector<Vec2> uv;           // one per vertex, or empty for zeros
  std::vector<uint32_t> indices;  // three per triangle; front faces wind clockwise seen from outside

  // A mesh from plain arrays (terrain, generated geometry). Null with the reason in `error` when the
  // arrays do not fit together.
  static MeshPtr FromArrays(std::vector<Vec3> vertices, std::vector<Vec3> normals, std::vector<Vec2> uv,
                            std::vector<uint32_t> indices, std::string& error, std::string name = "Mesh");

  // Empty when the arrays are consistent, else what is wrong.
  std::string Validate() const;
  void RecalculateNormals();
  void RecalculateBounds();
  // Flips triangles whose winding disagrees with their vertex normals.
  void OrientTrianglesToNormals();
  const Bounds& bounds() const { return bounds_; }
  size_t TriangleCount() const { return indices.size() / 3; }

  // Call after editing the arrays.
  void MarkDirty() { ++version_; }
  uint32_t Version() const { return version_; }

  // The renderer's own slot.
  uint32_t gpuId = 0;

 private:
  Bounds bounds_;
  uint32_t version_ = 1;
};

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };

// The shared mesh of a primitive shape, with the usual sizes: unit cube, sphere of diameter 1,
// capsule and cylinder 2 tall and 1 wide, a 10x10 plane facing up, a unit quad facing -z.
MeshPtr GetPrimitiveMesh(PrimitiveType type);
MeshPtr BuildPrimitiveMesh(PrimitiveType type);
const char* PrimitiveName(PrimitiveType type);

}  // namespace kx
