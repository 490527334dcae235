#include <cstring>

#include "engine/render/GlRendererImpl.h"
#include "engine/render/GlShaders.h"

namespace kx {
using glr::SetMat;

// Still casters are drawn into their own map only when the map moves or the set of still casters
// changes; each frame copies that map and adds the moving casters over it.
void RenderSystem::Backend::Impl::DrawShadowMap(const Mat4& lightVP, size_t signature, RenderStats& stats) {
  bool moving = false;
  for (DrawGroup& g : groups) moving = moving || !g.casters.empty();
  bool redraw = !staticValid || signature != staticSignature ||
                std::memcmp(&lightVP, &staticLightVP, sizeof(Mat4)) != 0;
  // The camera's scissor would keep most of the map from being cleared.
  gl::Disable(GL_SCISSOR_TEST);
  gl::Viewport(0, 0, shadowSize, shadowSize);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::DepthMask(GL_TRUE);
  gl::ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  // Both faces cast, so open meshes (planes, quads) shadow too; the offset fights acne.
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_POLYGON_OFFSET_FILL);
  gl::PolygonOffset(2.0f, 4.0f);
  if (!Ensure(depth, glr::kDepthVertex, glr::kDepthFragment, "shadow")) return;
  gl::UseProgram(depth.id);
  SetMat(depth.U("uViewProj"), lightVP);
  if (redraw) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, staticShadowFbo);
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    DrawCasters(staticCasterVbo, casterData, true, stats);
    staticLightVP = lightVP;
    staticSignature = signature;
    staticValid = true;
    ++stats.shadowRedraws;
  }
  sampledShadowTex = staticShadowTex;
  if (moving) {
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, staticShadowFbo);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo);
    gl::BlitFramebuffer(0, 0, shadowSize, shadowSize, 0, 0, shadowSize, shadowSize, GL_DEPTH_BUFFER_BIT,
                        GL_NEAREST);
    gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    DrawCasters(movingCasterVbo, casterData, false, stats);
    sampledShadowTex = shadowTex;
  }
  gl::Disable(GL_POLYGON_OFFSET_FILL);
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl::BindFramebuffer(GL_FRAMEBUFFER, targetFbo);
}

void RenderSystem::Backend::Impl::DrawCasters(GLuint buffer, std::vector<Instance>& data, bool still,
                                              RenderStats& stats) {
  data.clear();
  for (DrawGroup& g : groups) {
    auto& list = still ? g.staticCasters : g.casters;
    data.insert(data.end(), list.begin(), list.end());
  }
  if (data.empty()) return;
  gl::BindBuffer(GL_ARRAY_BUFFER, buffer);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(Instance)), data.data(),
                 still ? GL_STATIC_DRAW : GL_STREAM_DRAW);
  size_t at = 0;
  for (DrawGroup& g : groups) {
    auto& list = still ? g.staticCasters : g.casters;
    if (list.empty()) continue;
    GpuMesh* gm = MeshFor(g.mesh);
    if (!gm) continue;
    gl::BindVertexArray(gm->vao);
    BindInstances(at, buffer);
    gl::DrawElementsInstanced(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(list.size()));
    ++stats.drawCalls;
    at += list.size();
  }
}

}  // namespace kx
