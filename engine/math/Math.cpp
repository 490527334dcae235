/*
 * Implements the engine's scalar, vector, quaternion, color, matrix and bounds arithmetic. Public
 * angles are in degrees and are converted to radians around the trigonometry. Degenerate input,
 * such as a near-zero vector or a singular matrix, mostly yields a neutral result through small
 * thresholds instead of a division by zero. Rotations build on each other: LookRotation goes
 * through FromBasis, RotateTowards through Angle and SlerpUnclamped, and Mat4::View through TRS.
 * Matrices are indexed column first, and both quaternion and matrix products apply the right-hand
 * operand first.
 */
#include "engine/math/Math.h"

namespace kx {

namespace Mathf {
// Floor, unlike fmod, brings negative input into range: Repeat(-30, 360) is -30 + 360 = 330. The
// clamp catches rounding that lands just outside. The length must not be zero.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
// Shortest signed turn from a to b, above -180 and up to 180. From 350 to 10 the difference -340
// repeats to 20; from 10 to 350 it is 340, which becomes -20.
float DeltaAngle(float a, float b) {
  float d = Repeat(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}
// The result is not wrapped: halfway from 350 to 10 is 360, not 0.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
// Returns the target itself once it is within reach, so repeated calls end exactly on it. A
// negative maxDelta moves away from a target that differs from current.
float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}
// A critically damped spring stepped once. The caller must keep velocity between calls, as it is
// both read and written. From 0 to 10 at rest, with smoothTime 1 and deltaTime 0.5: omega is 2, x
// is 1, e is about 0.368, so the result is 10 - 20 * 0.368, about 2.63, and velocity about 7.37.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float original = target;
  float maxChange = maxSpeed * smoothTime;
  // Limiting the distance limits the speed; the working target moves closer, while original keeps
  // the real one for the overshoot test.
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // True when the step passed the real target from either side. The value then snaps to it and
  // velocity becomes zero, so there is no oscillation.
  if ((original - current > 0.0f) == (out > original)) {
    out = original;
    velocity = deltaTime > 0.0f ? (out - original) / deltaTime : 0.0f;
  }
  return out;
}
// Under the default rounding mode halves go to the even neighbor: 2.5 gives 2 and 3.5 gives 4.
int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
}  // namespace Mathf

