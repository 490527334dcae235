#pragma once
// A polyline drawn as a ribbon that turns to face the camera.
#include <span>
#include <string_view>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/RenderComponent.h"

namespace kx {

struct RibbonVertex {
  Vec3 position;
  Color color;
  float along;  // 0 at the first point, 1 at the last
};

class LineRenderer : public RenderComponent {
 public:
  std::string_view TypeName() const override { return "LineRenderer"; }
  RenderKind Kind() const override { return RenderKind::Line; }

  bool useWorldSpace = true;  // else the points are in the object's local space
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor = Color::White();
  Color endColor = Color::White();
  MaterialPtr material;  // its colour tints the line

  int positionCount() const { return static_cast<int>(points_.size()); }
  void SetPositionCount(int count);
  // Out-of-range indices are logged and ignored.
  void SetPosition(int index, Vec3 position);
  Vec3 GetPosition(int index) const;
  void SetPositions(std::span<const Vec3> positions);
  void SetWidth(float width) { startWidth = endWidth = width; }
  void SetColors(Color start, Color end) {
    startColor = start;
    endColor = end;
  }

  // The points in world space.
  void GetWorldPositions(std::vector<Vec3>& out) const;

  // Two vertices per point, offset sideways so the strip faces `eye`; appends to `out` and
  // `indices` (6 per segment).
  static void BuildRibbon(std::span<const Vec3> points, Vec3 eye, float startWidth, float endWidth,
                          Color startColor, Color endColor, std::vector<RibbonVertex>& out,
                          std::vector<uint32_t>& indices);

 private:
  std::vector<Vec3> points_;
};

}  // namespace kx
