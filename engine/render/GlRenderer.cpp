#include "engine/render/GlRenderer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/platform/Advertisement.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GlFunctions.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/GameObject.h"

namespace kx {

namespace {

// Shader bodies are GLSL ES 3.00; only the version line differs between GL and GLES.
const char* kLitVertex = R"(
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

const char* kLitFragment = R"(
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

const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aM0;
layout(location = 4) in vec4 aM1;
layout(location = 5) in vec4 aM2;
layout(location = 6) in vec4 aM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (mat4(aM0, aM1, aM2, aM3) * vec4(aPos, 1.0)); }
)";

const char* kDepthFragment = R"(
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kSkyFragment = R"(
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
const char* kFxVertex = R"(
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

const char* kFxFragment = R"(
precision mediump float;
in vec4 vColor;
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uTex;
uniform vec4 uTint;
void main() { fragColor = vColor * uTint * texture(uTex, vUV); }
)";

const char* kUiVertex = R"(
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

const char* kUiFragment = R"(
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

struct FxVertex {
  Vec3 pos;
  Color color;
  Vec2 uv;
};

struct Program {
  GLuint id = 0;
  std::unordered_map<std::string, GLint> locations;
  GLint U(const char* name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    GLint l = gl::GetUniformLocation(id, name);
    locations.emplace(name, l);
    return l;
  }
};

void SetMat(GLint loc, const Mat4& m) { gl::UniformMatrix4fv(loc, 1, GL_FALSE, m.Data()); }

// Per-context serial so a slot written by an earlier context is never taken for ours.
uint32_t gContextSerial = 0;

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  uint32_t version = 0;
  std::weak_ptr<Mesh> owner;
};

struct GpuTexture {
  GLuint id = 0;
  uint32_t version = 0;
  int reduction = 0;  // halvings it was uploaded with; a new quality setting uploads it again
};

struct Instance {
  Mat4 model;
  Color color;
  Color emission;
};

// Materials that differ only in colour and emission share a draw: those two travel per instance.
struct GroupKey {
  const Mesh* mesh = nullptr;
  const Texture* texture = nullptr;
  bool transparent = false;
  bool unlit = false;
  float specular = 0.0f, shininess = 0.0f;
  Vec2 scale, offset;
  bool operator==(const GroupKey&) const = default;
};
struct GroupKeyHash {
  size_t operator()(const GroupKey& k) const {
    size_t h = std::hash<const void*>()(k.mesh) * 1000003u ^ std::hash<const void*>()(k.texture);
    h = h * 31u + (k.transparent ? 1u : 0u) + (k.unlit ? 2u : 0u);
    h = (h * 31u + std::hash<float>()(k.specular)) ^ (std::hash<float>()(k.shininess) * 7u);
    return h ^ std::hash<float>()(k.scale.x + 3.0f * k.scale.y + 5.0f * k.offset.x + 7.0f * k.offset.y);
  }
};

struct DrawGroup {
  GroupKey key;
  Mesh* mesh = nullptr;
  const Material* material = nullptr;  // any member of the group, for its shared fields
  float sortDistance = 0.0f;
  std::vector<Instance> instances;
  std::vector<Instance> casters;
};

struct Plane {
  Vec3 n;
  float d;
};

// Frustum planes from a view-projection matrix (clip space -w..w on every axis).
void FrustumPlanes(const Mat4& vp, Plane out[6]) {
  auto row = [&](int r) { return Vec4{vp.m[0][r], vp.m[1][r], vp.m[2][r], vp.m[3][r]}; };
  Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  auto make = [](Vec4 a, Vec4 b, float s) {
    Vec3 n{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z};
    float d = a.w + s * b.w;
    float len = n.Magnitude();
    return len > 0.0f ? Plane{n / len, d / len} : Plane{n, d};
  };
  out[0] = make(r3, r0, 1.0f);
  out[1] = make(r3, r0, -1.0f);
  out[2] = make(r3, r1, 1.0f);
  out[3] = make(r3, r1, -1.0f);
  out[4] = make(r3, r2, 1.0f);
  out[5] = make(r3, r2, -1.0f);
}

bool SphereVisible(const Plane planes[6], Vec3 c, float r) {
  for (int i = 0; i < 6; ++i)
    if (Vec3::Dot(planes[i].n, c) + planes[i].d < -r) return false;
  return true;
}

}  // namespace

