/*
 * Builds triangle meshes from caller arrays or as primitive shapes. Caller arrays are validated
 * before anything is derived from them, then missing normals and texture coordinates are filled in
 * and the bounds computed. Primitives are appended part by part through Builder, with correct
 * normals but arbitrary winding, which a later pass settles from those normals. GetPrimitiveMesh
 * keeps one finished mesh per type and hands the same one to each caller.
 */
#include "engine/render/Mesh.h"

#include <array>

namespace kx {

// The error string is overwritten in both cases and ends up empty on success. Validation has to
// come first, because RecalculateNormals uses the indices without checking them. Arrays with no
// vertices and no indices pass and give an empty mesh.
MeshPtr Mesh::FromArrays(std::vector<Vec3> vertices, std::vector<Vec3> normals, std::vector<Vec2> uv,
                         std::vector<uint32_t> indices, std::string& error, std::string name) {
  auto m = std::make_shared<Mesh>(std::move(name));
  m->vertices = std::move(vertices);
  m->normals = std::move(normals);
  m->uv = std::move(uv);
  m->indices = std::move(indices);
  error = m->Validate();
  if (!error.empty()) {
    error = "mesh \"" + m->name + "\": " + error;
    return nullptr;
  }
  if (m->normals.empty()) m->RecalculateNormals();
  if (m->uv.empty()) m->uv.assign(m->vertices.size(), Vec2{});
  m->RecalculateBounds();
  return m;
}

// Reports the first problem found. Empty normals or texture coordinates count as consistent, since
// FromArrays fills them in.
std::string Mesh::Validate() const {
  if (!normals.empty() && normals.size() != vertices.size())
    return std::to_string(normals.size()) + " normals for " + std::to_string(vertices.size()) + " vertices";
  if (!uv.empty() && uv.size() != vertices.size())
    return std::to_string(uv.size()) + " texture coordinates for " + std::to_string(vertices.size()) +
           " vertices";
  if (indices.size() % 3 != 0)
    return std::to_string(indices.size()) + " indices is not a whole number of triangles";
  for (size_t i = 0; i < indices.size(); ++i)
    if (indices[i] >= vertices.size())
      return "index " + std::to_string(i) + " is " + std::to_string(indices[i]) + ", past the last of " +
             std::to_string(vertices.size()) + " vertices";
  // A single infinite coordinate would make the bounds infinite as well.
  for (size_t i = 0; i < vertices.size(); ++i) {
    Vec3 v = vertices[i];
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
      return "vertex " + std::to_string(i) + " is not a finite point";
  }
  return {};
}

// Vertices shared between triangles get a blended normal and look smooth; a hard edge needs
// separate vertices for each side. Indices must already be in range.
void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vec3{});
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
    // Area-weighted; clockwise winding in a left-handed space gives the outward cross product.
    Vec3 n = Vec3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  // A vertex used by no triangle, or only by ones without area, has a zero sum that cannot be
  // normalised, so it points up.
  for (Vec3& n : normals) n = n.SqrMagnitude() > 0.0f ? n.Normalized() : Vec3::Up();
  MarkDirty();
}

// The bounds are stored, not worked out on reading, so this must run again after vertices move.
void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds_ = {};
    return;
  }
  // Starting from a real vertex keeps the origin out of the box of a mesh that lies away from it.
  // Vertices from x = 2 to x = 6 give centre 4 and extent 2, half the width.
  Vec3 lo = vertices[0], hi = vertices[0];
  for (Vec3 v : vertices) {
    lo = Vec3::Min(lo, v);
    hi = Vec3::Max(hi, v);
  }
  bounds_.center = (lo + hi) * 0.5f;
  bounds_.extents = (hi - lo) * 0.5f;
}

