#include <algorithm>
#include <array>
#include <cstring>

#include "engine/platform/QualitySettings.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRendererImpl.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/GameObject.h"

namespace kx {
namespace glr {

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

}  // namespace glr

using glr::Plane;
using glr::SetMat;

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

}  // namespace kx
