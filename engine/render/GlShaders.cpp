#include "engine/render/GlShaders.h"

namespace kx::glr {

// Shader bodies are GLSL ES 3.00; only the version line differs between GL and GLES.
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
uniform mat4 uLightViewProj;
out vec4 vColor;
out vec3 vEmission;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vShadow;
void main() {
  mat4 m = mat4(aM0, aM1, aM2, aM3);
  vec4 w = m * vec4(aPos, 1.0);
  vWorld = w.xyz;
  // Inverse-transpose of a rotation-and-scale matrix without the inverse: divide by scale squared.
  mat3 r = mat3(m);
  vec3 s2 = vec3(dot(r[0], r[0]), dot(r[1], r[1]), dot(r[2], r[2]));
  vNormal = r * (aNormal / max(s2, vec3(1e-8)));
  vUV = aUV;
  vColor = aColor;
  vEmission = aEmission.rgb;
  vShadow = uLightViewProj * w;
  gl_Position = uViewProj * w;
}
)";

extern const char* const kLitFragment = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vShadow;
in vec4 vColor;
in vec3 vEmission;
out vec4 fragColor;
uniform sampler2D uTex;
uniform vec4 uTexST;
uniform vec2 uSpec;
uniform int uUnlit;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform int uDirCount;
uniform vec3 uDirDir[2];
uniform vec3 uDirColor[2];
uniform int uPointCount;
uniform vec4 uPointPosRange[8];
uniform vec3 uPointColor[8];
uniform int uShadowOn;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
float Shadow() {
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float s = 0.0;
  s += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, p.z));
  s += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, p.z));
  s += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, p.z));
  s += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, p.z));
  return s * 0.25;
}
void main() {
  vec4 albedo = vColor * texture(uTex, vUV * uTexST.xy + uTexST.zw);
  vec3 c = albedo.rgb;
  if (uUnlit == 0) {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uEye - vWorld);
    vec3 diffuse = uAmbient;
    vec3 spec = vec3(0.0);
    for (int i = 0; i < uDirCount; ++i) {
      vec3 l = -uDirDir[i];
      float nl = max(dot(n, l), 0.0);
      float sh = (i == 0 && uShadowOn != 0) ? Shadow() : 1.0;
      diffuse += uDirColor[i] * nl * sh;
      vec3 h = normalize(l + v);
      spec += uDirColor[i] * pow(max(dot(n, h), 0.0), uSpec.y) * uSpec.x * sh * step(0.0, nl);
    }
    for (int i = 0; i < uPointCount; ++i) {
      vec3 d = uPointPosRange[i].xyz - vWorld;
      float dist = length(d);
      vec3 l = d / max(dist, 1e-4);
      float fall = clamp(1.0 - dist / uPointPosRange[i].w, 0.0, 1.0);
      fall *= fall;
      float nl = max(dot(n, l), 0.0);
      diffuse += uPointColor[i] * nl * fall;
      vec3 h = normalize(l + v);
      spec += uPointColor[i] * pow(max(dot(n, h), 0.0), uSpec.y) * uSpec.x * fall * step(0.0, nl);
    }
    c = c * diffuse + spec;
  }
  c += vEmission;
  if (uFogMode > 0) {
    float dist = length(uEye - vWorld);
    float f;
    if (uFogMode == 1) f = clamp((dist - uFogParams.y) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);
    else if (uFogMode == 2) f = 1.0 - exp(-uFogParams.x * dist);
    else { float e = uFogParams.x * dist; f = 1.0 - exp(-e * e); }
    c = mix(c, uFogColor, f);
  }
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

extern const char* const kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

extern const char* const kSkyFragment = R"(
precision highp float;
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uEye;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
void main() {
  vec4 p = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 d = normalize(p.xyz / p.w - uEye);
  vec3 c = d.y >= 0.0 ? mix(uHorizon, uTop, pow(d.y, 0.6)) : mix(uHorizon, uBottom, pow(-d.y, 0.6));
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