struct RenderSystem::Backend::Impl {
  Window* window = nullptr;
  bool gles = false;
  uint32_t serial = 0;
  Program lit, depth, skyProgram, fx, ui;
  GLuint emptyVao = 0;
  GLuint instanceVbo = 0;
  GLuint fxVao = 0, fxVbo = 0, fxIbo = 0;
  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
  GLuint whiteTex = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 2048;
  std::vector<GpuMesh> meshes;
  std::vector<GpuTexture> textures;
  std::vector<std::weak_ptr<Texture>> textureOwners;
  TexturePtr softDot;
  std::vector<DrawGroup> groups;
  std::unordered_map<GroupKey, size_t, GroupKeyHash> groupIndex;
  std::vector<size_t> order;
  std::vector<size_t> starts;
  std::vector<Instance> instanceData;
  std::vector<FxVertex> fxVerts;
  std::vector<uint32_t> fxIndices;
  std::vector<RibbonVertex> ribbon;
  std::vector<Vec3> points;
  std::vector<uint8_t> reduced;
  int frame = 0;

  ~Impl();
  std::string Compile(Program& p, const char* vs, const char* fs, const char* what);
  GLuint TextureFor(const Texture* t, bool reduce);
  GpuMesh* MeshFor(Mesh* m);
  void DrawCamera(const Scene& scene, Camera* cam, int width, int height, RenderStats& stats);
  void DrawGroups(const Mat4& viewProj, Vec3 eye, bool transparentPass, const Mat4& lightVP, bool shadowOn,
                  RenderStats& stats);
  void SetupLights(const Scene& scene, Camera* cam);
  void DrawShadowMap(const Mat4& lightVP, RenderStats& stats);
  void DrawEffects(const Scene& scene, const Mat4& viewProj, Vec3 eye, Vec3 camRight, Vec3 camUp,
                   uint32_t mask, RenderStats& stats);
  void DrawUi(const UIDrawList& list, int width, int height, RenderStats& stats);
  void BindInstances(size_t first);
};

RenderSystem::Backend::Backend() : impl(std::make_unique<Impl>()) {}
RenderSystem::Backend::~Backend() = default;

RenderSystem::Backend::Impl::~Impl() {
  if (!gl::DeleteBuffers || !window) return;
  window->MakeCurrent();
  for (GpuMesh& m : meshes) {
    gl::DeleteVertexArrays(1, &m.vao);
    gl::DeleteBuffers(1, &m.vbo);
    gl::DeleteBuffers(1, &m.ibo);
  }
  for (GpuTexture& t : textures)
    if (t.id) gl::DeleteTextures(1, &t.id);
  GLuint buffers[] = {instanceVbo, fxVbo, fxIbo, uiVbo, uiIbo};
  gl::DeleteBuffers(5, buffers);
  GLuint vaos[] = {emptyVao, fxVao, uiVao};
  gl::DeleteVertexArrays(3, vaos);
  gl::DeleteTextures(1, &whiteTex);
  gl::DeleteTextures(1, &shadowTex);
  gl::DeleteFramebuffers(1, &shadowFbo);
  for (Program* p : {&lit, &depth, &skyProgram, &fx, &ui})
    if (p->id) gl::DeleteProgram(p->id);
}

std::string RenderSystem::Backend::Impl::Compile(Program& p, const char* vs, const char* fs,
                                                 const char* what) {
  const char* header =
      gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
  auto stage = [&](GLenum type, const char* body, std::string& error) -> GLuint {
    GLuint s = gl::CreateShader(type);
    const char* parts[2] = {header, body};
    gl::ShaderSource(s, 2, parts, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[2048] = {};
      gl::GetShaderInfoLog(s, sizeof(log) - 1, nullptr, log);
      error = std::string(what) + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader: " + log;
      gl::DeleteShader(s);
      return 0;
    }
    return s;
  };
  std::string error;
  GLuint v = stage(GL_VERTEX_SHADER, vs, error);
  if (!v) return error;
  GLuint f = stage(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    gl::DeleteShader(v);
    return error;
  }
  p.id = gl::CreateProgram();
  gl::AttachShader(p.id, v);
  gl::AttachShader(p.id, f);
  gl::LinkProgram(p.id);
  gl::DeleteShader(v);
  gl::DeleteShader(f);
  GLint ok = 0;
  gl::GetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl::GetProgramInfoLog(p.id, sizeof(log) - 1, nullptr, log);
    return std::string(what) + " shader link: " + log;
  }
  return {};
}

