/*
 * Uploads a UI draw list's vertices and indices in one go, then draws each command as its own
 * range of the index buffer, blended over the bound target.
 */
#include "engine/render/GlRendererImpl.h"

namespace kx {
void RenderSystem::Backend::Impl::DrawUi(const UIDrawList& list, int width, int height, RenderStats& stats) {
  if (list.commands.empty() || list.vertices.empty()) return;
  gl::Viewport(0, 0, width, height);
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  // Alpha has its own factors so the target gathers coverage: 0.5 over 0.5 leaves 0.75, where the
  // colour factors would leave 0.5.
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl::UseProgram(ui.id);
  gl::Uniform2f(ui.U("uScreen"), static_cast<float>(width), static_cast<float>(height));
  gl::Uniform1i(ui.U("uTex"), 0);
  gl::BindVertexArray(uiVao);
  gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UIVertex)),
                 list.vertices.data(), GL_STREAM_DRAW);
  // The index buffer binding belongs to the vertex array, so uiVao has to be bound before this.
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                 list.indices.data(), GL_STREAM_DRAW);
  for (const UIDrawCmd& cmd : list.commands) {
    // With 12 indices, a command starting at 9 for 6 is skipped, since 15 passes the end.
    if (cmd.indexCount == 0 || cmd.firstIndex + cmd.indexCount > list.indices.size()) continue;
    // Mode 2 makes the shader take only alpha from the texture and treat its colour as white.
    gl::Uniform1i(ui.U("uMode"), cmd.texture ? (cmd.alphaTexture ? 2 : 1) : 0);
    gl::BindTexture(GL_TEXTURE_2D, TextureFor(cmd.texture, false));
    gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<size_t>(cmd.firstIndex) * sizeof(uint32_t)));
    ++stats.drawCalls;
  }
  gl::Disable(GL_BLEND);
}

}  // namespace kx