// Needs one normal per vertex and does nothing otherwise. Swapping the last two indices reverses a
// triangle, so 0, 1, 2 becomes 0, 2, 1. A dot product of zero, as for a triangle without area,
// leaves it alone.
void Mesh::OrientTrianglesToNormals() {
  if (normals.size() != vertices.size()) return;
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
    Vec3 face = Vec3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    if (Vec3::Dot(face, normals[a] + normals[b] + normals[c]) < 0.0f)
      std::swap(indices[t + 1], indices[t + 2]);
  }
  MarkDirty();
}

namespace {

// Appends to a mesh it does not own. Add grows the three vertex arrays together, which keeps them
// the same length, and returns the index to use in Tri.
struct Builder {
  Mesh& m;
  uint32_t Add(Vec3 p, Vec3 n, Vec2 t) {
    m.vertices.push_back(p);
    m.normals.push_back(n);
    m.uv.push_back(t);
    return static_cast<uint32_t>(m.vertices.size() - 1);
  }
  void Tri(uint32_t a, uint32_t b, uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }
  // A grid on the rectangle centre + u*s + v*t for s, t in -0.5..0.5.
  void Grid(Vec3 centre, Vec3 u, Vec3 v, Vec3 n, int cellsU, int cellsV) {
    // Indices count from here, so a grid can follow others in one mesh, as the faces of the cube
    // do.
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (int j = 0; j <= cellsV; ++j)
      for (int i = 0; i <= cellsU; ++i) {
        float s = static_cast<float>(i) / static_cast<float>(cellsU);
        float t = static_cast<float>(j) / static_cast<float>(cellsV);
        Add(centre + u * (s - 0.5f) + v * (t - 0.5f), n, {s, t});
      }
    // A row has one more vertex than cells. The 10 by 10 plane has rows of 11, so at(0, 1) is base
    // + 11, and 121 vertices in all.
    auto at = [&](int i, int j) { return base + static_cast<uint32_t>(j * (cellsU + 1) + i); };
    for (int j = 0; j < cellsV; ++j)
      for (int i = 0; i < cellsU; ++i) {
        Tri(at(i, j), at(i, j + 1), at(i + 1, j + 1));
        Tri(at(i, j), at(i + 1, j + 1), at(i + 1, j));
      }
  }
};

// A surface of revolution about y: rings of (radius, y, normal) profile points.
void Lathe(Builder& b, const std::vector<std::array<float, 4>>& profile, int segments) {
  uint32_t base = static_cast<uint32_t>(b.m.vertices.size());
  // There must be at least two rings, as the v coordinate divides by rings - 1.
  size_t rings = profile.size();
  for (size_t r = 0; r < rings; ++r) {
    auto [radius, y, nr, ny] = profile[r];
    // The last vertex of a ring lies on the first but has u = 1 instead of 0. Sharing one vertex
    // would squeeze the whole texture backwards into the last segment.
    for (int s = 0; s <= segments; ++s) {
      float a = static_cast<float>(s) / static_cast<float>(segments) * 2.0f * Mathf::PI;
      float cx = std::cos(a), cz = std::sin(a);
      b.Add({radius * cx, y, radius * cz}, Vec3{nr * cx, ny, nr * cz}.Normalized(),
            {static_cast<float>(s) / static_cast<float>(segments),
             static_cast<float>(r) / static_cast<float>(rings - 1)});
    }
  }
  uint32_t stride = static_cast<uint32_t>(segments + 1);
  for (size_t r = 0; r + 1 < rings; ++r)
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      uint32_t a = base + static_cast<uint32_t>(r) * stride + s, c = a + stride;
      b.Tri(a, c, c + 1);
      b.Tri(a, c + 1, a + 1);
    }
}