std::string RenderSystem::Backend::Init(Window& window) {
  Impl& s = *impl;
  s.window = &window;
  s.gles = window.IsGles();
  window.MakeCurrent();
  bool missing = false;
  std::string missingName;
#define KX_GL_LOAD(type, name)                                          \
  gl::name = reinterpret_cast<type>(window.GetProcAddress("gl" #name)); \
  if (!gl::name && !missing) {                                          \
    missing = true;                                                     \
    missingName = "gl" #name;                                           \
  }
  KX_GL_FUNCTIONS(KX_GL_LOAD)
#undef KX_GL_LOAD
  if (missing) return "the GL context lacks " + missingName;
  s.serial = ++gContextSerial & 0xFFFu;

  for (auto [p, vs, fs, what] : {std::tuple{&s.lit, kLitVertex, kLitFragment, "lit"},
                                 std::tuple{&s.depth, kDepthVertex, kDepthFragment, "shadow"},
                                 std::tuple{&s.skyProgram, kSkyVertex, kSkyFragment, "sky"},
                                 std::tuple{&s.fx, kFxVertex, kFxFragment, "effects"},
                                 std::tuple{&s.ui, kUiVertex, kUiFragment, "overlay"}}) {
    std::string e = s.Compile(*p, vs, fs, what);
    if (!e.empty()) return e;
  }

  gl::GenVertexArrays(1, &s.emptyVao);
  gl::GenBuffers(1, &s.instanceVbo);

  gl::GenVertexArrays(1, &s.fxVao);
  gl::GenBuffers(1, &s.fxVbo);
  gl::GenBuffers(1, &s.fxIbo);
  gl::BindVertexArray(s.fxVao);
  gl::BindBuffer(GL_ARRAY_BUFFER, s.fxVbo);
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.fxIbo);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FxVertex),
                          reinterpret_cast<void*>(offsetof(FxVertex, pos)));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(FxVertex),
                          reinterpret_cast<void*>(offsetof(FxVertex, color)));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(FxVertex),
                          reinterpret_cast<void*>(offsetof(FxVertex, uv)));

  gl::GenVertexArrays(1, &s.uiVao);
  gl::GenBuffers(1, &s.uiVbo);
  gl::GenBuffers(1, &s.uiIbo);
  gl::BindVertexArray(s.uiVao);
  gl::BindBuffer(GL_ARRAY_BUFFER, s.uiVbo);
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.uiIbo);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex),
                          reinterpret_cast<void*>(offsetof(UIVertex, pos)));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex),
                          reinterpret_cast<void*>(offsetof(UIVertex, uv)));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UIVertex),
                          reinterpret_cast<void*>(offsetof(UIVertex, color)));
  gl::BindVertexArray(0);

  const uint8_t white[4] = {255, 255, 255, 255};
  gl::GenTextures(1, &s.whiteTex);
  gl::BindTexture(GL_TEXTURE_2D, s.whiteTex);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  gl::GenTextures(1, &s.shadowTex);
  gl::BindTexture(GL_TEXTURE_2D, s.shadowTex);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, s.shadowSize, s.shadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  gl::GenFramebuffers(1, &s.shadowFbo);
  gl::BindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s.shadowTex, 0);
  GLenum none = GL_NONE;
  gl::DrawBuffers(1, &none);
  gl::ReadBuffer(GL_NONE);
  if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Warning("renderer: the shadow map framebuffer is incomplete; shadows are off");
    gl::DeleteFramebuffers(1, &s.shadowFbo);
    s.shadowFbo = 0;
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  s.softDot = MakeSoftDotTexture(32);
  if (GLenum e = gl::GetError(); e != GL_NO_ERROR)
    return "GL error " + std::to_string(e) + " while starting the renderer";
  return {};
}

GLuint RenderSystem::Backend::Impl::TextureFor(const Texture* t, bool reduce) {
  if (!t) return whiteTex;
  uint32_t slot = t->gpuId;
  size_t index;
  if ((slot >> 20) == serial && (slot & 0xFFFFFu) != 0 && (slot & 0xFFFFFu) <= textures.size()) {
    index = (slot & 0xFFFFFu) - 1;
  } else {
    textures.push_back({});
    index = textures.size() - 1;
    // The slot is the renderer's own, kept in the texture so lookups cost nothing.
    const_cast<Texture*>(t)->gpuId = (serial << 20) | static_cast<uint32_t>(index + 1);
  }
  GpuTexture& g = textures[index];
  int reduction = reduce ? QualitySettings::globalTextureReduction() : 0;
  if (g.id && g.version == t->Version() && g.reduction == reduction) return g.id;
  if (!g.id) gl::GenTextures(1, &g.id);
  gl::BindTexture(GL_TEXTURE_2D, g.id);
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  int w = t->Width(), h = t->Height();
  const uint8_t* pixels = t->Pixels().data();
  if (reduction > 0) {
    ReduceTexturePixels(pixels, w, h, reduction, reduced, w, h);
    pixels = reduced.data();
  }
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  gl::GenerateMipmap(GL_TEXTURE_2D);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    t->filterPoint ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->filterPoint ? GL_NEAREST : GL_LINEAR);
  GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  g.version = t->Version();
  g.reduction = reduction;
  return g.id;
}

