#include "engine/render/GlShaders.h"

namespace kx::glr {

// Shader bodies are GLSL ES 3.00; only the version line differs between GL and GLES.
// One family for every mesh; a material's program is chosen by these switches, defined ahead of
// the body: LIT, SHADOWS, SOFT_SHADOWS, TEXTURED, SPECULAR, SECOND_SUN, ANY_MATERIAL (with LIT: a
// uniform turns the lighting off, so unlit materials share the program) and FOG (0 none, 1
// linear, 2 exponential, 3 exponential squared) and POINTS (with LIT: the point lights it is lit
// by, 0 to 4, a fixed count so the light loop unrolls and an object far from every lamp pays for
// none; -1 for any count up to 4, read from a uniform). Fog runs on view depth, which is exact per
// vertex.
extern const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aM0;
layout(location = 4) in vec4 aM1;
layout(location = 5) in vec4 aM2;
layout(location = 6) in vec4 aM3;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aEmission;
uniform mat4 uViewProj;
out vec4 vColor;
out vec3 vEmission;
#if defined(LIT)
out vec3 vNormal;
#endif
#if defined(LIT)
out vec3 vWorld;
#endif
#ifdef TEXTURED
uniform vec4 uTexST;
out vec2 vUV;
#endif
#ifdef SHADOWS
uniform mat4 uLightViewProj;
out vec3 vShadow;
#endif
#if FOG > 0
uniform vec4 uFogDepth;  // camera position, then the fog's scale per metre of view depth
uniform vec3 uViewForward;
uniform float uFogBias;
out float vFog;
#endif
void main() {
  mat4 m = mat4(aM0, aM1, aM2, aM3);
  vec4 w = m * vec4(aPos, 1.0);
#if defined(LIT)
  // Inverse-transpose of a rotation-and-scale matrix without the inverse: divide by scale squared.
  mat3 r = mat3(m);
  vec3 s2 = vec3(dot(r[0], r[0]), dot(r[1], r[1]), dot(r[2], r[2]));
  vNormal = r * (aNormal / max(s2, vec3(1e-8)));
#endif
#if defined(LIT)
  vWorld = w.xyz;
#endif
#ifdef TEXTURED
  vUV = aUV * uTexST.xy + uTexST.zw;
#endif
#ifdef SHADOWS
  vShadow = (uLightViewProj * w).xyz;
#endif
#if FOG > 0
  vFog = dot(w.xyz - uFogDepth.xyz, uViewForward) * uFogDepth.w + uFogBias;
#endif
  vColor = aColor;
  vEmission = aEmission.rgb;
  gl_Position = uViewProj * w;
}
)";

