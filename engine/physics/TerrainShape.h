#pragma once
// Private to engine/physics: the terrain's heightfield, with the height bounds of its blocks of
// cells and a sphere sweep over its triangles that needs no general convex cast.
#include <vector>

#include "engine/physics/PhysicsInternal.h"

namespace kx {

class TerrainShape : public btHeightfieldTerrainShape {
 public:
  // Cells per side of a block whose height bounds are kept.
  static constexpr int kBlock = 4;

  // `heights` holds samples * samples values in world units, row by row along z, and is read in
  // place; `scaling` is the extent of a cell along x and z (y stays 1).
  TerrainShape(int samples, const float* heights, float maxHeight, const btVector3& scaling);

  // Sweeps a sphere of `radius` from `from` to `to` (world space) against the triangles of the
  // object `obj` (whose shape this is) and reports each hit to `cb` as the physics library's
  // convex sweep would: the same fractions, points, normals and triangle numbers, the same hits
  // refused (a triangle already within a millimetre at the start, or moved away from), and the
  // same conservative advance that settles within a millimetre of the contact.
  void SweepSphere(const btCollisionObject* obj, const btVector3& from, const btVector3& to, btScalar radius,
                   btCollisionWorld::ConvexResultCallback& cb) const;

 private:
  int samples_;
  int blocks_;                  // blocks per side
  std::vector<btScalar> lowY_;  // local height bounds per block, [bz][bx]
  std::vector<btScalar> highY_;
};

}  // namespace kx
