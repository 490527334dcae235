#pragma once
// Detour objects behind NavMesh; seen only by the nav module's own sources.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cmath>

#include "engine/nav/NavMesh.h"

namespace kx {

inline constexpr int kNavMaxPathPolys = 256;
inline constexpr unsigned short kNavWalkFlag = 1;

struct NavMesh::Impl {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  float bmin[3] = {0, 0, 0};
  float bmax[3] = {0, 0, 0};
  int polyCount = 0;

  ~Impl() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
  // The polygon nearest to `p` within `ext`, and the nearest point on it; 0 when none.
  dtPolyRef Nearest(const float* p, const float* ext, float* nearest) const {
    dtPolyRef ref = 0;
    if (dtStatusFailed(query->findNearestPoly(p, ext, &filter, &ref, nearest))) return 0;
    return ref;
  }
  dtPolyRef NearestAnywhere(const float* p, float* nearest) const;
};

inline void ToDt(Vec3 v, float* out) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}
inline Vec3 FromDt(const float* v) { return {v[0], v[1], v[2]}; }

// Whether a point on the mesh stands for the requested one: beside it, within a body height.
inline bool NavPointMatches(Vec3 onMesh, Vec3 requested, float height) {
  float dx = onMesh.x - requested.x, dz = onMesh.z - requested.z;
  return dx * dx + dz * dz <= 0.01f && std::fabs(onMesh.y - requested.y) <= height;
}

}  // namespace kx