// Vectors of length 1e-5 or less give zero, so callers can detect a missing direction by testing
// the result.
Vec2 Vec2::Normalized() const {
  float m = Magnitude();
  return m > 1e-5f ? *this / m : Vec2{};
}
Vec2 Vec2::ClampMagnitude(Vec2 v, float maxLength) {
  float sq = v.SqrMagnitude();
  // Comparing squares avoids a square root for vectors already short enough.
  if (sq > maxLength * maxLength) return v.Normalized() * maxLength;
  return v;
}
float Vec2::Angle(Vec2 a, Vec2 b) {
  float d = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
  if (d < 1e-15f) return 0.0f;
  // Rounding can push the cosine just past 1, where acos returns NaN, hence the clamp. The angle
  // is unsigned, 0 to 180.
  return std::acos(Mathf::Clamp(Dot(a, b) / d, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

Vec3 Vec3::Normalized() const {
  float m = Magnitude();
  return m > 1e-5f ? *this / m : Vec3{};
}
float Vec3::Angle(Vec3 a, Vec3 b) {
  float d = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
  if (d < 1e-15f) return 0.0f;
  return std::acos(Mathf::Clamp(Dot(a, b) / d, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}
// The size comes from Angle and the sign from which side of axis the cross product points to:
// (1,0,0) to (0,1,0) is +90 about (0,0,1) and -90 about (0,0,-1).
float Vec3::SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
  float a = Angle(from, to);
  return Dot(axis, Cross(from, to)) < 0.0f ? -a : a;
}
// Dividing by the squared length means n need not be a unit vector. A near-zero n gives zero, so
// ProjectOnPlane then returns v unchanged.
Vec3 Vec3::Project(Vec3 v, Vec3 n) {
  float sq = n.SqrMagnitude();
  if (sq < 1e-12f) return {};
  return n * (Dot(v, n) / sq);
}
Vec3 Vec3::ProjectOnPlane(Vec3 v, Vec3 n) { return v - Project(v, n); }
// Here n must have unit length. For d = (1,-1,0) and n = (0,1,0) the dot is -1, giving (1,1,0).
Vec3 Vec3::Reflect(Vec3 d, Vec3 n) { return d - n * (2.0f * Dot(d, n)); }
Vec3 Vec3::ClampMagnitude(Vec3 v, float maxLength) {
  if (v.SqrMagnitude() > maxLength * maxLength) return v.Normalized() * maxLength;
  return v;
}
Vec3 Vec3::MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
  Vec3 d = target - current;
  float m = d.Magnitude();
  // The second test protects the division below when maxDelta is negative and the points coincide.
  if (m <= maxDelta || m < 1e-9f) return target;
  return current + d / m * maxDelta;
}
Vec3 Vec3::SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                      float maxSpeed) {
  // Per axis, with the speed limit shared through the clamp of the whole change.
  Vec3 out;
  for (int i = 0; i < 3; ++i) {
    out[i] = Mathf::SmoothDamp(current[i], target[i], velocity[i], smoothTime, deltaTime, maxSpeed);
  }
  return out;
}
// Turns the direction along the arc while blending the length linearly. From (1,0,0) to (0,3,0) at
// t = 0.5 the direction is at 45 degrees and the length 2, about (1.41, 1.41, 0).
Vec3 Vec3::Slerp(Vec3 a, Vec3 b, float t) {
  t = Mathf::Clamp01(t);
  float la = a.Magnitude(), lb = b.Magnitude();
  if (la < 1e-6f || lb < 1e-6f) return Lerp(a, b, t);
  Vec3 na = a / la, nb = b / lb;
  float dot = Mathf::Clamp(Dot(na, nb), -1.0f, 1.0f);
  float theta = std::acos(dot) * t;
  // The part of nb perpendicular to na, which with na spans the plane of rotation. It vanishes for
  // parallel or opposite vectors, where no plane is defined, so those use Lerp.
  Vec3 rel = (nb - na * dot).Normalized();
  if (rel.SqrMagnitude() < 1e-12f) return Lerp(a, b, t);
  Vec3 dir = na * std::cos(theta) + rel * std::sin(theta);
  return dir * Mathf::LerpUnclamped(la, lb, t);
}

Quat Quat::Euler(float ex, float ey, float ez) {
  float hx = ex * Mathf::Deg2Rad * 0.5f, hy = ey * Mathf::Deg2Rad * 0.5f, hz = ez * Mathf::Deg2Rad * 0.5f;
  Quat qx{std::sin(hx), 0, 0, std::cos(hx)};
  Quat qy{0, std::sin(hy), 0, std::cos(hy)};
  Quat qz{0, 0, std::sin(hz), std::cos(hz)};
  // Order matters: a vector is turned about z first, then x, then y. EulerAngles undoes exactly
  // this order.
  return qy * qx * qz;
}
Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  Vec3 n = axis.Normalized();
  if (n.SqrMagnitude() < 1e-12f) return Identity();
  float h = degrees * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}
// The axes must be perpendicular unit vectors forming a right-handed set, as LookRotation
// supplies.
static Quat FromBasis(Vec3 x, Vec3 y, Vec3 z) {
  // Columns x, y, z of a rotation matrix.
  float m00 = x.x, m01 = y.x, m02 = z.x;
  float m10 = x.y, m11 = y.y, m12 = z.y;
  float m20 = x.z, m21 = y.z, m22 = z.z;
  float tr = m00 + m11 + m22;
  Quat q;
  // Each branch derives one component from the diagonal, with s four times that component, and
  // divides the others by s. Picking a large one keeps s away from zero. A half turn about y has
  // diagonal -1, 1, -1: the third branch gives s = 4 and y = 1.
  if (tr > 0.0f) {
    float s = std::sqrt(tr + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}
// Turns +Z onto forward and +Y as near to up as possible. Up is only a hint: y is rebuilt from z
// and x so that the basis stays perpendicular.
Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 z = forward.Normalized();
  if (z.SqrMagnitude() < 1e-12f) return Identity();
  Vec3 x = Vec3::Cross(up, z).Normalized();
  if (x.SqrMagnitude() < 1e-12f) {
    // Forward parallel to up: pick any perpendicular right vector.
    x = Vec3::Cross(std::fabs(z.y) < 0.9f ? Vec3::Up() : Vec3::Right(), z).Normalized();
  }
  Vec3 y = Vec3::Cross(z, x);
  return FromBasis(x, y, z);
}
Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = from.Normalized(), b = to.Normalized();
  if (a.SqrMagnitude() < 1e-12f || b.SqrMagnitude() < 1e-12f) return Identity();
  float d = Vec3::Dot(a, b);
  // For opposite vectors both the cross product and 1 + d vanish, so a half turn about some
  // perpendicular axis is used; the second choice covers a lying along Right.
  if (d < -0.999999f) {
    Vec3 axis = Vec3::Cross(Vec3::Right(), a);
    if (axis.SqrMagnitude() < 1e-6f) axis = Vec3::Cross(Vec3::Up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vec3 c = Vec3::Cross(a, b);
  // The cross product has length sin and w is 1 + cos of the full angle; normalizing turns these
  // into the half-angle sine and cosine, without trigonometry.
  return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}
Quat Quat::SlerpUnclamped(Quat a, Quat b, float t) {
  float d = Dot(a, b);
  // A quaternion and its negation are the same rotation; flipping b selects the shorter arc.
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Nearly equal rotations make sin(th) tiny and the weights unstable, so a normalized linear
  // blend replaces them.
  if (d > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .Normalized();
  }
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1.0f - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}
Quat Quat::Slerp(Quat a, Quat b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }
// Follows the same shorter path as Slerp but without trigonometry, so the turning speed is not
// constant over t.
Quat Quat::Lerp(Quat a, Quat b, float t) {
  t = Mathf::Clamp01(t);
  if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
  return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
      .Normalized();
}
float Quat::Angle(Quat a, Quat b) {
  // The dot product is the cosine of half the angle, hence the doubling below; the absolute value
  // treats q and -q as equal.
  float d = std::min(std::fabs(Dot(a, b)), 1.0f);
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}
Quat Quat::RotateTowards(Quat from, Quat to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle < 1e-6f) return to;
  // With 90 degrees to go and a limit of 30, t is 1/3. The cap at 1 prevents overshoot, while a
  // negative limit turns away from the target.
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}
Quat Quat::Normalized() const {
  float m = std::sqrt(x * x + y * y + z * z + w * w);
  if (m < 1e-12f) return Identity();
  return {x / m, y / m, z / m, w / m};
}
Quat Quat::operator*(Quat o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
          w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}
// Expands q * v * conjugate(q) into two cross products. This holds for a unit quaternion only.
Vec3 Quat::operator*(Vec3 v) const {
  Vec3 u{x, y, z};
  Vec3 t = Vec3::Cross(u, v) * 2.0f;
  return v + t * w + Vec3::Cross(u, t);
}
static float Wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0.0f) a += 360.0f;
  // Values a hair below a full turn, such as rounding noise around zero, report as 0.
  if (a >= 360.0f - 1e-4f) a = 0.0f;
  return a;
}
Vec3 Quat::EulerAngles() const {
  Quat q = Normalized();
  float m02 = 2 * (q.x * q.z + q.w * q.y), m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  float m10 = 2 * (q.x * q.y + q.w * q.z), m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
  float m12 = 2 * (q.y * q.z - q.w * q.x);
  float m00 = 1 - 2 * (q.y * q.y + q.z * q.z), m20 = 2 * (q.x * q.z - q.w * q.y);
  float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
  float ex = std::asin(sx), ey, ez;
  // At a pitch of about 90 degrees either way, y and z turn about the same axis and cannot be
  // separated. The whole turn is then given to y, and z is set to 0.
  if (std::fabs(sx) < 0.99999f) {
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    ey = std::atan2(-m20, m00);
    ez = 0.0f;
  }
  return {Wrap360(ex * Mathf::Rad2Deg), Wrap360(ey * Mathf::Rad2Deg), Wrap360(ez * Mathf::Rad2Deg)};
}