GpuMesh* RenderSystem::Backend::Impl::MeshFor(Mesh* m) {
  uint32_t slot = m->gpuId;
  size_t index;
  if ((slot >> 20) == serial && (slot & 0xFFFFFu) != 0 && (slot & 0xFFFFFu) <= meshes.size()) {
    index = (slot & 0xFFFFFu) - 1;
  } else {
    meshes.push_back({});
    index = meshes.size() - 1;
    m->gpuId = (serial << 20) | static_cast<uint32_t>(index + 1);
  }
  GpuMesh& g = meshes[index];
  if (g.vao && g.version == m->Version()) return &g;
  if (!m->Validate().empty()) return nullptr;
  if (!g.vao) {
    gl::GenVertexArrays(1, &g.vao);
    gl::GenBuffers(1, &g.vbo);
    gl::GenBuffers(1, &g.ibo);
  }
  size_t n = m->vertices.size();
  std::vector<float> interleaved(n * 8);
  for (size_t i = 0; i < n; ++i) {
    Vec3 p = m->vertices[i];
    Vec3 nr = i < m->normals.size() ? m->normals[i] : Vec3::Up();
    Vec2 uv = i < m->uv.size() ? m->uv[i] : Vec2{};
    float* d = &interleaved[i * 8];
    d[0] = p.x, d[1] = p.y, d[2] = p.z, d[3] = nr.x, d[4] = nr.y, d[5] = nr.z, d[6] = uv.x, d[7] = uv.y;
  }
  gl::BindVertexArray(g.vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->indices.size() * sizeof(uint32_t)),
                 m->indices.data(), GL_STATIC_DRAW);
  const GLsizei stride = 8 * sizeof(float);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  for (GLuint a = 0; a < 6; ++a) {
    gl::EnableVertexAttribArray(3 + a);
    gl::VertexAttribDivisor(3 + a, 1);
  }
  gl::BindVertexArray(0);
  g.indexCount = static_cast<GLsizei>(m->indices.size());
  g.version = m->Version();
  return &g;
}

void RenderSystem::Backend::Impl::BindInstances(size_t first) {
  gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  for (GLuint a = 0; a < 6; ++a)
    gl::VertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(first * sizeof(Instance) + a * 4 * sizeof(float)));
}

void RenderSystem::Backend::Impl::SetupLights(const Scene& scene, Camera* cam) {
  Program& p = lit;
  std::array<float, 6> dirDir{}, dirCol{};
  std::array<float, 32> pointPos{};
  std::array<float, 24> pointCol{};
  int nd = 0, np = 0;
  for (Light* l : scene.lights) {
    if (!((cam->cullingMask >> (l->gameObject()->Layer() & 31)) & 1u)) continue;
    Color c = l->color * l->intensity;
    if (l->type == LightType::Directional && nd < 2) {
      Vec3 d = l->transform()->Forward();
      std::memcpy(&dirDir[static_cast<size_t>(nd) * 3], &d, sizeof(Vec3));
      dirCol[static_cast<size_t>(nd) * 3] = c.r, dirCol[static_cast<size_t>(nd) * 3 + 1] = c.g;
      dirCol[static_cast<size_t>(nd) * 3 + 2] = c.b;
      ++nd;
    } else if (l->type == LightType::Point && np < 8) {
      Vec3 pos = l->transform()->Position();
      size_t i = static_cast<size_t>(np);
      pointPos[i * 4] = pos.x, pointPos[i * 4 + 1] = pos.y, pointPos[i * 4 + 2] = pos.z;
      pointPos[i * 4 + 3] = std::max(0.01f, l->range);
      pointCol[i * 3] = c.r, pointCol[i * 3 + 1] = c.g, pointCol[i * 3 + 2] = c.b;
      ++np;
    }
  }
  gl::Uniform1i(p.U("uDirCount"), nd);
  if (nd) {
    gl::Uniform3fv(p.U("uDirDir"), nd, dirDir.data());
    gl::Uniform3fv(p.U("uDirColor"), nd, dirCol.data());
  }
  gl::Uniform1i(p.U("uPointCount"), np);
  if (np) {
    gl::Uniform4fv(p.U("uPointPosRange"), np, pointPos.data());
    gl::Uniform3fv(p.U("uPointColor"), np, pointCol.data());
  }
  Color a = RenderSettings::ambientLight;
  gl::Uniform3f(p.U("uAmbient"), a.r, a.g, a.b);
  int fogMode = 0;
  if (RenderSettings::fog) fogMode = 1 + static_cast<int>(RenderSettings::fogMode);
  gl::Uniform1i(p.U("uFogMode"), fogMode);
  Color f = RenderSettings::fogColor;
  gl::Uniform3f(p.U("uFogColor"), f.r, f.g, f.b);
  gl::Uniform3f(p.U("uFogParams"), RenderSettings::fogDensity, RenderSettings::fogStartDistance,
                RenderSettings::fogEndDistance);
}

