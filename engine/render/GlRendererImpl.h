#pragma once
// The GL backend's internals, shared by its resource and pass files (private to engine/render).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/GlFunctions.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/ui/DrawList.h"

namespace kx {

namespace glr {

struct FxVertex {
  Vec3 pos;
  Color color;
  Vec2 uv;
};

struct Program {
  GLuint id = 0;
  bool failed = false;  // built once and refused: its draws are skipped
  uint32_t passStamp = 0;
  Vec3 viewForward;  // the camera pass whose shared uniforms it holds
  std::unordered_map<std::string, GLint> locations;
  GLint U(const char* name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    GLint l = gl::GetUniformLocation(id, name);
    locations.emplace(name, l);
    return l;
  }
};

inline void SetMat(GLint loc, const Mat4& m) { gl::UniformMatrix4fv(loc, 1, GL_FALSE, m.Data()); }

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

// The most point lights one object is lit by: the nearest that reach it.
constexpr int kMaxObjectLights = 4;

// Switches of the mesh program family (see GlShaders.cpp); fog's mode and the number of point
// lights sit above them.
enum LitVariant : uint32_t {
  kVariantLit = 1u << 0,
  kVariantShadows = 1u << 1,
  kVariantTextured = 1u << 2,
  kVariantSpecular = 1u << 3,
  kVariantAnyMaterial = 1u << 4,  // with LIT: a uniform says whether this draw is lit at all
  kVariantSecondSun = 1u << 5,
  kVariantSoftShadows = 1u << 6,
  kVariantFogShift = 7,    // two bits
  kVariantPointShift = 9,  // three bits: how many point lights, 0 to kMaxObjectLights
};
// In the point lights' bits: any number, from a uniform. One program serves every count, so a
// scene's first frame waits for fewer programs; those for a fixed count follow, one a frame.
constexpr uint32_t kAnyPointCount = 7u;

// The lights of one camera's frame.
struct FrameLights {
  bool hasSun = false, hasSecondSun = false, softShadows = false;
  Vec3 sunDir, sun2Dir;
  Color sunColor, sun2Color;
  struct Point {
    Vec3 position;
    float range = 1.0f;
    Color color;
  };
  std::vector<Point> points;
};

// Materials that differ only in colour and emission share a draw: those two travel per instance.
struct GroupKey {
  const Mesh* mesh = nullptr;
  const Texture* texture = nullptr;
  bool transparent = false;
  bool unlit = false;
  float specular = 0.0f, shininess = 0.0f;
  Vec2 scale, offset;
  // The point lights that reach the members, as indices into the frame's list; -1 past the last.
  std::array<int8_t, kMaxObjectLights> lights{-1, -1, -1, -1};
  // A large surface is drawn a screen tile at a time, each with the lights that reach into that
  // tile; -1: the whole view.
  int8_t tile = -1;
  bool operator==(const GroupKey&) const = default;
};
struct GroupKeyHash {
  size_t operator()(const GroupKey& k) const {
    size_t h = std::hash<const void*>()(k.mesh) * 1000003u ^ std::hash<const void*>()(k.texture);
    h = h * 31u + (k.transparent ? 1u : 0u) + (k.unlit ? 2u : 0u);
    h = (h * 31u + std::hash<float>()(k.specular)) ^ (std::hash<float>()(k.shininess) * 7u);
    for (int8_t l : k.lights) h = h * 131u + static_cast<size_t>(l + 1);
    h = h * 131u + static_cast<size_t>(k.tile + 1);
    return h ^ std::hash<float>()(k.scale.x + 3.0f * k.scale.y + 5.0f * k.offset.x + 7.0f * k.offset.y);
  }
};

struct DrawGroup {
  GroupKey key;
  Mesh* mesh = nullptr;
  const Material* material = nullptr;  // any member of the group, for its shared fields
  float sortDistance = 0.0f;           // opaque: the nearest member; transparent: the farthest
  std::vector<Instance> instances;
  std::vector<Instance> casters;        // moving: drawn into the shadow map every frame
  std::vector<Instance> staticCasters;  // still: kept in the cached map
};

struct Plane {
  Vec3 n;
  float d;
};

// A colour and depth target of its own to draw into, off the window. Not owning in the C++ sense:
// its names are given back by Release, with the context current.
struct OffscreenTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
  // Gives it storage of this size, made on first use; false, with nothing kept, when the driver
  // calls the result incomplete.
  bool Resize(int w, int h);
  void Release();
};

// Frustum planes from a view-projection matrix (clip space -w..w on every axis).
void FrustumPlanes(const Mat4& vp, Plane out[6]);
// The planes of the part of that frustum seen through a rectangle of the view, in normalised
// device coordinates (x0 < x1, y0 < y1, each within -1..1).
void TilePlanes(const Mat4& vp, float x0, float y0, float x1, float y1, Plane out[6]);

// The view is cut into this many columns and rows of tiles for large surfaces' lights, and a mesh
// whose bounding sphere's radius is this large (metres) is drawn tile by tile.
constexpr int kTileColumns = 4, kTileRows = 3;
constexpr float kTiledRadius = 8.0f;
bool SphereVisible(const Plane planes[6], Vec3 c, float r);

// Loads every GL entry point from the window's context; empty, or the first one missing.
std::string LoadFunctions(Window& window);
// Builds a program from GLSL ES 3.00 bodies (the version line is added); empty, or the reason.
std::string CompileProgram(Program& p, bool gles, const char* vs, const char* fs, const char* what,
                           const std::string& defines = {});

// Per-context serial so a slot written by an earlier context is never taken for ours.
extern uint32_t gContextSerial;

}  // namespace glr

