/*
 * Plain value structs for vectors, quaternions, colours, matrices, rectangles and bounds, with the
 * scalar helpers they build on. Short operations are defined inline, many of them constexpr, and
 * longer ones are only declared. Arithmetic operators return new values while the compound
 * assignments change the object itself, so there is no shared state and no required order of
 * calls. The clamped vector and colour blends go through Mathf::Clamp01, so Mathf has to come
 * first, and Vec2 has to come before Vec3, which converts from it.
 */
#pragma once
// Value types and helpers shared by the engine and the game.
// Left-handed, Y up, Z forward, angles in degrees. Euler angles compose as z, then x, then y.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kx {

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The smallest positive float, a subnormal. It tells zero from nonzero but is no rounding
// tolerance: 1.0f + Epsilon is still 1.0f. Use Approximately to allow for rounding.
inline constexpr float Epsilon = 1.401298e-45f;
inline constexpr float Infinity = INFINITY;

// The lower bound is tested first, so with swapped bounds Clamp(5, 10, 0) gives 10 while Clamp(12,
// 10, 0) gives 0. NaN fails both tests and comes back unchanged.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// At t = 1 the result is a + (b - a), which can miss b when the magnitudes differ widely: from 1e8
// to 1 it ends at 0, because the difference rounds to -1e8.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// The equality test avoids 0 / 0. A descending range works too: InverseLerp(10, 0, 2.5) is -7.5 /
// -10 = 0.75.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
// Zero counts as positive, so the result is never 0. NaN gives -1.
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
// The tolerance is absolute, 1e-6, for values up to 1 and grows with the larger magnitude above
// that: near 1000 it is about 0.001. Two equal infinities compare false, since their difference is
// NaN.
inline bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
// The signed difference b - a wrapped to -180..180.
float DeltaAngle(float a, float b);
float LerpAngle(float a, float b, float t);
float MoveTowards(float current, float target, float maxDelta);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = Infinity);
float Repeat(float t, float length);
int RoundToInt(float v);
int FloorToInt(float v);
int CeilToInt(float v);
}  // namespace Mathf

struct Vec2 {
  float x = 0.0f, y = 0.0f;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vec2& operator-=(Vec2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  Vec2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  // Exact comparison with no tolerance: values that differ by rounding are unequal, and a NaN
  // component makes a vector unequal to itself.
  constexpr bool operator==(const Vec2&) const = default;
  float Magnitude() const { return std::sqrt(x * x + y * y); }
  // Saves the square root when only comparing lengths. The limit must then be squared as well:
  // 0.01 for a distance of 0.1.
  constexpr float SqrMagnitude() const { return x * x + y * y; }
  Vec2 Normalized() const;
  static constexpr Vec2 Zero() { return {0, 0}; }
  static constexpr Vec2 One() { return {1, 1}; }
  static float Distance(Vec2 a, Vec2 b) { return (a - b).Magnitude(); }
  static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
  static Vec2 Lerp(Vec2 a, Vec2 b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
  }
  static Vec2 ClampMagnitude(Vec2 v, float maxLength);
  static float Angle(Vec2 a, Vec2 b);
};
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  // Implicit, and y stays y, so a Vec2 lands on the XY plane and not on the ground. The way back
  // is explicit because it drops z.
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0.0f) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  // There is no zero check: dividing by 0 gives infinities or NaN, so callers test the divisor
  // first.
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vec3& operator-=(Vec3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vec3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  Vec3& operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
  }
  constexpr bool operator==(const Vec3&) const = default;
  // An index other than 0 or 1 selects z, so an out-of-range index goes unnoticed.
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  explicit constexpr operator Vec2() const { return {x, y}; }
  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  // Zero stays zero.
  Vec3 Normalized() const;

  static constexpr Vec3 Zero() { return {0, 0, 0}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Up() { return {0, 1, 0}; }
  static constexpr Vec3 Down() { return {0, -1, 0}; }
  static constexpr Vec3 Right() { return {1, 0, 0}; }
  static constexpr Vec3 Left() { return {-1, 0, 0}; }
  static constexpr Vec3 Forward() { return {0, 0, 1}; }
  static constexpr Vec3 Back() { return {0, 0, -1}; }
  static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Swapping the arguments flips the sign: Cross(Right, Up) is Forward and Cross(Up, Right) is
  // Back. The length is twice the area of the triangle the two edges span.
  static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vec3 a, Vec3 b) { return (a - b).Magnitude(); }
  static Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
  }
  // A t outside 0..1 extrapolates: 1.5 lands half the distance beyond b.
  static Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
  static Vec3 Slerp(Vec3 a, Vec3 b, float t);
  // Unsigned angle in degrees between the two directions (0 when either is zero).
  static float Angle(Vec3 a, Vec3 b);
  static float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);
  static Vec3 Project(Vec3 v, Vec3 onNormal);
  static Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal);
  static Vec3 Reflect(Vec3 dir, Vec3 normal);
  static Vec3 ClampMagnitude(Vec3 v, float maxLength);
  static Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);
  static Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                         float maxSpeed = Mathf::Infinity);
  // Works per component, so the result may equal neither input: (1, 5, 0) and (3, 2, 0) give (1,
  // 2, 0).
  static Vec3 Min(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
  static Vec3 Max(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
};
constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

// An aggregate without constructors, filled with braces. w starts at 0, so a default value is not
// a homogeneous point.
struct Vec4 {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
  constexpr bool operator==(const Vec4&) const = default;
};

// Used as a rotation when at unit length. q and -q turn a vector the same way, yet == sees them as
// different.
struct Quat {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr bool operator==(const Quat&) const = default;

  static constexpr Quat Identity() { return {0, 0, 0, 1}; }
  // Rotation about z, then x, then y (degrees).
  static Quat Euler(float x, float y, float z);
  static Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }
  static Quat AngleAxis(float degrees, Vec3 axis);
  static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
  static Quat FromToRotation(Vec3 from, Vec3 to);
  static Quat Slerp(Quat a, Quat b, float t);
  static Quat SlerpUnclamped(Quat a, Quat b, float t);
  static Quat Lerp(Quat a, Quat b, float t);  // normalised linear interpolation
  static Quat RotateTowards(Quat from, Quat to, float maxDegrees);
  // For unit quaternions this is the cosine of half the angle between them, up to sign. A negative
  // value means that negating one of them gives the shorter way round.
  static float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static float Angle(Quat a, Quat b);
  // The conjugate, which undoes the rotation only at unit length: (0, 0, 0, 2) maps to itself, and
  // the product has w = 4 instead of 1. Normalise first if q may have drifted.
  static Quat Inverse(Quat q) { return {-q.x, -q.y, -q.z, q.w}; }

  // Euler angles in 0..360, the inverse of Euler().
  Vec3 EulerAngles() const;
  Quat Normalized() const;
  Quat operator*(Quat o) const;
  Vec3 operator*(Vec3 v) const;
};

