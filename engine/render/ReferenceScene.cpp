/*
 * Draws a fixed field of cubes with one small shader, to give a steady rendering load. Init
 * compiles the program, uploads one cube, and builds a matrix and a colour for each instance;
 * DrawAndWait replays those lists against the same vertex array. Both share the state in Impl, so
 * Init must have succeeded before the first draw. The window is borrowed and has to outlive the
 * scene, since the destructor makes its context current again.
 */
#include "engine/render/ReferenceScene.h"

#include <vector>

#include "engine/math/Math.h"
#include "engine/platform/Window.h"
#include "engine/render/GlFunctions.h"
#include "engine/render/GlRendererImpl.h"

namespace kx {

namespace {

// Turning normals with the plain model matrix is enough because the models scale equally on all
// axes; the fragment shader's normalize removes the 1.2 scale.
const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProj;
uniform mat4 uModel;
out vec3 vNormal;
void main() {
  vNormal = mat3(uModel) * aNormal;
  gl_Position = uViewProj * (uModel * vec4(aPos, 1.0));
}
)";

// uSun points the way the light travels, hence the minus. A quarter of the colour remains in
// shadow: a face 60 degrees off the sun gets 0.25 + 0.75 * 0.5 = 0.625.
const char* kFragment = R"(
precision mediump float;
in vec3 vNormal;
uniform vec3 uColor;
uniform vec3 uSun;
out vec4 fragColor;
void main() {
  float nl = max(dot(normalize(vNormal), -uSun), 0.0);
  fragColor = vec4(uColor * (0.25 + 0.75 * nl), 1.0);
}
)";

constexpr int kCubes = 200;

}  // namespace

struct ReferenceScene::Impl {
  Window* window = nullptr;
  GLuint program = 0, vao = 0, vbo = 0, ibo = 0;
  GLint viewProjLoc = -1, modelLoc = -1, colorLoc = -1, sunLoc = -1;
  Mat4 viewProj;
  std::vector<Mat4> models;
  std::vector<Color> colors;

  // The window is null if Init never ran, and the GL pointers may be null if loading them failed.
  // After a later failure the names still at 0 are ignored by GL.
  ~Impl() {
    if (!window || !gl::DeleteProgram) return;
    window->MakeCurrent();
    gl::DeleteProgram(program);
    GLuint buffers[] = {vbo, ibo};
    gl::DeleteBuffers(2, buffers);
    gl::DeleteVertexArrays(1, &vao);
  }
};

ReferenceScene::ReferenceScene() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
ReferenceScene::~ReferenceScene() = default;

std::string ReferenceScene::Init(Window& window) {
  Impl& s = *impl_;
  s.window = &window;
  window.MakeCurrent();
  if (std::string e = glr::LoadFunctions(window); !e.empty()) return e;
  glr::Program p;
  if (std::string e = glr::CompileProgram(p, window.IsGles(), kVertex, kFragment, "reference"); !e.empty())
    return e;
  s.program = p.id;
  s.viewProjLoc = gl::GetUniformLocation(p.id, "uViewProj");
  s.modelLoc = gl::GetUniformLocation(p.id, "uModel");
  s.colorLoc = gl::GetUniformLocation(p.id, "uColor");
  s.sunLoc = gl::GetUniformLocation(p.id, "uSun");

  // A unit cube with a normal per face: 24 vertices, 36 indices, clockwise from outside.
  std::vector<float> v;
  std::vector<uint32_t> idx;
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a)
    for (float sign : {1.0f, -1.0f}) {
      Vec3 n = axes[a] * sign, u = axes[(a + 1) % 3], w = axes[(a + 2) % 3];
      // Swapping the two side axes reverses the corner order, so negative faces are also clockwise
      // from outside. Without it, back-face culling would drop three sides.
      if (sign < 0) std::swap(u, w);
      // Six floats make a vertex, so the second face starts at 24 / 6 = 4 and its triangles are 4,
      // 5, 6 and 4, 6, 7.
      uint32_t base = static_cast<uint32_t>(v.size() / 6);
      for (auto [cu, cw] : {std::pair{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}}) {
        Vec3 p3 = (n + u * cu + w * cw) * 0.5f;
        v.insert(v.end(), {p3.x, p3.y, p3.z, n.x, n.y, n.z});
      }
      idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  gl::GenVertexArrays(1, &s.vao);
  gl::GenBuffers(1, &s.vbo);
  gl::GenBuffers(1, &s.ibo);
  gl::BindVertexArray(s.vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, s.vbo);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STATIC_DRAW);
  // The vertex array records this binding, so it must be made while that array is bound.
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
  gl::BindVertexArray(0);

  // Twenty by ten cubes on a field, seen from above and behind as a game camera would.
  float aspect = static_cast<float>(window.Width()) / static_cast<float>(std::max(1, window.Height()));
  Vec3 eye{0, 9, -16};
  Mat4 view = Mat4::View(eye, Quat::LookRotation(Vec3{0, 0, 6} - eye));
  s.viewProj = Mat4::Perspective(60.0f, aspect, 0.3f, 200.0f) * view;
  for (int i = 0; i < kCubes; ++i) {
    // Columns run from -15.2 to 15.2 and rows from -4 to 17.6; cube 25 is column 5, row 1, at x =
    // -7.2, z = -1.6.
    float x = static_cast<float>(i % 20) * 1.6f - 15.2f, z = static_cast<float>(i / 20) * 2.4f - 4.0f;
    s.models.push_back(
        Mat4::TRS({x, 0.6f, z}, Quat::Euler(0, static_cast<float>(i * 17 % 90), 0), Vec3::One() * 1.2f));
    s.colors.push_back(
        Color(0.3f + 0.1f * static_cast<float>(i % 7), 0.3f + 0.1f * static_cast<float>(i % 5), 0.5f));
  }
  if (GLenum e = gl::GetError(); e != GL_NO_ERROR)
    return "GL error " + std::to_string(e) + " in the reference scene";
  return {};
}

void ReferenceScene::DrawAndWait() {
  Impl& s = *impl_;
  s.window->MakeCurrent();
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::Viewport(0, 0, s.window->Width(), s.window->Height());
  gl::Disable(GL_SCISSOR_TEST);
  gl::Disable(GL_BLEND);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  // Clearing depth obeys the depth mask, so writes must be on before the clear below.
  gl::DepthMask(GL_TRUE);
  gl::Enable(GL_CULL_FACE);
  gl::CullFace(GL_BACK);
  gl::FrontFace(GL_CW);
  gl::ClearColor(0.45f, 0.6f, 0.8f, 1.0f);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl::UseProgram(s.program);
  gl::UniformMatrix4fv(s.viewProjLoc, 1, GL_FALSE, s.viewProj.Data());
  Vec3 sun = (Quat::Euler(50, 30, 0) * Vec3::Forward()).Normalized();
  gl::Uniform3f(s.sunLoc, sun.x, sun.y, sun.z);
  gl::BindVertexArray(s.vao);
  for (size_t i = 0; i < s.models.size(); ++i) {
    gl::UniformMatrix4fv(s.modelLoc, 1, GL_FALSE, s.models[i].Data());
    gl::Uniform3f(s.colorLoc, s.colors[i].r, s.colors[i].g, s.colors[i].b);
    gl::DrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_INT, nullptr);
  }
  gl::BindVertexArray(0);
  // Blocks until the GPU has finished, so a caller timing this method measures the drawing and not
  // just its submission.
  gl::Finish();
}

}  // namespace kx
