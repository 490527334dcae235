/*
 * Turns a triangle soup into a Detour navigation mesh and answers nearest-point and path queries
 * on it. Bake checks its input, voxelises the triangles with Recast, filters and shrinks the
 * walkable area, traces it into polygons and packs these for Detour. The stages read one another's
 * results, so their order is fixed, and a failing one sets the error text and returns null.
 * Queries first snap their points to polygons and then search. Path searches on one mesh share its
 * query object, which Detour uses as working memory, so they must not run at the same time.
 */
#include "engine/nav/NavMesh.h"

#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/nav/NavMeshImpl.h"

namespace kx {

namespace {

// Frees Recast's build intermediates on every exit path.
struct RecastBuild {
  // False turns off Recast's logging and timing; failures are reported through Bake's error text
  // instead.
  rcContext ctx{false};
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  // The rcFree functions accept null, so an early return from Bake works even when the later
  // stages were not yet allocated.
  ~RecastBuild() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string CheckSettings(const NavBuildSettings& s) {
  auto positive = [](float v, const char* name) -> std::string {
    // Written as a negation so that NaN, which fails every comparison, is rejected too. Infinity
    // passes the first test and needs the second.
    if (!(v > 0.0f) || !std::isfinite(v)) return std::string("NavBuildSettings.") + name + " must be > 0";
    return {};
  };
  // The first entry names std::pair so that the element type can be deduced, which lets the rest
  // be bare braces. cellSize and cellHeight are divisors in Bake, so zero has to be stopped here.
  for (auto [v, n] : {std::pair{s.agentRadius, "agentRadius"},
                      {s.agentHeight, "agentHeight"},
                      {s.cellSize, "cellSize"},
                      {s.cellHeight, "cellHeight"},
                      {s.edgeMaxError, "edgeMaxError"}})
    if (auto e = positive(v, n); !e.empty()) return e;
  if (!(s.agentMaxClimb >= 0.0f)) return "NavBuildSettings.agentMaxClimb must be >= 0";
  // 90 itself is excluded: its cosine is about zero, which would leave vertical walls on the verge
  // of counting as floor in Bake.
  if (!(s.agentMaxSlope >= 0.0f && s.agentMaxSlope < 90.0f))
    return "NavBuildSettings.agentMaxSlope must be in 0..90 degrees";
  return {};
}

}  // namespace

void NavGeometry::AddTriangle(Vec3 a, Vec3 b, Vec3 c) {
  // Taken before the insertion, so the new indices point past the existing vertices: with 3
  // already stored, the triangle gets 3, 4 and 5.
  int base = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c});
  indices.insert(indices.end(), {base, base + 1, base + 2});
}

