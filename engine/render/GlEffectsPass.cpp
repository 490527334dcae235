/*
 * Draws a camera's line ribbons and particle billboards as blended triangles. Each visible line or
 * particle system fills the shared fxVerts and fxIndices, and flush uploads them, issues one draw
 * call and empties them for the next. Lines go first, then particle systems, in the scene's order
 * with no sorting by distance.
 */
#include "engine/render/GlRendererImpl.h"
#include "engine/render/GlShaders.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"

namespace kx {
using glr::SetMat;

void RenderSystem::Backend::Impl::DrawEffects(const Scene& scene, const Mat4& viewProj, Vec3 eye,
                                              Vec3 camRight, Vec3 camUp, uint32_t mask, RenderStats& stats) {
  if (scene.lines.empty() && scene.particles.empty()) return;
  if (!Ensure(fx, glr::kFxVertex, glr::kFxFragment, "effects")) return;
  gl::UseProgram(fx.id);
  SetMat(fx.U("uViewProj"), viewProj);
  gl::Uniform1i(fx.U("uTex"), 0);
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  // Blended effects leave the depth buffer alone, so a faint particle does not hide what is drawn
  // behind it later.
  gl::DepthMask(GL_FALSE);
  gl::BindVertexArray(fxVao);
  auto flush = [&](const Texture* tex, Color tint, bool additive) {
    if (fxIndices.empty()) return;
    // Additive effects add their light in proportion to their alpha and leave the target's alpha
    // as it was. The other mode mixes over the background: alpha 0.25 keeps three quarters of what
    // is there.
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
  // Tests the object's layer bit in the camera's mask: layer 5 is seen when bit 5 is set. The & 31
  // keeps the shift within the mask's 32 bits.
  auto visible = [&](Component* c) { return (mask >> (c->gameObject()->Layer() & 31)) & 1u; };
  for (LineRenderer* l : scene.lines) {
    if (!visible(l) || l->positionCount() < 2) continue;
    l->GetWorldPositions(points);
    ribbon.clear();
    fxIndices.clear();
    LineRenderer::BuildRibbon(points, eye, l->startWidth, l->endWidth, l->startColor, l->endColor, ribbon,
                              fxIndices);
    fxVerts.clear();
    // Ribbon vertices alternate between the two edges, so the odd ones get v = 1 and the even ones
    // v = 0, while u follows the distance along the line.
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
      // Indices count from this particle's first corner, since the whole system shares one buffer:
      // the second particle has b = 4 and the triangles 4, 5, 6 and 4, 6, 7.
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
  // Depth writes must come back on, because glClear obeys the depth mask too and would otherwise
  // leave the depth buffer uncleared.
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
}

}  // namespace kx
