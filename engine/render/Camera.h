#pragma once
// Cameras: projection, and conversions between screen, viewport and world.
// Screen pixels and viewport points have their origin at the bottom-left.
#include <string_view>

#include "engine/math/Math.h"
#include "engine/render/RenderComponent.h"

namespace kx {

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public RenderComponent {
 public:
  std::string_view TypeName() const override { return "Camera"; }
  RenderKind Kind() const override { return RenderKind::Camera; }

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 0.0f};
  float depth = 0.0f;                 // cameras draw in rising depth order
  Rect rect{0.0f, 0.0f, 1.0f, 1.0f};  // viewport on the screen, in fractions
  uint32_t cullingMask = ~0u;
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height

  // The first enabled camera on an object tagged "MainCamera", else the first enabled camera.
  static Camera* Main();

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  Mat4 ProjectionMatrix() const;
  Mat4 WorldToCameraMatrix() const;

  Ray ScreenPointToRay(Vec3 pixel) const;
  Ray ViewportPointToRay(Vec3 viewport) const;
  // z is the distance in front of the camera, along its forward axis.
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 ScreenToWorldPoint(Vec3 pixel) const;
  // z of the result is the distance in front of the camera (negative behind it).
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ScreenToViewportPoint(Vec3 pixel) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;

 private:
  // The camera-space point (left-handed, +z forward) under a viewport point at depth z.
  Vec3 ViewportToCameraPoint(Vec3 viewport) const;
};

}  // namespace kx