void NavGeometry::AddBox(const Mat4& m, Vec3 size) {
  Vec3 h = size * 0.5f;
  int base = static_cast<int>(vertices.size());
  for (int i = 0; i < 8; ++i) {
    // For a size of (2, 4, 6) corner 5, binary 101, is (1, -2, 3) before the transform.
    Vec3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    vertices.push_back(m.MultiplyPoint3x4(local));
  }
  // Corner bits: 1 = +x, 2 = +y, 4 = +z.
  static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                       {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  // The corners of a face are listed around its rim, so cutting from the first to the third gives
  // two triangles that cover it without overlap. The 12 triangles share the 8 vertices.
  for (const auto& f : kFaces) {
    indices.insert(indices.end(), {base + f[0], base + f[1], base + f[2]});
    indices.insert(indices.end(), {base + f[0], base + f[2], base + f[3]});
  }
}

void NavGeometry::AddBox(Vec3 center, Vec3 size, Quat rotation) {
  AddBox(Mat4::TRS(center, rotation, Vec3::One()), size);
}

void NavGeometry::AddGround(Vec3 c, Vec2 size) {
  // The second component of size is the depth along z, not a height.
  float hx = size.x * 0.5f, hz = size.y * 0.5f;
  Vec3 a{c.x - hx, c.y, c.z - hz}, b{c.x + hx, c.y, c.z - hz}, d{c.x + hx, c.y, c.z + hz},
      e{c.x - hx, c.y, c.z + hz};
  // With positive sizes this order makes the cross product point down. Bake looks at the absolute
  // slope, so the quad still counts as floor.
  AddTriangle(a, b, d);
  AddTriangle(a, d, e);
}

// Tries a small box first, because that is cheap and usually enough. If it fails, the box grows to
// reach the farther mesh bound on each axis: for x = 50 and a mesh from 0 to 10 the half size is
// 50 + 1 = 51. The extra 1 keeps the box from being flat. Returns 0 when no polygon is found.
dtPolyRef NavMesh::Impl::NearestAnywhere(const float* p, float* nearest) const {
  float ext[3] = {2.0f, 4.0f, 2.0f};
  if (dtPolyRef r = Nearest(p, ext, nearest)) return r;
  // Widen to cover the whole mesh from wherever the point is.
  for (int i = 0; i < 3; ++i) ext[i] = std::max(std::fabs(p[i] - bmin[i]), std::fabs(p[i] - bmax[i])) + 1.0f;
  return Nearest(p, ext, nearest);
}

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

std::unique_ptr<NavMesh> NavMesh::Bake(const NavGeometry& geo, const NavBuildSettings& s,
                                       std::string& error) {
  error.clear();
  if (std::string e = CheckSettings(s); !e.empty()) {
    error = "NavMesh bake: " + e;
    return nullptr;
  }
  if (geo.indices.empty() || geo.indices.size() % 3 != 0) {
    error = "NavMesh bake: the geometry has " + std::to_string(geo.indices.size()) +
            " indices; it needs a positive multiple of 3";
    return nullptr;
  }
  const int nv = static_cast<int>(geo.vertices.size());
  // Recast reads vertices through these indices without checking them, so a bad one must be caught
  // before rasterising.
  for (size_t i = 0; i < geo.indices.size(); ++i)
    if (geo.indices[i] < 0 || geo.indices[i] >= nv) {
      error = "NavMesh bake: index " + std::to_string(i) + " (" + std::to_string(geo.indices[i]) +
              ") is outside the " + std::to_string(nv) + " vertices";
      return nullptr;
    }
  // One NaN or infinity would spoil the bounds, and with them the grid size.
  for (int i = 0; i < nv; ++i)
    if (!Finite(geo.vertices[static_cast<size_t>(i)])) {
      error = "NavMesh bake: vertex " + std::to_string(i) + " is not a finite number";
      return nullptr;
    }

  // Taking element 0 is valid because the index check has passed: at least one index lies inside
  // the vertex array, so it is not empty.
  const float* verts = &geo.vertices[0].x;
  // Recast reads the vertices as a flat float array; padding in Vec3 would shift the vertices
  // after the first.
  static_assert(sizeof(Vec3) == 3 * sizeof(float));
  const int nt = geo.TriangleCount();

  rcConfig cfg;
  std::memset(&cfg, 0, sizeof(cfg));
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Recast counts in cells. Height and radius round up and climb rounds down, so the voxel agent
  // is never smaller or more agile than asked. The defaults give 20, 4 and 2 cells; a radius of
  // 0.6 would give 2.4, hence 3.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  // A world length turned into cells, 12 / 0.25 = 48, whereas the edge error below is already in
  // cells.
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  // The settings give the side of a square and Recast wants an area: 8 becomes 64 cells and 20
  // becomes 400.
  cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
  cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  // The distance is in cells, so the default becomes 6 * 0.25 = 1.5 world units. Below 0.9 the
  // extra height sampling is switched off.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
  rcCalcBounds(verts, nv, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // The grid size is rounded to the nearest cell, so an extent under half a cell also ends up
  // here.
  if (cfg.width <= 0 || cfg.height <= 0) {
    error = "NavMesh bake: the geometry has no horizontal extent";
    return nullptr;
  }
  // Widened before multiplying, since 65536 x 65536 overflows an int. At the default cell size the
  // limit is an area of 1024 x 1024 units.
  if (static_cast<long long>(cfg.width) * cfg.height > 4096LL * 4096LL) {
    error = "NavMesh bake: the grid of " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
            " cells is too large; raise cellSize";
    return nullptr;
  }

  RecastBuild b;
  b.solid = rcAllocHeightfield();
  if (!b.solid ||
      !rcCreateHeightfield(&b.ctx, *b.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    error = "NavMesh bake: out of memory for the height field";
    return nullptr;
  }
  // Walkable by slope whichever way a triangle is wound: level meshes come from several tools.
  std::vector<unsigned char> areas(static_cast<size_t>(nt), RC_NULL_AREA);
  // The y part of a unit normal is the cosine of the tilt. At the default 45 degrees the limit is
  // about 0.707: a 30 degree slope has 0.866 and passes, a 60 degree one has 0.5 and fails.
  const float cosSlope = std::cos(s.agentMaxSlope * Mathf::Deg2Rad);
  for (int t = 0; t < nt; ++t) {
    Vec3 a = geo.vertices[static_cast<size_t>(geo.indices[3 * t])];
    Vec3 bb = geo.vertices[static_cast<size_t>(geo.indices[3 * t + 1])];
    Vec3 c = geo.vertices[static_cast<size_t>(geo.indices[3 * t + 2])];
    Vec3 n = Vec3::Cross(bb - a, c - a);
    float len = n.Magnitude();
    // A triangle without area has no usable normal. The length test comes first to avoid dividing
    // by zero, and such a triangle stays unwalkable.
    if (len > 1e-12f && std::fabs(n.y) / len > cosSlope) areas[static_cast<size_t>(t)] = RC_WALKABLE_AREA;
  }
  if (!rcRasterizeTriangles(&b.ctx, verts, nv, geo.indices.data(), areas.data(), nt, *b.solid,
                            cfg.walkableClimb)) {
    error = "NavMesh bake: rasterising the triangles failed";
    return nullptr;
  }
  // This filter makes low obstacles such as kerbs walkable, so it runs before the next two, which
  // take away ledges and places without headroom. Run later, it could undo the ledge filter.
  rcFilterLowHangingWalkableObstacles(&b.ctx, cfg.walkableClimb, *b.solid);
  rcFilterLedgeSpans(&b.ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid);
  rcFilterWalkableLowHeightSpans(&b.ctx, cfg.walkableHeight, *b.solid);

  b.chf = rcAllocCompactHeightfield();
  // The order matters: eroding by the agent's radius lets paths treat the agent as a point, the
  // distance field must measure the eroded area, and the regions grow from that field.
  if (!b.chf || !rcBuildCompactHeightfield(&b.ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid, *b.chf) ||
      !rcErodeWalkableArea(&b.ctx, cfg.walkableRadius, *b.chf) || !rcBuildDistanceField(&b.ctx, *b.chf) ||
      !rcBuildRegions(&b.ctx, *b.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    error = "NavMesh bake: building walkable regions failed";
    return nullptr;
  }
  b.cset = rcAllocContourSet();
  if (!b.cset || !rcBuildContours(&b.ctx, *b.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.cset)) {
    error = "NavMesh bake: building contours failed";
    return nullptr;
  }
  b.pmesh = rcAllocPolyMesh();
  if (!b.pmesh || !rcBuildPolyMesh(&b.ctx, *b.cset, cfg.maxVertsPerPoly, *b.pmesh)) {
    error = "NavMesh bake: building polygons failed";
    return nullptr;
  }
  b.dmesh = rcAllocPolyMeshDetail();
  if (!b.dmesh || !rcBuildPolyMeshDetail(&b.ctx, *b.pmesh, *b.chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *b.dmesh)) {
    error = "NavMesh bake: building the detail mesh failed";
    return nullptr;
  }
  // Recast reports success even when nothing is walkable, so the empty result is caught here with
  // a message that names the agent size.
  if (b.pmesh->npolys == 0) {
    error = "NavMesh bake: no walkable surface for an agent of radius " + std::to_string(s.agentRadius) +
            " and height " + std::to_string(s.agentHeight);
    return nullptr;
  }
  // Polygons store 16-bit vertex indices, and 0xffff is reserved to mean no vertex.
  if (b.pmesh->nverts >= 0xffff) {
    error = "NavMesh bake: " + std::to_string(b.pmesh->nverts) + " vertices is more than one mesh can hold";
    return nullptr;
  }
  // Recast leaves the flags at zero, and the query filter skips polygons without kNavWalkFlag.
  // Without this loop no query would find anything.
  for (int i = 0; i < b.pmesh->npolys; ++i)
    b.pmesh->flags[i] = b.pmesh->areas[i] == RC_WALKABLE_AREA ? kNavWalkFlag : 0;

  dtNavMeshCreateParams p;
  std::memset(&p, 0, sizeof(p));
  p.verts = b.pmesh->verts;
  p.vertCount = b.pmesh->nverts;
  p.polys = b.pmesh->polys;
  p.polyAreas = b.pmesh->areas;
  p.polyFlags = b.pmesh->flags;
  p.polyCount = b.pmesh->npolys;
  p.nvp = b.pmesh->nvp;
  p.detailMeshes = b.dmesh->meshes;
  p.detailVerts = b.dmesh->verts;
  p.detailVertsCount = b.dmesh->nverts;
  p.detailTris = b.dmesh->tris;
  p.detailTriCount = b.dmesh->ntris;
  // These three are in world units, unlike the cell counts in cfg.
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.agentMaxClimb;
  rcVcopy(p.bmin, b.pmesh->bmin);
  rcVcopy(p.bmax, b.pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;

  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&p, &data, &dataSize)) {
    error = "NavMesh bake: packing the mesh data failed";
    return nullptr;
  }
  // The constructor is private, so std::make_unique cannot reach it.
  std::unique_ptr<NavMesh> out(new NavMesh());
  out->settings_ = s;
  Impl& im = *out->impl_;
  im.mesh = dtAllocNavMesh();
  // DT_TILE_FREE_DATA makes the mesh free the buffer, but ownership passes only when init
  // succeeds; until then it has to be freed here.
  if (!im.mesh || dtStatusFailed(im.mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    dtFree(data);
    error = "NavMesh bake: initialising the mesh failed";
    return nullptr;
  }
  im.query = dtAllocNavMeshQuery();
  // 4096 limits the nodes of one path search. A search that runs out settles for the best route
  // found so far.
  if (!im.query || dtStatusFailed(im.query->init(im.mesh, 4096))) {
    error = "NavMesh bake: initialising the mesh query failed";
    return nullptr;
  }
  im.filter.setIncludeFlags(kNavWalkFlag);
  im.filter.setExcludeFlags(0);
  // Bounds of the walkable polygons, not of the input geometry.
  for (int k = 0; k < 3; ++k) {
    im.bmin[k] = INFINITY;
    im.bmax[k] = -INFINITY;
  }
  for (int v = 0; v < b.dmesh->nverts; ++v)
    for (int k = 0; k < 3; ++k) {
      im.bmin[k] = std::min(im.bmin[k], b.dmesh->verts[3 * v + k]);
      im.bmax[k] = std::max(im.bmax[k], b.dmesh->verts[3 * v + k]);
    }
  im.polyCount = b.pmesh->npolys;
  return out;
}

std::optional<Vec3> NavMesh::NearestPoint(Vec3 point, Vec3 extents) const {
  float p[3], ext[3], n[3];
  ToDt(point, p);
  ToDt(extents, ext);
  if (!impl_->Nearest(p, ext, n)) return std::nullopt;
  return FromDt(n);
}

std::optional<Vec3> NavMesh::NearestPointAnywhere(Vec3 point) const {
  float p[3], n[3];
  ToDt(point, p);
  if (!impl_->NearestAnywhere(p, n)) return std::nullopt;
  return FromDt(n);
}

std::optional<NavPath> NavMesh::FindPath(Vec3 from, Vec3 to) const {
  const Impl& im = *impl_;
  float a[3], bpt[3], sa[3], sb[3];
  ToDt(from, a);
  ToDt(to, bpt);
  dtPolyRef startRef = im.NearestAnywhere(a, sa);
  dtPolyRef endRef = im.NearestAnywhere(bpt, sb);
  if (!startRef || !endRef) return std::nullopt;
  dtPolyRef polys[kNavMaxPathPolys];
  int npolys = 0;
  dtStatus st = im.query->findPath(startRef, endRef, sa, sb, &im.filter, polys, &npolys, kNavMaxPathPolys);
  if (dtStatusFailed(st) || npolys == 0) return std::nullopt;
  NavPath path;
  // Besides a search that ended early, comparing the last polygon catches a route cut off because
  // it did not fit in polys.
  path.partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[npolys - 1] != endRef;
  float end[3];
  dtVcopy(end, sb);
  // A partial route does not contain the end polygon, so the destination is projected onto the
  // last polygon reached to give the corners a valid end.
  if (polys[npolys - 1] != endRef) im.query->closestPointOnPoly(polys[npolys - 1], bpt, end, nullptr);
  float straight[3 * 64];
  int ns = 0;
  if (dtStatusFailed(im.query->findStraightPath(sa, end, polys, npolys, straight, nullptr, nullptr, &ns, 64)))
    return std::nullopt;
  path.corners.reserve(static_cast<size_t>(ns));
  for (int i = 0; i < ns; ++i) path.corners.push_back(FromDt(&straight[3 * i]));
  // An off-mesh destination is reported as partial too: the path ends short of it.
  if (!NavPointMatches(FromDt(sb), to, settings_.agentHeight)) path.partial = true;
  return path;
}

// Converts the stored corners to a centre and half sizes: 0..10 on an axis becomes 5 and 5.
Bounds NavMesh::MeshBounds() const {
  Bounds b;
  Vec3 mn = FromDt(impl_->bmin), mx = FromDt(impl_->bmax);
  b.center = (mn + mx) * 0.5f;
  b.extents = (mx - mn) * 0.5f;
  return b;
}

int NavMesh::PolygonCount() const { return impl_->polyCount; }

}  // namespace kx
