/*
 * Picks the main camera and converts points between screen pixels, viewport fractions, camera
 * space and world space. Screen conversions go through the viewport, and viewport points become
 * camera-space points that the transform's position and rotation then place in the world;
 * WorldToViewportPoint runs that path backwards. Fields and screen size are read anew on each
 * call, so a resize or a changed field takes effect at once.
 */
#include "engine/render/Camera.h"

#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace kx {

Camera* Camera::Main() {
  World* w = World::Current();
  if (!w) return nullptr;
  Camera* first = nullptr;
  const GameObject* previous = nullptr;
  for (Camera* c : w->ComponentsOf<Camera>()) {
    GameObject* g = c->gameObject();
    // The first camera of each object, as a search of the objects would find it.
    if (g == previous) continue;
    // Set before the enabled test, so an object whose first camera is off is passed over even if a
    // later camera on it is enabled. Comparing with just the previous object relies on one
    // object's cameras being adjacent in the list.
    previous = g;
    if (!g->activeInHierarchy() || !c->enabled()) continue;
    if (g->CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

int Camera::pixelWidth() const {
  // The floor of one pixel, here and in pixelHeight, keeps aspect and ScreenToViewportPoint from
  // dividing by zero. On a 1920-pixel screen a rect.width of 0.5 gives 960, and 0 gives 1.
  return std::max(1, Mathf::RoundToInt(static_cast<float>(Screen::width()) * Mathf::Clamp01(rect.width)));
}

int Camera::pixelHeight() const {
  return std::max(1, Mathf::RoundToInt(static_cast<float>(Screen::height()) * Mathf::Clamp01(rect.height)));
}

float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Mat4 Camera::ProjectionMatrix() const {
  if (orthographic) {
    float h = orthographicSize, w = h * aspect();
    return Mat4::Orthographic(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return Mat4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Mat4 Camera::WorldToCameraMatrix() const {
  const Transform* t = transform();
  return t ? Mat4::View(t->Position(), t->Rotation()) : Mat4::Identity();
}

Vec3 Camera::ViewportToCameraPoint(Vec3 v) const {
  float nx = v.x * 2.0f - 1.0f, ny = v.y * 2.0f - 1.0f;
  if (orthographic) return {nx * orthographicSize * aspect(), ny * orthographicSize, v.z};
  // Half the view height at distance 1, scaled by z below. At 60 degrees it is tan 30 = 0.577, so
  // the top edge (v.y = 1) at z = 10 lies 5.77 above the axis.
  float halfH = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  return {nx * halfH * aspect() * v.z, ny * halfH * v.z, v.z};
}

Ray Camera::ViewportPointToRay(Vec3 v) const {
  const Transform* t = transform();
  Vec3 eye = t ? t->Position() : Vec3{};
  Quat rot = t ? t->Rotation() : Quat::Identity();
  // The ray starts on the near plane, not at the eye, and v.z is ignored. A perspective camera
  // needs a near plane above zero, or nearPoint equals eye and leaves no direction.
  Vec3 nearPoint = eye + rot * ViewportToCameraPoint({v.x, v.y, nearClipPlane});
  Vec3 dir = orthographic ? rot * Vec3::Forward() : (nearPoint - eye).Normalized();
  return {nearPoint, dir};
}

Ray Camera::ScreenPointToRay(Vec3 pixel) const { return ViewportPointToRay(ScreenToViewportPoint(pixel)); }

Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
  const Transform* t = transform();
  Vec3 eye = t ? t->Position() : Vec3{};
  Quat rot = t ? t->Rotation() : Quat::Identity();
  return eye + rot * ViewportToCameraPoint(v);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 pixel) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(pixel));
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Transform* t = transform();
  Vec3 eye = t ? t->Position() : Vec3{};
  Quat rot = t ? t->Rotation() : Quat::Identity();
  Vec3 c = Quat::Inverse(rot) * (world - eye);
  if (orthographic) {
    return {c.x / (orthographicSize * aspect()) * 0.5f + 0.5f, c.y / orthographicSize * 0.5f + 0.5f, c.z};
  }
  float halfH = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  // A point in the camera plane has no projection; keep it finite.
  float z = std::fabs(c.z) < 1e-6f ? (c.z < 0.0f ? -1e-6f : 1e-6f) : c.z;
  // Divides by the nudged z but returns the true one, so callers can still recognise a point
  // behind the camera, whose x and y come out mirrored.
  return {c.x / (z * halfH * aspect()) * 0.5f + 0.5f, c.y / (z * halfH) * 0.5f + 0.5f, c.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vec3 Camera::ScreenToViewportPoint(Vec3 p) const {
  float x0 = rect.x * static_cast<float>(Screen::width()), y0 = rect.y * static_cast<float>(Screen::height());
  return {(p.x - x0) / static_cast<float>(pixelWidth()), (p.y - y0) / static_cast<float>(pixelHeight()), p.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 v) const {
  float x0 = rect.x * static_cast<float>(Screen::width()), y0 = rect.y * static_cast<float>(Screen::height());
  return {x0 + v.x * static_cast<float>(pixelWidth()), y0 + v.y * static_cast<float>(pixelHeight()), v.z};
}

}  // namespace kx