void RenderSystem::Backend::Impl::DrawShadowMap(const Mat4& lightVP, RenderStats& stats) {
  gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  gl::Viewport(0, 0, shadowSize, shadowSize);
  // The camera's scissor would keep most of the map from being cleared.
  gl::Disable(GL_SCISSOR_TEST);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::DepthMask(GL_TRUE);
  gl::Clear(GL_DEPTH_BUFFER_BIT);
  gl::ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  // Both faces cast, so open meshes (planes, quads) shadow too; the offset fights acne.
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_POLYGON_OFFSET_FILL);
  gl::PolygonOffset(2.0f, 4.0f);
  gl::UseProgram(depth.id);
  SetMat(depth.U("uViewProj"), lightVP);
  // Casters go after the camera instances in the same buffer.
  size_t first = 0;
  for (DrawGroup& g : groups) first += g.instances.size();
  size_t base = first;
  instanceData.resize(base);
  for (DrawGroup& g : groups) instanceData.insert(instanceData.end(), g.casters.begin(), g.casters.end());
  gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData.size() * sizeof(Instance)),
                 instanceData.data(), GL_STREAM_DRAW);
  size_t at = base;
  for (DrawGroup& g : groups) {
    if (g.casters.empty()) continue;
    GpuMesh* gm = MeshFor(g.mesh);
    if (!gm) continue;
    gl::BindVertexArray(gm->vao);
    BindInstances(at);
    gl::DrawElementsInstanced(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(g.casters.size()));
    ++stats.drawCalls;
    at += g.casters.size();
  }
  gl::Disable(GL_POLYGON_OFFSET_FILL);
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderSystem::Backend::Impl::DrawGroups(const Mat4& viewProj, Vec3 eye, bool transparentPass,
                                             const Mat4& lightVP, bool shadowOn, RenderStats& stats) {
  gl::UseProgram(lit.id);
  SetMat(lit.U("uViewProj"), viewProj);
  SetMat(lit.U("uLightViewProj"), lightVP);
  gl::Uniform3f(lit.U("uEye"), eye.x, eye.y, eye.z);
  gl::Uniform1i(lit.U("uTex"), 0);
  gl::Uniform1i(lit.U("uShadowMap"), 1);
  gl::Uniform2f(lit.U("uShadowTexel"), 1.0f / static_cast<float>(shadowSize),
                1.0f / static_cast<float>(shadowSize));
  gl::ActiveTexture(GL_TEXTURE1);
  gl::BindTexture(GL_TEXTURE_2D, shadowTex);
  gl::ActiveTexture(GL_TEXTURE0);
  size_t at = 0;
  std::vector<size_t>& idx = order;
  idx.clear();
  starts.resize(groups.size());
  for (size_t i = 0; i < groups.size(); ++i) {
    starts[i] = at;
    at += groups[i].instances.size();
    if (groups[i].key.transparent == transparentPass && !groups[i].instances.empty()) idx.push_back(i);
  }
  if (transparentPass)
    std::sort(idx.begin(), idx.end(),
              [&](size_t a, size_t b) { return groups[a].sortDistance > groups[b].sortDistance; });
  static const Material kDefault;
  for (size_t i : idx) {
    DrawGroup& g = groups[i];
    GpuMesh* gm = MeshFor(g.mesh);
    if (!gm) continue;
    const Material& m = g.material ? *g.material : kDefault;
    gl::Uniform4f(lit.U("uTexST"), m.textureScale.x, m.textureScale.y, m.textureOffset.x, m.textureOffset.y);
    gl::Uniform2f(lit.U("uSpec"), m.specular, std::max(1.0f, m.shininess));
    gl::Uniform1i(lit.U("uUnlit"), m.unlit ? 1 : 0);
    gl::Uniform1i(lit.U("uShadowOn"), shadowOn ? 1 : 0);
    gl::BindTexture(GL_TEXTURE_2D, TextureFor(m.mainTexture.get(), true));
    gl::BindVertexArray(gm->vao);
    BindInstances(starts[i]);
    gl::DrawElementsInstanced(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(g.instances.size()));
    ++stats.drawCalls;
    stats.instances += static_cast<int>(g.instances.size());
    stats.triangles += gm->indexCount / 3 * static_cast<int>(g.instances.size());
  }
}

