#include "engine/physics/TerrainShape.h"

#include <algorithm>
#include <cmath>

namespace kx {

namespace {

// The general sweep advances a sphere until it is within this distance of a triangle, and gives
// up after this many advances; the same figures keep this sweep's answers the same as its.
constexpr btScalar kSettle = 0.001f;
constexpr int kMaxAdvances = 64;
// Room round the swept sphere when culling blocks, cells and triangles: a contact is reported up
// to kSettle short of touching.
constexpr btScalar kCullRoom = 2.0f * kSettle;

// Whether the segment a + d * t, t in 0..1, meets the box lo..hi (a start inside counts).
bool SegmentMeetsBox(const btVector3& a, const btVector3& d, const btVector3& lo, const btVector3& hi) {
  btScalar t0 = 0.0f, t1 = 1.0f;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-12f) {
      if (a[i] < lo[i] || a[i] > hi[i]) return false;
      continue;
    }
    btScalar inv = 1.0f / d[i];
    btScalar n = (lo[i] - a[i]) * inv, f = (hi[i] - a[i]) * inv;
    if (n > f) std::swap(n, f);
    t0 = std::max(t0, n);
    t1 = std::min(t1, f);
    if (t0 > t1) return false;
  }
  return true;
}

// The point of the triangle abc nearest p, by the region of the triangle p projects into: a
// vertex, an edge or the face.
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
  btVector3 ab = b - a, ac = c - a, ap = p - a;
  btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0.0f && d2 <= 0.0f) return a;
  btVector3 bp = p - b;
  btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0.0f && d4 <= d3) return b;
  btScalar vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
  btVector3 cp = p - c;
  btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0.0f && d5 <= d6) return c;
  btScalar vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
  btScalar va = d3 * d6 - d5 * d4;
  if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f)
    return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  btScalar inv = 1.0f / (va + vb + vc);
  return a + ab * (vb * inv) + ac * (vc * inv);
}

struct Contact {
  btScalar fraction;
  btVector3 point, normal;
};

// A sphere moving from `from` by `motion` against one triangle: the distance to the triangle is
// exact, and the sphere is advanced by that distance over its closing speed until it is within
// kSettle. Refused, as by the general sweep: a triangle the sphere does not close on, and one met
// past `limit` (no nearer than a hit already kept). A sphere within kSettle at the start meets the
// triangle at 0.
bool Advance(const btVector3& from, const btVector3& motion, btScalar radius, const btVector3 (&tri)[3],
             btScalar limit, Contact& out) {
  btVector3 centre = from;
  btVector3 point = ClosestOnTriangle(centre, tri[0], tri[1], tri[2]);
  btVector3 away = centre - point;
  btScalar length = away.length();
  if (!(length > 0.0f)) return false;  // the centre lies on the triangle: it starts deep inside
  btVector3 normal = away / length;
  btScalar gap = length - radius;
  btScalar lambda = 0.0f;
  int advances = 0;
  if (-motion.dot(normal) <= SIMD_EPSILON) return false;
  while (gap > kSettle) {
    btScalar closing = -motion.dot(normal);
    if (closing <= SIMD_EPSILON) return false;
    btScalar next = lambda + gap / closing;
    if (next > 1.0f || next < 0.0f || next <= lambda || next > limit) return false;
    lambda = next;
    centre = from + motion * lambda;
    point = ClosestOnTriangle(centre, tri[0], tri[1], tri[2]);
    away = centre - point;
    length = away.length();
    if (!(length > 0.0f)) return false;
    normal = away / length;
    gap = length - radius;
    if (++advances > kMaxAdvances) return false;
  }
  out = {lambda, point, normal};
  return true;
}

}  // namespace

TerrainShape::TerrainShape(int samples, const float* heights, float maxHeight, const btVector3& scaling)
    : btHeightfieldTerrainShape(samples, samples, heights, 0.0f, maxHeight, 1, false),
      samples_(samples),
      blocks_((samples - 1 + kBlock - 1) / kBlock) {
  setLocalScaling(scaling);
  // The heights' bounds over blocks of cells: a ray walks the blocks and enters only those whose
  // heights it passes through, instead of testing the two triangles of every cell under it.
  buildAccelerator(kBlock);
  lowY_.assign(static_cast<size_t>(blocks_ * blocks_), 0.0f);
  highY_.assign(lowY_.size(), 0.0f);
  for (int bz = 0; bz < blocks_; ++bz)
    for (int bx = 0; bx < blocks_; ++bx) {
      btScalar lo = BT_LARGE_FLOAT, hi = -BT_LARGE_FLOAT;
      for (int z = bz * kBlock; z <= std::min((bz + 1) * kBlock, samples - 1); ++z)
        for (int x = bx * kBlock; x <= std::min((bx + 1) * kBlock, samples - 1); ++x) {
          btVector3 v;
          getVertex(x, z, v);
          lo = std::min(lo, v.y());
          hi = std::max(hi, v.y());
        }
      lowY_[static_cast<size_t>(bz * blocks_ + bx)] = lo;
      highY_[static_cast<size_t>(bz * blocks_ + bx)] = hi;
    }
}

