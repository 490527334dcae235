/*
 * Draws one camera's view of a scene as instanced groups of renderers, together with sky and
 * effects. DrawCamera leads: it gathers the lights, sorts renderers into groups, has the shadow
 * map drawn, uploads all instances into one buffer and calls DrawGroups for the opaque and then
 * the transparent groups. Lights, groups, tile planes and view rectangle are members shared
 * between these steps, so their order matters. Lights must be gathered before ChooseLights picks
 * among them, and the group list must not change between the upload and the draws, which find
 * their instances by position.
 */
#include <algorithm>
#include <array>
#include <cstring>

#include "engine/platform/QualitySettings.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRendererImpl.h"
#include "engine/render/GlShaders.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/GameObject.h"

namespace kx {
namespace glr {

// Frustum planes from a view-projection matrix (clip space -w..w on every axis).
void FrustumPlanes(const Mat4& vp, Plane out[6]) {
  // The matrix is indexed column first, so a row is collected across the four columns.
  auto row = [&](int r) { return Vec4{vp.m[0][r], vp.m[1][r], vp.m[2][r], vp.m[3][r]}; };
  Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  // Scaling to a unit normal makes n·p + d a distance in world units, which SphereVisible needs to
  // compare with a radius. A zero normal is left as it is to avoid dividing by zero.
  auto make = [](Vec4 a, Vec4 b, float s) {
    Vec3 n{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z};
    float d = a.w + s * b.w;
    float len = n.Magnitude();
    return len > 0.0f ? Plane{n / len, d / len} : Plane{n, d};
  };
  // The pairs are x, y and z, lower bound first: out[0] holds where w + x >= 0, out[1] where w - x
  // >= 0. TilePlanes relies on this order.
  out[0] = make(r3, r0, 1.0f);
  out[1] = make(r3, r0, -1.0f);
  out[2] = make(r3, r1, 1.0f);
  out[3] = make(r3, r1, -1.0f);
  out[4] = make(r3, r2, 1.0f);
  out[5] = make(r3, r2, -1.0f);
}

// Builds the planes of one screen tile, whose edges are given in normalised device coordinates
// from -1 to 1. FrustumPlanes fills all six, then the four sides are replaced, so near and far
// stay those of the whole view.
void TilePlanes(const Mat4& vp, float x0, float y0, float x1, float y1, Plane out[6]) {
  FrustumPlanes(vp, out);
  auto row = [&](int r) { return Vec4{vp.m[0][r], vp.m[1][r], vp.m[2][r], vp.m[3][r]}; };
  Vec4 r0 = row(0), r1 = row(1), r3 = row(3);
  // Inside where a * clip + s * w >= 0, as the frustum's own planes are built.
  auto make = [](Vec4 a, float sa, Vec4 w, float s) {
    Vec3 n{sa * a.x + s * w.x, sa * a.y + s * w.y, sa * a.z + s * w.z};
    float d = sa * a.w + s * w.w;
    float len = n.Magnitude();
    return len > 0.0f ? Plane{n / len, d / len} : Plane{n, d};
  };
  // With x0 = -1 this is r0 + r3, the left plane of the full frustum; with x0 = 0 it is r0 alone,
  // the middle of the view.
  out[0] = make(r0, 1.0f, r3, -x0);  // x >= x0 w
  out[1] = make(r0, -1.0f, r3, x1);  // x <= x1 w
  out[2] = make(r1, 1.0f, r3, -y0);
  out[3] = make(r1, -1.0f, r3, y1);
}

// False once the sphere lies wholly behind one plane; a sphere just touching it still counts as
// visible. The test errs towards true: a sphere outside near a corner may be behind no single
// plane. The planes must have unit normals.
bool SphereVisible(const Plane planes[6], Vec3 c, float r) {
  for (int i = 0; i < 6; ++i)
    if (Vec3::Dot(planes[i].n, c) + planes[i].d < -r) return false;
  return true;
}

}  // namespace glr

using glr::Plane;
using glr::SetMat;

namespace {
// Frames a caster must stand still before it is drawn into the cached shadow map.
constexpr int kStillFrames = 30;
}  // namespace

// Writes to out the indices of the point lights that reach a sphere, or with tile given, only
// those whose own sphere also shows in that tile. Unused places are -1 and come last, which
// DrawGroups uses to count them. An index fits in int8_t because GatherLights stops at 64 lights.
void RenderSystem::Backend::Impl::ChooseLights(Vec3 centre, float radius,
                                               std::array<int8_t, glr::kMaxObjectLights>& out,
                                               const glr::Plane* tile) {
  out.fill(-1);
  nearLights.clear();
  const auto& lights = frameLights.points;
  for (size_t i = 0; i < lights.size(); ++i) {
    float d = Vec3::Distance(lights[i].position, centre);
    // Light and object must overlap: with range 10 and radius 2, a lamp 11.9 away is kept and one
    // at 12 is dropped.
    if (d >= lights[i].range + radius) continue;
    if (tile && !glr::SphereVisible(tile, lights[i].position, lights[i].range)) continue;
    nearLights.push_back({d, static_cast<int>(i)});
  }
  if (nearLights.size() > static_cast<size_t>(glr::kMaxObjectLights)) {
    // The pairs compare by distance first, so the nearest lamps stay when there are too many, and
    // equal distances go to the lower index.
    std::partial_sort(nearLights.begin(), nearLights.begin() + glr::kMaxObjectLights, nearLights.end());
    nearLights.resize(glr::kMaxObjectLights);
  }
  // In index order, so objects lit by the same lights share a draw.
  std::sort(nearLights.begin(), nearLights.end(), [](auto a, auto b) { return a.second < b.second; });
  for (size_t k = 0; k < nearLights.size(); ++k) out[k] = static_cast<int8_t>(nearLights[k].second);
}

// Collects the lights this camera's culling mask lets through: up to two directional ones and the
// first 64 point lights in scene order. It must run before ChooseLights and DrawGroups, which read
// the result.
void RenderSystem::Backend::Impl::GatherLights(const Scene& scene, Camera* cam) {
  glr::FrameLights& f = frameLights;
  f.hasSun = f.hasSecondSun = f.softShadows = false;
  f.sunColor = f.sun2Color = Color::Black();
  f.points.clear();
  // The shadowed sun goes first, so the programs' first sun is the one the map was drawn for.
  std::array<Light*, 2> suns{};
  for (Light* l : scene.lights) {
    // Masking the layer with 31 keeps the shift within the 32 bits of the mask.
    if (!((cam->cullingMask >> (l->gameObject()->Layer() & 31)) & 1u)) continue;
    if (l->type == LightType::Directional) {
      // A shadowed sun takes the first place from an unshadowed one, which moves to the second if
      // that is free. Unshadowed A followed by shadowed B ends as B, A; with unshadowed A and C
      // before B, it ends as B, C and A is dropped.
      if (l->shadows != LightShadows::None && (!suns[0] || suns[0]->shadows == LightShadows::None)) {
        if (!suns[1]) suns[1] = suns[0];
        suns[0] = l;
      } else if (!suns[0]) {
        suns[0] = l;
      } else if (!suns[1]) {
        suns[1] = l;
      }
    } else if (l->type == LightType::Point && f.points.size() < 64) {
      // The floor on the range matters, as DrawGroups divides by it.
      f.points.push_back({l->transform()->Position(), std::max(0.01f, l->range), l->color * l->intensity});
    }
  }
  if (suns[0]) {
    f.hasSun = true;
    f.sunDir = suns[0]->transform()->Forward();
    f.sunColor = suns[0]->color * suns[0]->intensity;
    f.softShadows = suns[0]->shadows == LightShadows::Soft;
  }
  if (suns[1]) {
    f.hasSecondSun = true;
    f.sun2Dir = suns[1]->transform()->Forward();
    f.sun2Color = suns[1]->color * suns[1]->intensity;
  }
}

// Draws the groups of one pass, one instanced call each. The instance buffer must already hold the
// instances of all groups in group order, and the caller sets blending, depth and culling.
void RenderSystem::Backend::Impl::DrawGroups(const Mat4& viewProj, Vec3 eye, bool transparentPass,
                                             const Mat4& lightVP, bool shadowOn, RenderStats& stats) {
  gl::ActiveTexture(GL_TEXTURE1);
  // The shadow map goes to unit 1, then unit 0 is made active again, because TextureFor binds and
  // uploads on the active unit.
  gl::BindTexture(GL_TEXTURE_2D, sampledShadowTex);
  gl::ActiveTexture(GL_TEXTURE0);
  size_t at = 0;
  std::vector<size_t>& idx = order;
  idx.clear();
  starts.resize(groups.size());
  for (size_t i = 0; i < groups.size(); ++i) {
    // Start positions count every group, including those this pass skips, since all of them share
    // the buffer: sizes 3, 0 and 5 start at 0, 3 and 3.
    starts[i] = at;
    at += groups[i].instances.size();
    if (groups[i].key.transparent == transparentPass && !groups[i].instances.empty()) idx.push_back(i);
  }
  // Transparent back to front for blending; opaque front to back, so hidden pixels are never shaded.
  if (transparentPass)
    std::sort(idx.begin(), idx.end(),
              [&](size_t a, size_t b) { return groups[a].sortDistance > groups[b].sortDistance; });
  else
    std::sort(idx.begin(), idx.end(),
              [&](size_t a, size_t b) { return groups[a].sortDistance < groups[b].sortDistance; });
  const glr::FrameLights& fl = frameLights;
  Color amb = RenderSettings::ambientLight;
  // 0 stands for no fog, so the modes are shifted up by one.
  uint32_t fogMode = RenderSettings::fog ? 1u + static_cast<uint32_t>(RenderSettings::fogMode) : 0u;
  Vec3 forward = viewForward;
  float fogScale = RenderSettings::fogDensity, fogBias = 0.0f;
  if (fogMode == 1) {
    // Scale and bias are chosen so that distance * scale + bias runs from 0 at the start distance
    // to 1 at the end. For 20 and 120 they are 0.01 and -0.2, giving 0.5 at 70. The smallest span
    // avoids a division by zero when the two are equal.
    float span = std::max(RenderSettings::fogEndDistance - RenderSettings::fogStartDistance, 1e-4f);
    fogScale = 1.0f / span;
    fogBias = -RenderSettings::fogStartDistance / span;
  }
  uint32_t litBits =
      (shadowOn ? glr::kVariantShadows | (fl.softShadows ? glr::kVariantSoftShadows : 0u) : 0u) |
      (fl.hasSecondSun ? glr::kVariantSecondSun : 0u);
  Program* current = nullptr;
  int scissorTile = -1;
  static const Material kDefault;
  for (size_t i : idx) {
    DrawGroup& g = groups[i];
    // An invalid mesh gives null and its group is skipped. This comes before the vertex array is
    // bound below, because an upload leaves none bound.
    GpuMesh* gm = MeshFor(g.mesh);
    if (!gm) continue;
    const Material& m = g.material ? *g.material : kDefault;
    int pointCount = 0;
    // The lamp list ends at its first -1.
    while (pointCount < glr::kMaxObjectLights && g.key.lights[static_cast<size_t>(pointCount)] >= 0)
      ++pointCount;
    uint32_t variant = fogMode << glr::kVariantFogShift;
    if (m.mainTexture) variant |= glr::kVariantTextured;
    if (!m.unlit) {
      variant |= glr::kVariantLit | (static_cast<uint32_t>(pointCount) << glr::kVariantPointShift);
      variant |= litBits;
      // The highlight comes from the sun, so without one the cheaper variant does.
      if (m.specular > 0.0f && fl.hasSun) variant |= glr::kVariantSpecular;
    }
    // The call may replace variant with the broad one. From here on the bits describe the program
    // in use, while m still describes the material, so the uniforms below have to cover both.
    Program* p = LitProgram(variant, litBits);
    if (!p) continue;
    if (p != current) {
      gl::UseProgram(p->id);
      current = p;
    }
    // Uniforms stay in a program between uses, so a program already stamped for this camera needs
    // no resending, even when the transparent pass returns to it. DrawCamera raises the stamp for
    // each camera.
    if (p->passStamp != passStamp) {
      // What every draw of this camera shares, set once per program.
      p->passStamp = passStamp;
      SetMat(p->U("uViewProj"), viewProj);
      if (variant & glr::kVariantShadows) {
        // Into texture space here, so the vertex stage hands the compare its coordinates as they are.
        Mat4 bias = Mat4::TRS({0.5f, 0.5f, 0.5f}, Quat::Identity(), {0.5f, 0.5f, 0.5f});
        SetMat(p->U("uLightViewProj"), bias * lightVP);
        gl::Uniform1f(p->U("uShadowTexel"), 1.0f / static_cast<float>(shadowSize));
      }
      gl::Uniform3f(p->U("uEye"), eye.x, eye.y, eye.z);
      gl::Uniform3f(p->U("uAmbient"), amb.r, amb.g, amb.b);
      gl::Uniform3f(p->U("uSunDir"), fl.sunDir.x, fl.sunDir.y, fl.sunDir.z);
      gl::Uniform3f(p->U("uSunColor"), fl.sunColor.r, fl.sunColor.g, fl.sunColor.b);
      gl::Uniform3f(p->U("uSun2Dir"), fl.sun2Dir.x, fl.sun2Dir.y, fl.sun2Dir.z);
      gl::Uniform3f(p->U("uSun2Color"), fl.sun2Color.r, fl.sun2Color.g, fl.sun2Color.b);
      if (fogMode) {
        Color f = RenderSettings::fogColor;
        gl::Uniform3f(p->U("uFogColor"), f.r, f.g, f.b);
        gl::Uniform4f(p->U("uFogDepth"), eye.x, eye.y, eye.z, fogScale);
        gl::Uniform3f(p->U("uViewForward"), forward.x, forward.y, forward.z);
        gl::Uniform1f(p->U("uFogBias"), fogBias);
      }
    }
    if (variant & glr::kVariantTextured)
      gl::Uniform4f(p->U("uTexST"), m.textureScale.x, m.textureScale.y, m.textureOffset.x, m.textureOffset.y);
    // The broad program has this bit for matt and unlit materials too, so the strength is sent as
    // 0 for them; otherwise the value of an earlier draw would remain.
    if (variant & glr::kVariantSpecular)
      gl::Uniform2f(p->U("uSpec"), m.specular > 0.0f && fl.hasSun && !m.unlit ? m.specular : 0.0f,
                    std::max(1.0f, m.shininess) * 0.25f);
    if (variant & glr::kVariantLit) gl::Uniform1i(p->U("uPointCount"), pointCount);  // for any count
    if (variant & glr::kVariantAnyMaterial) gl::Uniform1f(p->U("uLit"), m.unlit ? 0.0f : 1.0f);
    if (pointCount > 0) {
      std::array<float, 4 * glr::kMaxObjectLights> pos{};
      std::array<float, 3 * glr::kMaxObjectLights> col{};
      for (size_t k = 0; k < static_cast<size_t>(pointCount); ++k) {
        const glr::FrameLights::Point& pl = fl.points[static_cast<size_t>(g.key.lights[k])];
        pos[k * 4] = pl.position.x, pos[k * 4 + 1] = pl.position.y, pos[k * 4 + 2] = pl.position.z;
        // Sent as the reciprocal, so the shader can multiply by it instead of dividing.
        pos[k * 4 + 3] = 1.0f / pl.range;
        col[k * 3] = pl.color.r, col[k * 3 + 1] = pl.color.g, col[k * 3 + 2] = pl.color.b;
      }
      gl::Uniform4fv(p->U("uPointPosRange"), pointCount, pos.data());
      gl::Uniform3fv(p->U("uPointColor"), pointCount, col.data());
    }
    // A textured program with an untextured material is the broad one; plain white leaves the
    // colour unchanged when multiplied in.
    if (variant & glr::kVariantTextured)
      gl::BindTexture(GL_TEXTURE_2D, m.mainTexture ? TextureFor(m.mainTexture.get(), true) : whiteRepeatTex);
    // A tiled surface is drawn once for each tile it covers, with that tile's lamps, and the
    // scissor confines each draw to its own pixels. The box is sent only when the tile differs
    // from the last draw's.
    if (g.key.tile != scissorTile) {
      scissorTile = g.key.tile;
      if (scissorTile < 0) {
        gl::Scissor(viewRect[0], viewRect[1], viewRect[2], viewRect[3]);
      } else {
        int c = scissorTile % glr::kTileColumns, r = scissorTile / glr::kTileColumns;
        // Both edges come from the same formula, so one tile's right edge is the next one's left
        // and rounding leaves neither gap nor overlap. Four columns over 10 pixels would have
        // edges at 0, 2, 5, 7 and 10.
        int x0 = viewRect[0] + viewRect[2] * c / glr::kTileColumns;
        int x1 = viewRect[0] + viewRect[2] * (c + 1) / glr::kTileColumns;
        int y0 = viewRect[1] + viewRect[3] * r / glr::kTileRows;
        int y1 = viewRect[1] + viewRect[3] * (r + 1) / glr::kTileRows;
        gl::Scissor(x0, y0, x1 - x0, y1 - y0);
      }
    }
    // Bound before BindInstances, which writes its pointers into the bound vertex array.
    gl::BindVertexArray(gm->vao);
    BindInstances(starts[i]);
    gl::DrawElementsInstanced(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(g.instances.size()));
    ++stats.drawCalls;
    stats.instances += static_cast<int>(g.instances.size());
    stats.triangles += gm->indexCount / 3 * static_cast<int>(g.instances.size());
  }
  // Gives the whole view back, or the sky and later draws would be cut to the last tile.
  if (scissorTile >= 0) gl::Scissor(viewRect[0], viewRect[1], viewRect[2], viewRect[3]);
}

// Fills the background with the skybox's gradient. RenderSettings::skybox must be set; DrawCamera
// checks that before calling.
void RenderSystem::Backend::Impl::DrawSky(const Mat4& viewProj, Vec3 eye, RenderStats& stats) {
  const Material* sky = RenderSettings::skybox.get();
  // A material without a gradient gives its single colour to top, horizon and bottom.
  SkyGradient gr = sky->skyGradient.value_or(SkyGradient{sky->color, sky->color, sky->color});
  // After the opaque pass, at the far plane: only the pixels nothing covers are shaded.
  gl::Enable(GL_DEPTH_TEST);
  // The depth buffer was cleared to the far value, and a sky drawn at exactly that depth passes
  // only if equal counts as a pass.
  gl::DepthFunc(GL_LEQUAL);
  gl::DepthMask(GL_FALSE);
  gl::Disable(GL_CULL_FACE);
  if (!Ensure(skyProgram, glr::kSkyVertex, glr::kSkyFragment, "sky")) return;
  gl::UseProgram(skyProgram.id);
  SetMat(skyProgram.U("uInvViewProj"), viewProj.Inverse());
  gl::Uniform3f(skyProgram.U("uEye"), eye.x, eye.y, eye.z);
  gl::Uniform3f(skyProgram.U("uTop"), gr.top.r, gr.top.g, gr.top.b);
  gl::Uniform3f(skyProgram.U("uHorizon"), gr.horizon.r, gr.horizon.g, gr.horizon.b);
  gl::Uniform3f(skyProgram.U("uBottom"), gr.bottom.r, gr.bottom.g, gr.bottom.b);
  gl::BindVertexArray(emptyVao);
  // One triangle with no vertex data; the vertex stage has to work out the corners from the vertex
  // number.
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  gl::DepthMask(GL_TRUE);
  gl::Enable(GL_CULL_FACE);
  ++stats.drawCalls;
}

// Renders one camera into its rectangle of a target of width by height pixels. Clearing comes
// first, then grouping, shadow map, instance upload, opaque groups, sky, transparent groups and
// effects.
void RenderSystem::Backend::Impl::DrawCamera(const Scene& scene, Camera* cam, int width, int height,
                                             RenderStats& stats) {
  int vx = static_cast<int>(cam->rect.x * static_cast<float>(width));
  int vy = static_cast<int>(cam->rect.y * static_cast<float>(height));
  // At least one pixel each way, so a camera with an empty rectangle still has a valid viewport.
  int vw = std::max(1, Mathf::RoundToInt(static_cast<float>(width) * Mathf::Clamp01(cam->rect.width)));
  int vh = std::max(1, Mathf::RoundToInt(static_cast<float>(height) * Mathf::Clamp01(cam->rect.height)));
  gl::Viewport(vx, vy, vw, vh);
  gl::Enable(GL_SCISSOR_TEST);
  // A clear ignores the viewport but obeys the scissor box, so this is what keeps one camera's
  // clear from wiping another's picture.
  gl::Scissor(vx, vy, vw, vh);
  Transform* ct = cam->transform();
  Vec3 eye = ct->Position();
  Mat4 view = cam->WorldToCameraMatrix();
  Mat4 viewProj = cam->ProjectionMatrix() * view;

  const Material* sky = RenderSettings::skybox.get();
  GLbitfield clear = 0;
  switch (cam->clearFlags) {
    case CameraClearFlags::Skybox:
      // With a skybox the colour is not cleared, as the sky will cover each pixel the opaque pass
      // left bare; without one the background colour has to fill them.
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
  // Clearing depth has no effect while depth writes are masked off.
  gl::DepthMask(GL_TRUE);
  if (clear) gl::Clear(clear);
  // Makes each program's shared uniforms stale, so DrawGroups sends them again for this camera.
  ++passStamp;
  viewForward = ct->Forward();
  GatherLights(scene, cam);

  // Group visible renderers by mesh and material; every group is one instanced draw.
  Plane planes[6];
  FrustumPlanes(viewProj, planes);
  viewRect[0] = vx, viewRect[1] = vy, viewRect[2] = vw, viewRect[3] = vh;
  for (int t = 0; t < glr::kTileColumns * glr::kTileRows; ++t) {
    // Turns edge i of n into device coordinates: with n = 4, edge 1 lies at -0.5 and edge 4 at 1.
    auto ndc = [](int i, int n) { return -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(n); };
    int c = t % glr::kTileColumns, row = t / glr::kTileColumns;
    glr::TilePlanes(viewProj, ndc(c, glr::kTileColumns), ndc(row, glr::kTileRows),
                    ndc(c + 1, glr::kTileColumns), ndc(row + 1, glr::kTileRows),
                    tilePlanes[static_cast<size_t>(t)].data());
  }
  // Groups of materials long gone would pile up; start afresh now and then.
  if (groups.size() > 512) {
    // Both are cleared together, because groupIndex holds positions in groups.
    groups.clear();
    groupIndex.clear();
  }
  for (DrawGroup& g : groups) {
    // Groups outlive the frame, so their vectors keep their memory for the next one. A group that
    // stays empty is skipped by DrawGroups.
    g.instances.clear();
    g.casters.clear();
    g.staticCasters.clear();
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
  // shadowFbo is 0 when Init could not make the maps.
  bool shadowOn = sun && shadowFbo && QualitySettings::shadows() && shadowDistance > 0.0f;
  Mat4 lightVP;
  Vec3 shadowCentre;
  float shadowRadius = 0.0f;
  if (shadowOn) {
    // The map covers the shadowed stretch ahead of the camera, its centre snapped to a grid of an
    // eighth of its reach (enlarged by that much) so it stays put, and the still casters' map with
    // it, while the camera moves within a cell.
    float reach = shadowDistance * 0.5f;
    // For a shadow distance of 80 the reach is 40, the cell 5 and the radius 45. Rounding moves
    // the centre by at most 2.5 along each axis, or about 4.3 in all, which the extra 5 covers.
    float cell = reach / 8.0f;
    shadowRadius = reach + cell;
    Quat lr = sun->transform()->Rotation();
    Vec3 dir = lr * Vec3::Forward();
    // The light's eye stands 100 units beyond the covered sphere, so casters between it and the
    // sun are drawn too. With a radius of 45 it is 145 back and the far plane lies at 290.
    float back = shadowRadius + 100.0f;
    Mat4 lightRot = Mat4::View(Vec3::Zero(), lr);
    // The centre is turned into the light's axes, rounded there and turned back. Rounding along
    // world axes would still let the map slide by parts of a cell as the camera moves.
    Vec3 lc = lightRot.MultiplyPoint3x4(eye + ct->Forward() * reach);
    lc.x = std::round(lc.x / cell) * cell;
    lc.y = std::round(lc.y / cell) * cell;
    lc.z = std::round(lc.z / cell) * cell;
    shadowCentre = lr * lc;
    Mat4 lv = Mat4::View(shadowCentre - dir * back, lr);
    lightVP = Mat4::Orthographic(-shadowRadius, shadowRadius, -shadowRadius, shadowRadius, 0.1f,
                                 back + shadowRadius + 100.0f) *
              lv;
  }
  size_t staticSig = 0;
  int frameNo = frame;
  for (MeshRenderer* r : scene.meshes) {
    if (!r->mesh || !((cam->cullingMask >> (r->gameObject()->Layer() & 31)) & 1u)) continue;
    Mat4 model = r->transform()->LocalToWorldMatrix();
    MeshRenderer::DrawTrack& track = r->drawTrack;
    if (!track.seen || std::memcmp(&track.model, &model, sizeof(Mat4)) != 0) {
      // A renderer met for the first time is dated 30 frames back and so counts as still at once.
      // One that moves in frame 100 counts as still again from frame 130.
      track.movedFrame = track.seen ? frameNo : frameNo - kStillFrames;
      track.model = model;
      track.seen = true;
    }
    Bounds wb = r->WorldBounds();
    float radius = wb.extents.Magnitude();
    bool inView = SphereVisible(planes, wb.center, radius);
    // The map is a square whose corners lie about 1.414 radii from its centre, so 1.42 takes in
    // casters over the corners; the caster's own radius is added for those that only reach in.
    bool casts =
        shadowOn && r->castShadows && Vec3::Distance(wb.center, shadowCentre) < shadowRadius * 1.42f + radius;
    if (!inView && !casts) {
      ++stats.culled;
      continue;
    }
    // Static because groups keep a pointer to the material until the draws, after this loop has
    // ended.
    static const Material kDefault(Color(0.8f, 0.8f, 0.8f, 1.0f), "Default");
    const Material& mat = r->material ? *r->material : kDefault;
    // The key holds each material setting that DrawGroups reads, so materials that differ only in
    // colour or emission share one draw; those two travel with the instance. Whichever material
    // was added last can then stand for the whole group.
    GroupKey key{r->mesh.get(), mat.mainTexture.get(), mat.transparent,  mat.unlit,
                 mat.specular,  mat.shininess,         mat.textureScale, mat.textureOffset};
    Instance inst{model, mat.color, mat.emission};
    // Finds the group for a key or appends one. The reference leads into a vector, so it is good
    // only until the next call, which may move the groups.
    auto groupFor = [&](const GroupKey& k) -> DrawGroup& {
      auto [it, added] = groupIndex.try_emplace(k, groups.size());
      if (added) groups.push_back({});
      DrawGroup& found = groups[it->second];
      found.key = k;
      found.mesh = r->mesh.get();
      found.material = &mat;
      return found;
    };
    if (!mat.unlit && inView) ChooseLights(wb.center, radius, key.lights);
    // A large lit surface (the ground, a street) reached by a lamp: each screen tile it covers
    // gets only the lamps that show in it, so its pixels far from every lamp pay for none.
    bool tiled = inView && !mat.unlit && !mat.transparent && radius > glr::kTiledRadius && key.lights[0] >= 0;
    if (tiled) {
      // Distance to the near side of the bounding sphere, or 0 when the eye is inside it.
      float d = std::max(0.0f, Vec3::Distance(eye, wb.center) - radius);
      for (int t = 0; t < glr::kTileColumns * glr::kTileRows; ++t) {
        const glr::Plane* tp = tilePlanes[static_cast<size_t>(t)].data();
        if (!SphereVisible(tp, wb.center, radius)) continue;
        GroupKey tileKey = key;
        tileKey.tile = static_cast<int8_t>(t);
        ChooseLights(wb.center, radius, tileKey.lights, tp);
        DrawGroup& tg = groupFor(tileKey);
        tg.instances.push_back(inst);
        // The first instance sets the distance outright, as the 0 left by the reset would win
        // every minimum.
        tg.sortDistance = tg.instances.size() == 1 ? d : std::min(tg.sortDistance, d);
      }
      key.lights.fill(-1);  // the whole-view group below only casts its shadow
    }
    DrawGroup& g = groupFor(key);
    if (inView && !tiled) {
      g.instances.push_back(inst);
      float d = Vec3::Distance(eye, wb.center);
      // Transparent groups sort by their farthest centre, for which a start of 0 suits the
      // maximum; opaque ones sort by their nearest surface. One distance serves the whole group,
      // so its instances are not sorted among themselves.
      if (mat.transparent)
        g.sortDistance = std::max(g.sortDistance, d);
      else
        g.sortDistance = g.instances.size() == 1 ? std::max(0.0f, d - radius)
                                                 : std::min(g.sortDistance, std::max(0.0f, d - radius));
    } else if (!inView) {
      // Counted as culled although it still casts its shadow into the view.
      ++stats.culled;
    }
    if (casts) {
      // A caster that has not moved for a while joins the cached map.
      if (frameNo - track.movedFrame >= kStillFrames) {
        g.staticCasters.push_back(inst);
        // The signature depends on which still casters there are, on their materials and on their
        // order. Positions need not go in: a caster that moves leaves the still set for 30 frames,
        // and that alters the signature.
        staticSig =
            (staticSig ^ std::hash<const void*>()(r)) * 1099511628211u + std::hash<const void*>()(&mat);
      } else {
        g.casters.push_back(inst);
      }
    }
  }
  instanceData.clear();
  // Laid end to end in group order, the order from which DrawGroups works out its start positions.
  // No group may be added or removed after this.
  for (DrawGroup& g : groups) instanceData.insert(instanceData.end(), g.instances.begin(), g.instances.end());

  if (shadowOn) {
    DrawShadowMap(lightVP, staticSig, stats);
    // The shadow pass draws at the map's own size, so the camera's viewport and scissor test are
    // set again.
    gl::Viewport(vx, vy, vw, vh);
    gl::Enable(GL_SCISSOR_TEST);
  }
  // A still scene from a still camera sends the same instances again: keep what the buffer holds.
  // (memcmp must not see the null data of two empty buffers.)
  if (instanceData.size() != uploadedInstances.size() ||
      (!instanceData.empty() && std::memcmp(instanceData.data(), uploadedInstances.data(),
                                            instanceData.size() * sizeof(Instance)) != 0)) {
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData.size() * sizeof(Instance)),
                   instanceData.data(), GL_STREAM_DRAW);
    // This copy must mirror instanceVbo exactly, since the comparison above trusts it. Any other
    // write to that buffer would have to update it as well.
    uploadedInstances = instanceData;
    ++stats.instanceUploads;
  }

  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  // Left-handed space with an unflipped projection: front faces wind clockwise on screen.
  gl::Enable(GL_CULL_FACE);
  gl::CullFace(GL_BACK);
  gl::FrontFace(GL_CW);
  DrawGroups(viewProj, eye, false, lightVP, shadowOn, stats);
  // After the opaque groups, so hidden sky is rejected by depth; before the transparent ones,
  // which write no depth and need the sky behind them to blend with.
  if (cam->clearFlags == CameraClearFlags::Skybox && sky) DrawSky(viewProj, eye, stats);
  gl::Enable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 *
  // 0.5 = 1, where the colour factors would give 0.75.
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Transparent surfaces are still tested against depth but do not write it, so one does not cut
  // out another drawn after it.
  gl::DepthMask(GL_FALSE);
  DrawGroups(viewProj, eye, true, lightVP, shadowOn, stats);
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
  DrawEffects(scene, viewProj, eye, ct->Right(), ct->Up(), cam->cullingMask, stats);
  // Left on, the box would also limit later clears and draws to this camera's rectangle.
  gl::Disable(GL_SCISSOR_TEST);
}

}  // namespace kx