struct RenderSystem::Backend::Impl {
  using Program = glr::Program;
  using GpuMesh = glr::GpuMesh;
  using GpuTexture = glr::GpuTexture;
  using Instance = glr::Instance;
  using DrawGroup = glr::DrawGroup;
  using GroupKey = glr::GroupKey;
  using FxVertex = glr::FxVertex;

  Window* window = nullptr;
  bool gles = false;
  std::string driver;    // version and renderer, part of every cached binary's key
  std::string cacheDir;  // empty: no program cache
  int binaryFormats = 0;
  int programsCompiled = 0, programsFromCache = 0;
  uint32_t serial = 0;
  Program depth, skyProgram, fx, ui;
  std::unordered_map<uint32_t, Program> litPrograms;  // by variant, built when first drawn
  uint32_t passStamp = 0;
  Vec3 viewForward;
  glr::FrameLights frameLights;
  std::vector<std::pair<float, int>> nearLights;
  std::array<std::array<glr::Plane, 6>, glr::kTileColumns * glr::kTileRows> tilePlanes;
  int viewRect[4] = {0, 0, 1, 1};  // this camera's viewport in pixels: x, y, width, height
  GLuint emptyVao = 0;
  GLuint instanceVbo = 0;
  GLuint fxVao = 0, fxVbo = 0, fxIbo = 0;
  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
  // White stand-ins for a missing texture, sampled like the textures beside them (the UI's clamped,
  // the scene's repeated, both mipmapped), so a driver that builds code per sampler state builds none
  // extra for them.
  GLuint whiteTex = 0, whiteRepeatTex = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  // The still casters' map, redrawn only when the map moves or they change.
  GLuint staticShadowFbo = 0, staticShadowTex = 0, staticCasterVbo = 0;
  Mat4 staticLightVP;
  size_t staticSignature = 0;
  bool staticValid = false;
  GLuint sampledShadowTex = 0;  // the map the mesh programs read this frame
  int shadowSize = 1024;
  GLuint targetFbo = 0;  // where the 3D view is drawn: the window, or the scaled view
  glr::OffscreenTarget scaled;
  std::vector<GpuMesh> meshes;
  std::vector<GpuTexture> textures;
  std::vector<std::weak_ptr<Texture>> textureOwners;
  TexturePtr softDot;
  std::vector<DrawGroup> groups;
  std::unordered_map<GroupKey, size_t, glr::GroupKeyHash> groupIndex;
  std::vector<size_t> order;
  std::vector<size_t> starts;
  std::vector<Instance> instanceData;
  std::vector<Instance> uploadedInstances;  // what instanceVbo holds
  GLuint movingCasterVbo = 0;
  std::vector<Instance> casterData;
  std::vector<FxVertex> fxVerts;
  std::vector<uint32_t> fxIndices;
  std::vector<RibbonVertex> ribbon;
  std::vector<Vec3> points;
  std::vector<uint8_t> reduced;
  std::vector<uint8_t> mipPixels[2];  // two, so each level is read from the one before
  int frame = 0;

  ~Impl();
  // Builds a program, from the cache folder when it holds this driver's binary of the same source.
  std::string Compile(Program& p, const char* vs, const char* fs, const char* what,
                      const std::string& defines = {});
  // Builds a program on its first use; false (logged once) when it does not build.
  bool Ensure(Program& p, const char* vs, const char* fs, const char* what);
  GLuint TextureFor(const Texture* t, bool reduce);
  GpuMesh* MeshFor(Mesh* m);
  void DrawCamera(const Scene& scene, Camera* cam, int width, int height, RenderStats& stats);
  void DrawGroups(const Mat4& viewProj, Vec3 eye, bool transparentPass, const Mat4& lightVP, bool shadowOn,
                  RenderStats& stats);
  void GatherLights(const Scene& scene, Camera* cam);
  // The nearest point lights whose reach touches a sphere, in index order.
  // With a tile, only those whose reach also shows in it.
  void ChooseLights(Vec3 centre, float radius, std::array<int8_t, glr::kMaxObjectLights>& out,
                    const glr::Plane* tile = nullptr);
  bool EnsureScaledTarget(int width, int height);
  void DrawSky(const Mat4& viewProj, Vec3 eye, RenderStats& stats);
  // The program for a variant, built on first use; null when it does not build. Until the first
  // frame is out, and past one new program a frame, a variant for a fixed number of point lights
  // is served by the one for any number.
  // The program for a variant, or a stand-in that draws the same picture while the exact one is not
  // built yet; `variant` becomes the one returned.
  // `litBits` are the switches a lit material has in this pass (shadows, a second sun).
  Program* LitProgram(uint32_t& variant, uint32_t litBits);
  int specialisedFrame = -1;  // the frame that last built a fixed-count program
  void DrawShadowMap(const Mat4& lightVP, size_t staticSignature, RenderStats& stats);
  void DrawCasters(GLuint buffer, std::vector<Instance>& data, bool still, RenderStats& stats);
  void DrawEffects(const Scene& scene, const Mat4& viewProj, Vec3 eye, Vec3 camRight, Vec3 camUp,
                   uint32_t mask, RenderStats& stats);
  void DrawUi(const UIDrawList& list, int width, int height, RenderStats& stats);
  void BindInstances(size_t first, GLuint buffer = 0);
};

}  // namespace kx
