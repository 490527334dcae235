/*
 * Keeps a line's points and turns point lists into flat ribbons that face the eye.
 * GetWorldPositions yields the points in world space, and BuildRibbon makes triangles from
 * whatever points it is handed, without reading the stored ones.
 */
#include "engine/render/LineRenderer.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace kx {

namespace {
std::string Where(const LineRenderer* l) {
  return l->gameObject() ? "LineRenderer on \"" + l->gameObject()->Name() + "\""
                         : std::string("LineRenderer");
}
}  // namespace

// Points below the new count keep their values; SetPosition can't grow the list, so the count has
// to be set first.
void LineRenderer::SetPositionCount(int count) {
  if (count < 0) {
    Log::Error(Where(this) + ": position count " + std::to_string(count) + " is negative, using 0");
    count = 0;
  }
  points_.resize(static_cast<size_t>(count));
}

void LineRenderer::SetPosition(int index, Vec3 position) {
  if (index < 0 || index >= positionCount()) {
    Log::Error(Where(this) + ": SetPosition index " + std::to_string(index) + " is outside 0.." +
               std::to_string(positionCount() - 1));
    return;
  }
  points_[static_cast<size_t>(index)] = position;
}

// A bad index quietly gives a default Vec3, whereas SetPosition logs an error.
Vec3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return {};
  return points_[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const Vec3> positions) {
  points_.assign(positions.begin(), positions.end());
}

void LineRenderer::GetWorldPositions(std::vector<Vec3>& out) const {
  out.clear();
  const Transform* t = transform();
  if (useWorldSpace || !t) {
    out.assign(points_.begin(), points_.end());
    return;
  }
  Mat4 m = t->LocalToWorldMatrix();
  for (Vec3 p : points_) out.push_back(m.MultiplyPoint3x4(p));
}

// Appends to both vectors, so several ribbons can share them; base shifts the new indices past
// vertices already there. Fewer than two points add nothing.
void LineRenderer::BuildRibbon(std::span<const Vec3> pts, Vec3 eye, float w0, float w1, Color c0, Color c1,
                               std::vector<RibbonVertex>& out, std::vector<uint32_t>& indices) {
  size_t n = pts.size();
  if (n < 2) return;
  uint32_t base = static_cast<uint32_t>(out.size());
  Vec3 lastSide = Vec3::Up();
  for (size_t i = 0; i < n; ++i) {
    // Inner points take their direction from both neighbours, which smooths the joints; end points
    // use their single neighbour.
    Vec3 tangent = pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0];
    Vec3 side = Vec3::Cross(tangent, eye - pts[i]).Normalized();
    // Looking straight down the line, or a repeated point: keep the previous orientation.
    if (side.SqrMagnitude() < 0.5f) side = lastSide;
    lastSide = side;
    // Runs from 0 to 1 by point index, not by distance: five points give 0, 0.25, 0.5, 0.75, 1.
    float f = static_cast<float>(i) / static_cast<float>(n - 1);
    float half = Mathf::LerpUnclamped(w0, w1, f) * 0.5f;
    Color c = Color::Lerp(c0, c1, f);
    out.push_back({pts[i] - side * half, c, f});
    out.push_back({pts[i] + side * half, c, f});
  }
  for (uint32_t i = 0; i + 1 < n; ++i) {
    uint32_t a = base + i * 2;
    // Each point owns two vertices, so segment 1 with base 0 has a = 2 and gives triangles 2, 3, 5
    // and 2, 5, 4.
    indices.insert(indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
  }
}

}  // namespace kx