struct Color {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  // Alpha is scaled along with the colour and nothing is clamped: White() * 0.5f is also half
  // transparent.
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  // Alpha is subtracted too, so White() - Black() has alpha 0. Lerp needs this to blend all four
  // channels alike.
  constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  static Color Lerp(Color a, Color b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
  }
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }
  static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }
  // 8-bit channels, as stored by text-mesh labels.
  static constexpr Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    // Dividing by 255 maps 0 and 255 exactly to 0 and 1; 128 becomes about 0.502.
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  uint32_t ToRGBA32() const;
};

// Column-major 4x4 matrix (m[column][row]), points transform as M * (x, y, z, 1).
struct Mat4 {
  // Starts as the identity. With the column index first, a translation sits in m[3][0], m[3][1]
  // and m[3][2].
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  static Mat4 Identity() { return {}; }
  static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
  static Mat4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
  static Mat4 Orthographic(float left, float right, float bottom, float top, float zNear, float zFar);
  // View matrix of a camera at `eye` with rotation `rot` (left-handed, looks along +z).
  static Mat4 View(Vec3 eye, Quat rot);
  Mat4 operator*(const Mat4& o) const;
  Vec3 MultiplyPoint(Vec3 p) const;  // with perspective divide
  Vec3 MultiplyPoint3x4(Vec3 p) const;
  Vec3 MultiplyVector(Vec3 v) const;
  Mat4 Inverse() const;
  // Sixteen floats, column after column. The pointer refers into this object, so one taken from a
  // temporary dangles once the full expression ends.
  const float* Data() const { return &m[0][0]; }
};

struct Rect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  // All four edges are inclusive, so a point on an edge shared by two rectangles is in both, and a
  // rectangle of zero size still contains its corner.
  constexpr bool Contains(Vec2 p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  constexpr Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr bool operator==(const Rect&) const = default;
};

// Stored as a centre and half sizes: a box 2 wide has extents.x = 1. The default is a zero-size
// box at the origin, not an empty set.
struct Bounds {
  Vec3 center;
  Vec3 extents;
  Vec3 Min() const { return center - extents; }
  Vec3 Max() const { return center + extents; }
  bool Contains(Vec3 p) const;
  void Encapsulate(Vec3 p);
};

}  // namespace kx