uint32_t Color::ToRGBA32() const {
  // Adding 0.5 rounds to nearest: 0.5 becomes 128. Opaque red packs to 0xFF0000FF, red in the top
  // byte.
  auto c = [](float v) { return static_cast<uint32_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
  return (c(r) << 24) | (c(g) << 16) | (c(b) << 8) | c(a);
}

// The first three columns are the rotated, scaled axes and the fourth is the position, so points
// are scaled, then rotated, then moved.
Mat4 Mat4::TRS(Vec3 t, Quat r, Vec3 s) {
  Mat4 o;
  Vec3 cx = r * Vec3{s.x, 0, 0}, cy = r * Vec3{0, s.y, 0}, cz = r * Vec3{0, 0, s.z};
  o.m[0][0] = cx.x;
  o.m[0][1] = cx.y;
  o.m[0][2] = cx.z;
  o.m[0][3] = 0;
  o.m[1][0] = cy.x;
  o.m[1][1] = cy.y;
  o.m[1][2] = cy.z;
  o.m[1][3] = 0;
  o.m[2][0] = cz.x;
  o.m[2][1] = cz.y;
  o.m[2][2] = cz.z;
  o.m[2][3] = 0;
  o.m[3][0] = t.x;
  o.m[3][1] = t.y;
  o.m[3][2] = t.z;
  o.m[3][3] = 1;
  return o;
}
// The camera looks along +Z: w receives z, and depth n to f maps to -1 to 1. With n = 1 and f = 3
// the terms are 2 and -3, so z = 1 gives -1/1 and z = 3 gives 3/3. The planes must differ.
Mat4 Mat4::Perspective(float fovY, float aspect, float n, float f) {
  Mat4 o;
  float t = 1.0f / std::tan(fovY * Mathf::Deg2Rad * 0.5f);
  o.m[0][0] = t / aspect;
  o.m[1][1] = t;
  o.m[2][2] = (f + n) / (f - n);
  o.m[2][3] = 1.0f;
  o.m[3][2] = -2.0f * f * n / (f - n);
  o.m[3][3] = 0.0f;
  return o;
}
// Scales and shifts each range to -1 to 1. With l = 0 and r = 800, x = 800 gives 2 - 1 = 1.
// Opposite sides must not be equal.
Mat4 Mat4::Orthographic(float l, float r, float b, float t, float n, float f) {
  Mat4 o;
  o.m[0][0] = 2.0f / (r - l);
  o.m[1][1] = 2.0f / (t - b);
  o.m[2][2] = 2.0f / (f - n);
  o.m[3][0] = -(r + l) / (r - l);
  o.m[3][1] = -(t + b) / (t - b);
  o.m[3][2] = -(f + n) / (f - n);
  return o;
}
Mat4 Mat4::View(Vec3 eye, Quat rot) {
  Quat inv = Quat::Inverse(rot.Normalized());
  // The inverse rotation is applied before the translation in the result, so the eye offset must
  // be rotated too; the eye then lands on the origin.
  Vec3 p = inv * (-eye);
  return TRS(p, inv, Vec3::One());
}
Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[k][row] * o.m[c][k];
      r.m[c][row] = s;
    }
  return r;
}
// Skips the w row, so it suits matrices such as those from TRS, not projections.
Vec3 Mat4::MultiplyPoint3x4(Vec3 p) const {
  return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
          m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
          m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}