extern const char* const kLitFragment = R"(
precision highp float;
precision highp sampler2DShadow;
in vec4 vColor;
in vec3 vEmission;
out vec4 fragColor;
#if defined(LIT)
in vec3 vNormal;
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
#endif
#ifdef SECOND_SUN
uniform vec3 uSun2Dir;
uniform vec3 uSun2Color;
#endif
#if defined(LIT)
in vec3 vWorld;
#endif
#ifdef ANY_MATERIAL
uniform float uLit;  // 1 lit, 0 unlit
#endif
#ifdef SPECULAR
uniform vec3 uEye;
uniform vec2 uSpec;  // strength, and shininess / 4
#endif
#if defined(LIT) && POINTS < 0
uniform int uPointCount;  // 0 to 4: the nearest that reach this object
uniform vec4 uPointPosRange[4];  // position, and 1 / range
uniform vec3 uPointColor[4];
#elif defined(LIT) && POINTS > 0
uniform vec4 uPointPosRange[POINTS];  // the nearest that reach this object: position, 1 / range
uniform vec3 uPointColor[POINTS];
#endif
#ifdef TEXTURED
in vec2 vUV;
uniform sampler2D uTex;
#endif
#ifdef SHADOWS
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
#endif
#if FOG > 0
in float vFog;
uniform vec3 uFogColor;
#endif
#ifdef SPECULAR
// x^n near x = 1 is exp(-n (1 - x)), and (1 - n (1 - x) / 4)^4 follows it closely: two squares.
vec3 Highlight(vec3 n, vec3 v, vec3 l, vec3 color) {
  float t = max(1.0 - (1.0 - max(dot(n, normalize(l + v)), 0.0)) * uSpec.y, 0.0);
  t *= t;
  return color * (t * t * uSpec.x);
}
#endif
void main() {
#ifdef TEXTURED
  vec4 albedo = vColor * texture(uTex, vUV);
#else
  vec4 albedo = vColor;
#endif
  vec3 c = albedo.rgb;
#if defined(LIT)
  vec3 n = normalize(vNormal);
#ifdef SHADOWS
  float nl = max(dot(n, -uSunDir), 0.0);
  float sh = 1.0;
  // Faces turned from the sun are dark already: no lookup for them.
  if (nl > 0.0 && vShadow.x > 0.0 && vShadow.y > 0.0 && vShadow.x < 1.0 && vShadow.y < 1.0 && vShadow.z < 1.0) {
#ifdef SOFT_SHADOWS
    // Two filtered compares a texel apart on the diagonal: a soft edge about three texels wide.
    vec2 t = vec2(0.5, -0.5) * uShadowTexel;
    sh = 0.5 * (texture(uShadowMap, vec3(vShadow.xy + t.xy, vShadow.z)) +
                texture(uShadowMap, vec3(vShadow.xy + t.yx, vShadow.z)));
#else
    // One filtered compare: the hardware blends the four nearest texels.
    sh = texture(uShadowMap, vShadow);
#endif
  }
#else
  float nl = max(dot(n, -uSunDir), 0.0);
  float sh = 1.0;
#endif
  vec3 diffuse = uAmbient + uSunColor * (nl * sh);
#ifdef SECOND_SUN
  diffuse += uSun2Color * max(dot(n, -uSun2Dir), 0.0);
#endif
#if defined(LIT) && POINTS != 0
#if POINTS < 0
  for (int i = 0; i < uPointCount; ++i) {
#else
  for (int i = 0; i < POINTS; ++i) {
#endif
    vec3 d = uPointPosRange[i].xyz - vWorld;
    float d2 = max(dot(d, d), 1e-8);
    float inv = inversesqrt(d2);
    float fall = max(1.0 - d2 * inv * uPointPosRange[i].w, 0.0);
    diffuse += uPointColor[i] * (max(dot(n, d), 0.0) * inv * fall * fall);
  }
#endif
#ifdef ANY_MATERIAL
  c *= mix(vec3(1.0), diffuse, uLit);
#else
  c *= diffuse;
#endif
#ifdef SPECULAR
  vec3 v = normalize(uEye - vWorld);
  c += Highlight(n, v, -uSunDir, uSunColor) * (nl > 0.0 ? sh : 0.0);
#ifdef SECOND_SUN
  c += Highlight(n, v, -uSun2Dir, uSun2Color);
#endif
#endif
#endif
  c += vEmission;
#if FOG == 1
  c = mix(c, uFogColor, clamp(vFog, 0.0, 1.0));
#elif FOG == 2
  c = mix(c, uFogColor, 1.0 - exp(-max(vFog, 0.0)));
#elif FOG == 3
  c = mix(c, uFogColor, 1.0 - exp(-vFog * vFog));
#endif
  fragColor = vec4(c, albedo.a);
}
)";

extern const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aM0;
layout(location = 4) in vec4 aM1;
layout(location = 5) in vec4 aM2;
layout(location = 6) in vec4 aM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (mat4(aM0, aM1, aM2, aM3) * vec4(aPos, 1.0)); }
)";

extern const char* const kDepthFragment = R"(
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// The view direction through a far-plane point, P.xyz / P.w - eye for P = inverse(viewProj) * ndc,
// points along P.xyz - eye * P.w, which is linear across the screen: the vertex stage works it out
// at the three corners and the interpolation is exact, leaving the pixels a normalise and a power.
extern const char* const kSkyVertex = R"(
uniform mat4 uInvViewProj;
uniform vec3 uEye;
out vec3 vDir;
void main() {
  vec2 ndc = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vec4 p = uInvViewProj * vec4(ndc, 1.0, 1.0);
  vDir = p.xyz - uEye * p.w;
  gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

extern const char* const kSkyFragment = R"(
precision highp float;
in vec3 vDir;
out vec4 fragColor;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
void main() {
  float y = vDir.y * inversesqrt(dot(vDir, vDir));
  // One power for both halves: the rasteriser would work out both sides of a choice.
  vec3 c = mix(uHorizon, y >= 0.0 ? uTop : uBottom, pow(abs(y), 0.6));
  fragColor = vec4(c, 1.0);
}
)";

// Lines and particles: world-space positions with a colour and texture coordinates.
extern const char* const kFxVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUV;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUV;
void main() {
  vColor = aColor;
  vUV = aUV;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

extern const char* const kFxFragment = R"(
precision mediump float;
in vec4 vColor;
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uTex;
uniform vec4 uTint;
void main() { fragColor = vColor * uTint * texture(uTex, vUV); }
)";

extern const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

extern const char* const kUiFragment = R"(
precision mediump float;
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
uniform int uMode;
void main() {
  vec4 t = texture(uTex, vUV);
  if (uMode == 2) t = vec4(1.0, 1.0, 1.0, t.a);
  fragColor = vColor * t;
}
)";

}  // namespace kx::glr
