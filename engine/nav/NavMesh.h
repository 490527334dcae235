#pragma once
// A navigation mesh baked from a level's static geometry, and the path queries agents use.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace kx {

// A triangle soup in world space. Triangles may face either way; walkability is judged from the
// slope of each triangle regardless of its winding.
struct NavGeometry {
  std::vector<Vec3> vertices;
  std::vector<int> indices;  // three per triangle

  void AddTriangle(Vec3 a, Vec3 b, Vec3 c);
  // A box of `size` centred on the origin of `localToWorld`.
  void AddBox(const Mat4& localToWorld, Vec3 size);
  void AddBox(Vec3 center, Vec3 size, Quat rotation = Quat::Identity());
  // A flat quad on y = `height`.
  void AddGround(Vec3 center, Vec2 size);
  int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
};

struct NavBuildSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlope = 45.0f;  // degrees
  float cellSize = 0.25f;       // horizontal voxel size; smaller is finer and slower to bake
  float cellHeight = 0.1f;
  float regionMinSize = 8.0f;  // cells; smaller isolated areas are dropped
  float regionMergeSize = 20.0f;
  float edgeMaxLength = 12.0f;
  float edgeMaxError = 1.3f;
  float detailSampleDistance = 6.0f;
  float detailSampleMaxError = 1.0f;
};

struct NavPath {
  std::vector<Vec3> corners;  // from the start point to the end point, inclusive
  // The destination could not be reached; the path ends at the nearest reachable point.
  bool partial = false;
};

class NavMesh {
 public:
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Null with `error` set when the geometry or the settings cannot give a mesh.
  static std::unique_ptr<NavMesh> Bake(const NavGeometry& geometry, const NavBuildSettings& settings,
                                       std::string& error);

  // The nearest point on the mesh within `extents` (half sizes of a search box) of `point`.
  std::optional<Vec3> NearestPoint(Vec3 point, Vec3 extents = {2.0f, 4.0f, 2.0f}) const;
  // As NearestPoint, widening the search to the whole mesh when nothing is near.
  std::optional<Vec3> NearestPointAnywhere(Vec3 point) const;
  // Corners of the shortest path; an unreachable end gives a partial path to the closest point.
  std::optional<NavPath> FindPath(Vec3 from, Vec3 to) const;

  Bounds MeshBounds() const;
  int PolygonCount() const;
  const NavBuildSettings& Settings() const { return settings_; }

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  NavMesh();
  std::unique_ptr<Impl> impl_;
  NavBuildSettings settings_;
};

}  // namespace kx