void TerrainShape::SweepSphere(const btCollisionObject* obj, const btVector3& from, const btVector3& to,
                               btScalar radius, btCollisionWorld::ConvexResultCallback& cb) const {
  const btTransform& toWorld = obj->getWorldTransform();
  btTransform toLocal = toWorld.inverse();
  btVector3 a = toLocal * from, b = toLocal * to, d = b - a;
  btScalar reach = radius + kCullRoom;
  btVector3 room(reach, reach, reach);
  btVector3 lo = a, hi = a;
  lo.setMin(b);
  hi.setMax(b);
  lo -= room;
  hi += room;
  // The cells under the swept sphere, in grid steps from the terrain's local minimum corner.
  const btVector3& scale = getLocalScaling();
  btScalar half = 0.5f * static_cast<btScalar>(samples_ - 1);
  int last = samples_ - 2;
  auto cellOf = [&](btScalar local, btScalar step) {
    btScalar g = std::floor(local / step + half);
    return static_cast<int>(std::clamp(g, -1.0f, static_cast<btScalar>(last + 1)));
  };
  int x0 = std::max(cellOf(lo.x(), scale.x()), 0), x1 = std::min(cellOf(hi.x(), scale.x()), last);
  int z0 = std::max(cellOf(lo.z(), scale.z()), 0), z1 = std::min(cellOf(hi.z(), scale.z()), last);
  if (x0 > x1 || z0 > z1) return;
  auto localX = [&](int x) { return (static_cast<btScalar>(x) - half) * scale.x(); };
  auto localZ = [&](int z) { return (static_cast<btScalar>(z) - half) * scale.z(); };

  btVector3 motion = to - from;
  btScalar firstLimit = cb.m_closestHitFraction;
  for (int bz = z0 / kBlock; bz <= z1 / kBlock; ++bz)
    for (int bx = x0 / kBlock; bx <= x1 / kBlock; ++bx) {
      size_t block = static_cast<size_t>(bz * blocks_ + bx);
      int cx0 = std::max(x0, bx * kBlock), cx1 = std::min(x1, bx * kBlock + kBlock - 1);
      int cz0 = std::max(z0, bz * kBlock), cz1 = std::min(z1, bz * kBlock + kBlock - 1);
      btVector3 blockLo(localX(cx0) - reach, lowY_[block] - reach, localZ(cz0) - reach);
      btVector3 blockHi(localX(cx1 + 1) + reach, highY_[block] + reach, localZ(cz1 + 1) + reach);
      if (!SegmentMeetsBox(a, d, blockLo, blockHi)) continue;
      for (int z = cz0; z <= cz1; ++z)
        for (int x = cx0; x <= cx1; ++x) {
          btVector3 corner[4];  // (x, z), (x, z + 1), (x + 1, z + 1), (x + 1, z)
          getVertex(x, z, corner[0]);
          getVertex(x, z + 1, corner[1]);
          getVertex(x + 1, z + 1, corner[2]);
          getVertex(x + 1, z, corner[3]);
          btScalar low =
              std::min(std::min(corner[0].y(), corner[1].y()), std::min(corner[2].y(), corner[3].y()));
          btScalar high =
              std::max(std::max(corner[0].y(), corner[1].y()), std::max(corner[2].y(), corner[3].y()));
          btVector3 cellLo(localX(x) - reach, low - reach, localZ(z) - reach);
          btVector3 cellHi(localX(x + 1) + reach, high + reach, localZ(z + 1) + reach);
          if (!SegmentMeetsBox(a, d, cellLo, cellHi)) continue;
          for (btVector3& c : corner) c = toWorld * c;
          // Each cell splits along its (x, z + 1)-(x + 1, z) diagonal, as the library's own
          // triangles do, both numbered x in row z.
          const btVector3 tris[2][3] = {{corner[0], corner[1], corner[3]}, {corner[3], corner[1], corner[2]}};
          for (int k = 0; k < 2; ++k) {
            btScalar limit = std::min(firstLimit, cb.m_closestHitFraction);
            Contact hit;
            if (!Advance(from, motion, radius, tris[k], limit, hit)) continue;
            if (!(hit.fraction < firstLimit) || hit.fraction > cb.m_closestHitFraction) continue;
            btCollisionWorld::LocalShapeInfo info;
            info.m_shapePart = x;
            info.m_triangleIndex = z;
            btCollisionWorld::LocalConvexResult result(obj, &info, hit.normal, hit.point, hit.fraction);
            cb.addSingleResult(result, true);
          }
        }
    }
}

}  // namespace kx