void RenderSystem::Backend::Impl::DrawEffects(const Scene& scene, const Mat4& viewProj, Vec3 eye,
                                              Vec3 camRight, Vec3 camUp, uint32_t mask, RenderStats& stats) {
  gl::UseProgram(fx.id);
  SetMat(fx.U("uViewProj"), viewProj);
  gl::Uniform1i(fx.U("uTex"), 0);
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  gl::DepthMask(GL_FALSE);
  gl::BindVertexArray(fxVao);
  auto flush = [&](const Texture* tex, Color tint, bool additive) {
    if (fxIndices.empty()) return;
    if (additive) {
      gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    } else {
      gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    gl::Uniform4f(fx.U("uTint"), tint.r, tint.g, tint.b, tint.a);
    gl::BindTexture(GL_TEXTURE_2D, TextureFor(tex, true));
    gl::BindBuffer(GL_ARRAY_BUFFER, fxVbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(fxVerts.size() * sizeof(FxVertex)),
                   fxVerts.data(), GL_STREAM_DRAW);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, fxIbo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(fxIndices.size() * sizeof(uint32_t)),
                   fxIndices.data(), GL_STREAM_DRAW);
    gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(fxIndices.size()), GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    fxVerts.clear();
    fxIndices.clear();
  };
  auto visible = [&](Component* c) { return (mask >> (c->gameObject()->Layer() & 31)) & 1u; };
  for (LineRenderer* l : scene.lines) {
    if (!visible(l) || l->positionCount() < 2) continue;
    l->GetWorldPositions(points);
    ribbon.clear();
    fxIndices.clear();
    LineRenderer::BuildRibbon(points, eye, l->startWidth, l->endWidth, l->startColor, l->endColor, ribbon,
                              fxIndices);
    fxVerts.clear();
    for (size_t i = 0; i < ribbon.size(); ++i)
      fxVerts.push_back({ribbon[i].position, ribbon[i].color, {ribbon[i].along, i % 2 ? 1.0f : 0.0f}});
    const Material* m = l->material.get();
    flush(m ? m->mainTexture.get() : nullptr, m ? m->color : Color::White(), false);
    ++stats.lines;
  }
  for (ParticleSystem* ps : scene.particles) {
    if (!visible(ps) || ps->particleCount() == 0) continue;
    for (const Particle& p : ps->Particles()) {
      Vec3 c = ps->WorldPosition(p);
      float h = p.size * 0.5f;
      Vec3 r = camRight * h, u = camUp * h;
      uint32_t b = static_cast<uint32_t>(fxVerts.size());
      fxVerts.push_back({c - r - u, p.color, {0, 0}});
      fxVerts.push_back({c - r + u, p.color, {0, 1}});
      fxVerts.push_back({c + r + u, p.color, {1, 1}});
      fxVerts.push_back({c + r - u, p.color, {1, 0}});
      fxIndices.insert(fxIndices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    stats.particles += ps->particleCount();
    const Material* m = ps->material.get();
    const Texture* tex = m && m->mainTexture ? m->mainTexture.get() : softDot.get();
    flush(tex, m ? m->color : Color::White(), ps->additive);
  }
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
}

void RenderSystem::Backend::Impl::DrawCamera(const Scene& scene, Camera* cam, int width, int height,
                                             RenderStats& stats) {
  int vx = static_cast<int>(cam->rect.x * static_cast<float>(width));
  int vy = static_cast<int>(cam->rect.y * static_cast<float>(height));
  int vw = cam->pixelWidth(), vh = cam->pixelHeight();
  gl::Viewport(vx, vy, vw, vh);
  gl::Enable(GL_SCISSOR_TEST);
  gl::Scissor(vx, vy, vw, vh);
  Transform* ct = cam->transform();
  Vec3 eye = ct->Position();
  Mat4 view = cam->WorldToCameraMatrix();
  Mat4 viewProj = cam->ProjectionMatrix() * view;

  const Material* sky = RenderSettings::skybox.get();
  GLbitfield clear = 0;
  switch (cam->clearFlags) {
    case CameraClearFlags::Skybox:
      clear = GL_DEPTH_BUFFER_BIT | (sky ? 0u : static_cast<GLbitfield>(GL_COLOR_BUFFER_BIT));
      break;
    case CameraClearFlags::SolidColor:
      clear = GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT;
      break;
    case CameraClearFlags::Depth:
      clear = GL_DEPTH_BUFFER_BIT;
      break;
    case CameraClearFlags::Nothing:
      break;
  }
  gl::ClearColor(cam->backgroundColor.r, cam->backgroundColor.g, cam->backgroundColor.b, 1.0f);
  gl::DepthMask(GL_TRUE);
  if (clear) gl::Clear(clear);
  if (cam->clearFlags == CameraClearFlags::Skybox && sky) {
    SkyGradient gr = sky->skyGradient.value_or(SkyGradient{sky->color, sky->color, sky->color});
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::UseProgram(skyProgram.id);
    SetMat(skyProgram.U("uInvViewProj"), viewProj.Inverse());
    gl::Uniform3f(skyProgram.U("uEye"), eye.x, eye.y, eye.z);
    gl::Uniform3f(skyProgram.U("uTop"), gr.top.r, gr.top.g, gr.top.b);
    gl::Uniform3f(skyProgram.U("uHorizon"), gr.horizon.r, gr.horizon.g, gr.horizon.b);
    gl::Uniform3f(skyProgram.U("uBottom"), gr.bottom.r, gr.bottom.g, gr.bottom.b);
    gl::BindVertexArray(emptyVao);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
  }

  // Group visible renderers by mesh and material; every group is one instanced draw.
  Plane planes[6];
  FrustumPlanes(viewProj, planes);
  // Groups of materials long gone would pile up; start afresh now and then.
  if (groups.size() > 512) {
    groups.clear();
    groupIndex.clear();
  }
  for (DrawGroup& g : groups) {
    g.instances.clear();
    g.casters.clear();
    g.sortDistance = 0.0f;
  }
  // The shadowed light: the first directional light that asks for shadows.
  Light* sun = nullptr;
  for (Light* l : scene.lights)
    if (l->type == LightType::Directional && l->shadows != LightShadows::None) {
      sun = l;
      break;
    }
  float shadowDistance = std::min(QualitySettings::shadowDistance(), cam->farClipPlane);
  bool shadowOn = sun && shadowFbo && QualitySettings::shadows() && shadowDistance > 0.0f;
  Mat4 lightVP;
  Vec3 shadowCentre;
  float shadowRadius = 0.0f;
  if (shadowOn) {
    shadowRadius = shadowDistance * 0.5f;
    shadowCentre = eye + ct->Forward() * shadowRadius;
    Quat lr = sun->transform()->Rotation();
    Vec3 dir = lr * Vec3::Forward();
    float back = shadowRadius + 100.0f;
    Mat4 lv = Mat4::View(shadowCentre - dir * back, lr);
    // Snap the centre to whole shadow texels so edges do not crawl as the camera moves.
    float texel = 2.0f * shadowRadius / static_cast<float>(shadowSize);
    Vec3 lc = lv.MultiplyPoint3x4(shadowCentre);
    float sx = std::round(lc.x / texel) * texel - lc.x, sy = std::round(lc.y / texel) * texel - lc.y;
    Mat4 snap = Mat4::TRS({sx, sy, 0.0f}, Quat::Identity(), Vec3::One());
    lightVP = Mat4::Orthographic(-shadowRadius, shadowRadius, -shadowRadius, shadowRadius, 0.1f,
                                 back + shadowRadius + 100.0f) *
              snap * lv;
  }
  for (MeshRenderer* r : scene.meshes) {
    if (!r->mesh || !((cam->cullingMask >> (r->gameObject()->Layer() & 31)) & 1u)) continue;
    Mat4 model = r->transform()->LocalToWorldMatrix();
    Bounds wb = r->WorldBounds();
    float radius = wb.extents.Magnitude();
    bool inView = SphereVisible(planes, wb.center, radius);
    bool casts =
        shadowOn && r->castShadows && Vec3::Distance(wb.center, shadowCentre) < shadowRadius * 1.42f + radius;
    if (!inView && !casts) {
      ++stats.culled;
      continue;
    }
    static const Material kDefault(Color(0.8f, 0.8f, 0.8f, 1.0f), "Default");
    const Material& mat = r->material ? *r->material : kDefault;
    GroupKey key{r->mesh.get(), mat.mainTexture.get(), mat.transparent,  mat.unlit,
                 mat.specular,  mat.shininess,         mat.textureScale, mat.textureOffset};
    auto [it, added] = groupIndex.try_emplace(key, groups.size());
    if (added) groups.push_back({});
    DrawGroup& g = groups[it->second];
    g.key = key;
    g.mesh = r->mesh.get();
    g.material = &mat;
    Instance inst{model, mat.color, mat.emission};
    if (inView) {
      g.instances.push_back(inst);
      g.sortDistance = std::max(g.sortDistance, Vec3::Distance(eye, wb.center));
    } else {
      ++stats.culled;
    }
    if (casts) g.casters.push_back(inst);
  }
  instanceData.clear();
  for (DrawGroup& g : groups) instanceData.insert(instanceData.end(), g.instances.begin(), g.instances.end());

  if (shadowOn) {
    DrawShadowMap(lightVP, stats);
    gl::Viewport(vx, vy, vw, vh);
    gl::Enable(GL_SCISSOR_TEST);
    instanceData.resize(instanceData.size() - [&] {
      size_t n = 0;
      for (DrawGroup& g : groups) n += g.casters.size();
      return n;
    }());
  }
  gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData.size() * sizeof(Instance)),
                 instanceData.data(), GL_STREAM_DRAW);

  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  // Left-handed space with an unflipped projection: front faces wind clockwise on screen.
  gl::Enable(GL_CULL_FACE);
  gl::CullFace(GL_BACK);
  gl::FrontFace(GL_CW);
  gl::UseProgram(lit.id);
  SetupLights(scene, cam);
  DrawGroups(viewProj, eye, false, lightVP, shadowOn, stats);
  gl::Enable(GL_BLEND);
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl::DepthMask(GL_FALSE);
  DrawGroups(viewProj, eye, true, lightVP, shadowOn, stats);
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
  DrawEffects(scene, viewProj, eye, ct->Right(), ct->Up(), cam->cullingMask, stats);
  gl::Disable(GL_SCISSOR_TEST);
}