Vec3 Mat4::MultiplyPoint(Vec3 p) const {
  Vec3 r = MultiplyPoint3x4(p);
  float w = m[0][3] * p.x + m[1][3] * p.y + m[2][3] * p.z + m[3][3];
  // With w near zero the point has no finite projection and is returned undivided.
  return std::fabs(w) > 1e-12f ? r / w : r;
}
// Leaves out the translation column, for directions and offsets; scale still applies.
Vec3 Mat4::MultiplyVector(Vec3 v) const {
  return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
          m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}
// Builds the adjugate from signed 3x3 minors, then divides by the determinant. The flat index
// formula works for row or column storage alike, because transposing the input transposes the
// inverse.
Mat4 Mat4::Inverse() const {
  const float* a = Data();
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 o;
  // A matrix this close to singular returns a default-constructed Mat4, so callers get no failure
  // signal.
  if (std::fabs(det) < 1e-20f) return o;
  float id = 1.0f / det;
  float* out = &o.m[0][0];
  for (int i = 0; i < 16; ++i) out[i] = inv[i] * id;
  return o;
}

// Points on the faces count as inside.
bool Bounds::Contains(Vec3 p) const {
  Vec3 lo = Min(), hi = Max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}
// Goes through the corners because growing one side shifts the center: center 0, extent 1 and a
// point at 3 on one axis give -1 to 3, so center 1 and extent 2.
void Bounds::Encapsulate(Vec3 p) {
  Vec3 lo = Vec3::Min(Min(), p), hi = Vec3::Max(Max(), p);
  center = (lo + hi) * 0.5f;
  extents = (hi - lo) * 0.5f;
}

}  // namespace kx
