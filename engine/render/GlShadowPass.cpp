#include "engine/render/GlRendererImpl.h"

namespace kx {
using glr::SetMat;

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

}  // namespace kx