// A fan around a centre vertex. The rim has its own vertices with the disc's normal, so the edge
// against a lathed side stays sharp. ny is 1 or -1 and decides which way the disc faces.
void Disc(Builder& b, float y, float radius, float ny, int segments) {
  uint32_t centre = b.Add({0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
  uint32_t first = static_cast<uint32_t>(b.m.vertices.size());
  for (int s = 0; s <= segments; ++s) {
    float a = static_cast<float>(s) / static_cast<float>(segments) * 2.0f * Mathf::PI;
    b.Add({radius * std::cos(a), y, radius * std::sin(a)}, {0, ny, 0},
          {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) b.Tri(centre, first + s, first + s + 1);
}

}  // namespace

// Makes a new mesh on each call, so the result can be edited without touching the shared one.
MeshPtr BuildPrimitiveMesh(PrimitiveType type) {
  auto mesh = std::make_shared<Mesh>(PrimitiveName(type));
  Builder b{*mesh};
  const int seg = 16;
  switch (type) {
    case PrimitiveType::Cube: {
      const Vec3 axes[3] = {Vec3::Right(), Vec3::Up(), Vec3::Forward()};
      for (int a = 0; a < 3; ++a)
        for (float sign : {1.0f, -1.0f}) {
          // The other two axes span the face. They are the same for both signs, so one face of
          // each opposite pair starts out wound the wrong way.
          Vec3 n = axes[a] * sign, u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
          b.Grid(n * 0.5f, u, v, n, 1, 1);
        }
      break;
    }
    case PrimitiveType::Plane:
      b.Grid({}, Vec3::Right() * 10.0f, Vec3::Forward() * 10.0f, Vec3::Up(), 10, 10);
      break;
    case PrimitiveType::Quad:
      b.Grid({}, Vec3::Right(), Vec3::Up(), Vec3::Back(), 1, 1);
      break;
    case PrimitiveType::Sphere: {
      std::vector<std::array<float, 4>> profile;
      const int rings = 12;
      for (int r = 0; r <= rings; ++r) {
        // The angle climbs from the south pole to the north. Ring 6 of 12 is the equator, with
        // radius 0.5 and y = 0.
        float phi = -Mathf::PI * 0.5f + Mathf::PI * static_cast<float>(r) / rings;
        profile.push_back({0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)});
      }
      Lathe(b, profile, seg);
      break;
    }
    case PrimitiveType::Capsule: {
      std::vector<std::array<float, 4>> profile;
      const int cap = 5;
      // The lower half ball is centred at y = -0.5 and the upper at 0.5. The last ring of one and
      // the first of the other both have radius 0.5, so Lathe joins them into the straight side.
      for (int r = 0; r <= cap; ++r) {
        float phi = -Mathf::PI * 0.5f + Mathf::PI * 0.5f * static_cast<float>(r) / cap;
        profile.push_back({0.5f * std::cos(phi), -0.5f + 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)});
      }
      for (int r = 0; r <= cap; ++r) {
        float phi = Mathf::PI * 0.5f * static_cast<float>(r) / cap;
        profile.push_back({0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)});
      }
      Lathe(b, profile, seg);
      break;
    }
    case PrimitiveType::Cylinder:
      Lathe(b, {{0.5f, -1.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 1.0f, 0.0f}}, seg);
      Disc(b, 1.0f, 0.5f, 1.0f, seg);
      Disc(b, -1.0f, 0.5f, -1.0f, seg);
      break;
  }
  // The builders only fix positions and normals; winding follows from the normals.
  mesh->OrientTrianglesToNormals();
  mesh->RecalculateBounds();
  return mesh;
}

// Built on first use and then shared, so an edit to the result shows wherever that shape is used.
// The cache is indexed by enum value and has to grow with PrimitiveType.
MeshPtr GetPrimitiveMesh(PrimitiveType type) {
  static MeshPtr cache[6];
  MeshPtr& slot = cache[static_cast<int>(type)];
  if (!slot) slot = BuildPrimitiveMesh(type);
  return slot;
}

const char* PrimitiveName(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Sphere:
      return "Sphere";
    case PrimitiveType::Capsule:
      return "Capsule";
    case PrimitiveType::Cylinder:
      return "Cylinder";
    case PrimitiveType::Cube:
      return "Cube";
    case PrimitiveType::Plane:
      return "Plane";
    case PrimitiveType::Quad:
      return "Quad";
  }
  // Reached only by a value that is not one of the enumerators.
  return "?";
}

}  // namespace kx