void RenderSystem::Backend::Impl::DrawUi(const UIDrawList& list, int width, int height, RenderStats& stats) {
  if (list.commands.empty() || list.vertices.empty()) return;
  gl::Viewport(0, 0, width, height);
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl::UseProgram(ui.id);
  gl::Uniform2f(ui.U("uScreen"), static_cast<float>(width), static_cast<float>(height));
  gl::Uniform1i(ui.U("uTex"), 0);
  gl::BindVertexArray(uiVao);
  gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UIVertex)),
                 list.vertices.data(), GL_STREAM_DRAW);
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                 list.indices.data(), GL_STREAM_DRAW);
  for (const UIDrawCmd& cmd : list.commands) {
    if (cmd.indexCount == 0 || cmd.firstIndex + cmd.indexCount > list.indices.size()) continue;
    gl::Uniform1i(ui.U("uMode"), cmd.texture ? (cmd.alphaTexture ? 2 : 1) : 0);
    gl::BindTexture(GL_TEXTURE_2D, TextureFor(cmd.texture, false));
    gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<size_t>(cmd.firstIndex) * sizeof(uint32_t)));
    ++stats.drawCalls;
  }
  gl::Disable(GL_BLEND);
}

void RenderSystem::Backend::DrawFrame(const Scene& scene, int width, int height, const UIDrawList* ui,
                                      const UIDrawList* system, RenderStats& stats) {
  Impl& s = *impl;
  s.window->MakeCurrent();
  ++s.frame;
  gl::Viewport(0, 0, width, height);
  gl::DepthMask(GL_TRUE);
  gl::ClearColor(0, 0, 0, 1);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (Camera* cam : scene.cameras) {
    s.DrawCamera(scene, cam, width, height, stats);
    ++stats.cameras;
  }
  if (ui) s.DrawUi(*ui, width, height, stats);
  if (system) s.DrawUi(*system, width, height, stats);
  gl::BindVertexArray(0);
}

void RenderSystem::Backend::ReadPixels(FrameCapture& out, int width, int height) {
  out.width = width;
  out.height = height;
  out.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
}

}  // namespace kx
