/*
 * Creates, caches and destroys the GL objects the renderer draws with: programs, vertex layouts,
 * white textures, shadow maps, and GPU copies of textures and meshes. Init has to run first, since
 * it makes the context current, loads the entry points and takes the serial by which later lookups
 * recognise their own slots. After that the work is lazy: Ensure and LitProgram build a program at
 * its first use through Compile, which tries the disk cache before CompileProgram, while
 * TextureFor and MeshFor upload again when the source's version has changed. Failures come back as
 * error text, a null pointer or false.
 */
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/core/TextFile.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Window.h"
#include "engine/render/GlRendererImpl.h"
#include "engine/render/GlShaders.h"
#include "engine/render/ParticleSystem.h"

namespace kx {
// Counts the contexts started by Init; its low 12 bits tag the slots handed out to textures and
// meshes, so a slot made under another context is not mistaken for one of ours.
uint32_t glr::gContextSerial = 0;

RenderSystem::Backend::Backend() : impl(std::make_unique<Impl>()) {}
RenderSystem::Backend::~Backend() = default;

RenderSystem::Backend::Impl::~Impl() {
  // A null entry point means LoadFunctions has not filled the table, so there is nothing to delete
  // and nothing to delete it with.
  if (!gl::DeleteBuffers || !window) return;
  // GL names belong to a context, so ours has to be current or the deletes would hit whichever
  // context is.
  window->MakeCurrent();
  // GL ignores the name 0 in these calls, so a slot whose mesh failed validation and got no
  // buffers passes through without a test.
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
  gl::DeleteTextures(1, &whiteRepeatTex);
  gl::DeleteTextures(1, &shadowTex);
  gl::DeleteFramebuffers(1, &shadowFbo);
  gl::DeleteTextures(1, &staticShadowTex);
  gl::DeleteFramebuffers(1, &staticShadowFbo);
  gl::DeleteBuffers(1, &staticCasterVbo);
  gl::DeleteBuffers(1, &movingCasterVbo);
  scaled.Release();
  for (Program* p : {&depth, &skyProgram, &fx, &ui})
    if (p->id) gl::DeleteProgram(p->id);
  for (auto& [variant, p] : litPrograms)
    if (p.id) gl::DeleteProgram(p.id);
}

// Gives the target storage of w by h and reports whether it can be drawn to. The names are made
// once and their storage is redefined on a change of size; the same size again returns at once. It
// leaves framebuffer 0 bound, so a caller must bind the target itself.
bool glr::OffscreenTarget::Resize(int w, int h) {
  if (fbo && width == w && height == h) return true;
  if (!fbo) {
    gl::GenFramebuffers(1, &fbo);
    gl::GenRenderbuffers(1, &color);
    gl::GenRenderbuffers(1, &depth);
  }
  gl::BindRenderbuffer(GL_RENDERBUFFER, color);
  gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  gl::BindRenderbuffer(GL_RENDERBUFFER, depth);
  gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
  gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  bool ok = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  width = w;
  height = h;
  // Releasing clears fbo, so the next call starts from new names instead of taking the early
  // return with an incomplete target.
  if (!ok) Release();
  return ok;
}

void glr::OffscreenTarget::Release() {
  if (fbo) gl::DeleteFramebuffers(1, &fbo);
  GLuint renderbuffers[] = {color, depth};
  if (color || depth) gl::DeleteRenderbuffers(2, renderbuffers);
  // Zeroed names make a second Release do nothing and tell Resize to generate again.
  fbo = color = depth = 0;
  width = height = 0;
}

// Fills the table of GL entry points through the window and returns an error naming the first
// required one that is missing, or an empty string. Functions from the optional list may stay null
// without an error, so their callers must test the pointer before the call, as Compile does with
// ProgramBinary. The window's context should be current by now, as Init makes it.
std::string glr::LoadFunctions(Window& window) {
  std::string missing;
// The name is pasted after gl to form the lookup string: an entry called CreateShader is asked for
// as glCreateShader and stored in gl::CreateShader.
#define KX_GL_LOAD(type, name)                                          \
  gl::name = reinterpret_cast<type>(window.GetProcAddress("gl" #name)); \
  if (!gl::name && missing.empty()) missing = "gl" #name;
  KX_GL_FUNCTIONS(KX_GL_LOAD)
#undef KX_GL_LOAD
#define KX_GL_LOAD_OPTIONAL(type, name) gl::name = reinterpret_cast<type>(window.GetProcAddress("gl" #name));
  KX_GL_OPTIONAL_FUNCTIONS(KX_GL_LOAD_OPTIONAL)
#undef KX_GL_LOAD_OPTIONAL
  return missing.empty() ? std::string() : "the GL context lacks " + missing;
}

// Compiles both stages and links them into p.id, returning an empty string or the driver's log.
// After a failed compile p.id is untouched, but after a failed link it still names the unusable
// program; Ensure and LitProgram therefore delete it and set it to 0.
std::string glr::CompileProgram(Program& p, bool gles, const char* vs, const char* fs, const char* what,
                                const std::string& defines) {
  // The version line must come before anything else in GLSL, so each stage is assembled as header,
  // then defines, then body. The precision lines are for ES, where a fragment shader has no
  // default float precision.
  const char* header =
      gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
  auto stage = [&](GLenum type, const char* body, std::string& error) -> GLuint {
    GLuint s = gl::CreateShader(type);
    const char* parts[3] = {header, defines.c_str(), body};
    gl::ShaderSource(s, 3, parts, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      // The zeroed array is one byte longer than the size passed on, so the log is terminated even
      // if the driver writes nothing; a longer log is cut.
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
  // The hint counts at link time, so it is set before LinkProgram; it tells the driver that
  // Compile will ask for the binary.
  if (gl::ProgramParameteri) gl::ProgramParameteri(p.id, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  gl::LinkProgram(p.id);
  // An attached shader is only marked for deletion here and goes away with the program, so this
  // holds for a failed link too.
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

// Fills p.id from the disk cache if it can, otherwise from source, and then tries to store the
// result. Trouble with the cache is not an error: each failure on that path ends in a normal build
// or in a program that is simply not stored. A cache file is the GLenum binary format followed by
// the driver's bytes.
std::string RenderSystem::Backend::Impl::Compile(Program& p, const char* vs, const char* fs, const char* what,
                                                 const std::string& defines) {
  // Linked programs are kept in the cache folder under a hash of the driver and the whole source;
  // a binary the driver refuses (an update, another GPU) is built again and replaced.
  bool cached = !cacheDir.empty() && gl::GetProgramBinary && gl::ProgramBinary && binaryFormats > 0;
  std::filesystem::path file;
  if (cached) {
    uint64_t h = 1469598103934665603ull;
    // Each byte is xored in and the hash multiplied. The extra 0xFF step marks the end of a text,
    // so "ab" then "c" hashes along another path than "a" then "bc", and text cannot slide
    // unnoticed from the defines into the vertex source.
    auto mix = [&](std::string_view text) {
      for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
      h = (h ^ 0xFFu) * 1099511628211ull;
    };
    mix(driver);
    mix(gles ? "es" : "core");
    mix(defines);
    mix(vs);
    mix(fs);
    // Sixteen hex digits, ".bin" and the terminator take 21 bytes.
    char name[32];
    std::snprintf(name, sizeof(name), "%016llx.bin", static_cast<unsigned long long>(h));
    file = std::filesystem::path(cacheDir) / name;
    // Only a regular file of a sane size is read: whatever else stands under the name (a folder, a
    // pipe that would never end) counts as no binary, and the program is built and written again.
    std::string bytes, why;
    if (!ReadRegularFile(file.string(), bytes, why, 64u << 20)) bytes.clear();
    // There must be at least one byte after the format, or there is no binary to hand over.
    if (bytes.size() > sizeof(GLenum)) {
      GLenum format = 0;
      std::memcpy(&format, bytes.data(), sizeof(GLenum));
      p.id = gl::CreateProgram();
      gl::ProgramBinary(p.id, format, bytes.data() + sizeof(GLenum),
                        static_cast<GLsizei>(bytes.size() - sizeof(GLenum)));
      // A program loaded from a binary reports success through the link status, just as a linked
      // one does.
      GLint ok = 0;
      gl::GetProgramiv(p.id, GL_LINK_STATUS, &ok);
      if (ok) {
        ++programsFromCache;
        return {};
      }
      gl::DeleteProgram(p.id);
      p.id = 0;
      // A refused binary can leave GL errors queued. They are drained here, since Init ends with a
      // GetError check and would otherwise report a failed start for a program that is then built
      // from source.
      while (gl::GetError() != GL_NO_ERROR) {
      }
    }
  }
  std::string error = glr::CompileProgram(p, gles, vs, fs, what, defines);
  ++programsCompiled;
  if (!error.empty() || !cached) return error;
  GLint length = 0;
  gl::GetProgramiv(p.id, GL_PROGRAM_BINARY_LENGTH, &length);
  // A driver may offer no binary for this program; the program itself is still good, so this is
  // success without a cache entry.
  if (length <= 0) return {};
  std::vector<char> bytes(sizeof(GLenum) + static_cast<size_t>(length));
  GLenum format = 0;
  GLsizei written = 0;
  gl::GetProgramBinary(p.id, length, &written, &format, bytes.data() + sizeof(GLenum));
  if (written <= 0) return {};
  std::memcpy(bytes.data(), &format, sizeof(GLenum));
  // The driver may write fewer bytes than the length it announced, so the buffer is cut to what
  // was written.
  bytes.resize(sizeof(GLenum) + static_cast<size_t>(written));
  // Written aside and renamed, so a crash never leaves half a binary under the real name.
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path temp = file;
  temp += ".tmp";
  {
    // The inner block closes the stream before the rename. A failed write returns early and leaves
    // the real name untouched.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return {};
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) std::filesystem::remove(temp, ec);
  return {};
}

// Builds a program with no variants at its first use. The failed flag keeps a broken shader from
// being compiled and logged again on every frame; the caller just skips its drawing, as DrawSky
// does.
bool RenderSystem::Backend::Impl::Ensure(Program& p, const char* vs, const char* fs, const char* what) {
  if (p.id) return true;
  if (p.failed) return false;
  if (std::string e = Compile(p, vs, fs, what); !e.empty()) {
    Log::Error("renderer: " + e);
    if (p.id) gl::DeleteProgram(p.id);
    p.id = 0;
    p.failed = true;
    return false;
  }
  return true;
}

// Finds or builds the mesh program for a set of variant bits, returning null if none can be had.
// The variant is passed by reference and may come back as the broad one, so the caller must choose
// its uniforms by the value after the call, not by the one it passed in.
RenderSystem::Backend::Impl::Program* RenderSystem::Backend::Impl::LitProgram(uint32_t& variant,
                                                                              uint32_t litBits) {
  // Until a scene's first frame is out, and after it while the exact programs follow one a frame, a
  // variant not built yet is drawn by one broad program that shows the same picture: point lights
  // counted by a uniform, the white texture for an untextured material, a highlight of strength
  // zero for a matt one, and lighting turned off by a uniform for an unlit one. The first frame
  // then waits for one mesh program, whatever its materials.
  const uint32_t fogMask = 3u << glr::kVariantFogShift;
  // Fog and the pass-wide light bits are kept, and everything that depends on the material is
  // switched on. Computing this from a broad variant gives the same bits again, so the recursive
  // call below goes one level deep and no further.
  uint32_t broad = (variant & fogMask) | litBits | glr::kVariantLit | glr::kVariantAnyMaterial |
                   glr::kVariantTextured | glr::kVariantSpecular |
                   (glr::kAnyPointCount << glr::kVariantPointShift);
  if (broad != variant) {
    auto it = litPrograms.find(variant);
    // A failed program counts as ready, meaning that there is nothing left to build; the next test
    // then sends it to the broad program for good.
    bool ready = it != litPrograms.end() && (it->second.id || it->second.failed);
    bool failed = it != litPrograms.end() && it->second.failed;
    if (failed || (!ready && (frame <= 1 || specialisedFrame == frame))) {
      variant = broad;
      return LitProgram(variant, litBits);
    }
    // This claims the frame's one build. If three new variants appear in frame 10, the first is
    // built there, while the other two are drawn by the broad program and built in frames 11 and
    // 12.
    if (!ready) specialisedFrame = frame;
  }
  Program& p = litPrograms[variant];
  if (p.id) return &p;
  // An exact variant that failed has already been turned into the broad one, so null here means
  // that the broad program itself is unusable.
  if (p.failed) return nullptr;
  std::string defines;
  const std::pair<uint32_t, const char*> switches[] = {{glr::kVariantLit, "LIT"},
                                                       {glr::kVariantShadows, "SHADOWS"},
                                                       {glr::kVariantTextured, "TEXTURED"},
                                                       {glr::kVariantSpecular, "SPECULAR"},
                                                       {glr::kVariantSecondSun, "SECOND_SUN"},
                                                       {glr::kVariantSoftShadows, "SOFT_SHADOWS"},
                                                       {glr::kVariantAnyMaterial, "ANY_MATERIAL"}};
  for (auto [bit, name] : switches)
    if (variant & bit) defines += std::string("#define ") + name + "\n";
  // FOG is always defined: 0 is no fog, and other values are one more than the fog mode, as
  // DrawGroups packs them. POINTS is a fixed count, so a variant for two lamps gets "#define
  // POINTS 2", or -1 where the count comes from uPointCount.
  defines += "#define FOG " + std::to_string((variant >> glr::kVariantFogShift) & 3u) + "\n";
  uint32_t pointBits = (variant >> glr::kVariantPointShift) & 7u;
  defines += "#define POINTS " +
             (pointBits == glr::kAnyPointCount ? std::string("-1") : std::to_string(pointBits)) + "\n";
  if (std::string e = Compile(p, glr::kLitVertex, glr::kLitFragment, "mesh", defines); !e.empty()) {
    Log::Error("renderer: " + e);
    if (p.id) gl::DeleteProgram(p.id);
    p.id = 0;
    p.failed = true;
    return nullptr;
  }
  // Sampler bindings are stored in the program, so once is enough. Units 0 and 1 must agree with
  // the units DrawGroups binds the material texture and the shadow map to.
  gl::UseProgram(p.id);
  gl::Uniform1i(p.U("uTex"), 0);
  gl::Uniform1i(p.U("uShadowMap"), 1);
  return &p;
}

// Starts the renderer on this window and returns an error text or an empty string. The order is
// fixed: the context is made current before entry points are looked up, and driver, format count
// and cache folder are set before the first Compile, which reads all three. An empty
// programCacheDir turns the program cache off.
std::string RenderSystem::Backend::Init(Window& window, const std::string& programCacheDir) {
  Impl& s = *impl;
  s.window = &window;
  s.gles = window.IsGles();
  window.MakeCurrent();
  if (std::string e = glr::LoadFunctions(window); !e.empty()) return e;
  // Twelve bits, since the serial fills the top of a 32-bit slot above a 20-bit index. The first
  // context gets 1, so a slot of 0 does not match it.
  s.serial = ++glr::gContextSerial & 0xFFFu;
  using glr::FxVertex;

  GLint formats = 0;
  // Without the entry point the count stays 0, which also switches the cache off in Compile.
  if (gl::GetProgramBinary) gl::GetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  s.binaryFormats = formats;
  s.driver = window.Description();
  s.cacheDir = programCacheDir;
  // Only the overlay's program now, which every scene draws (and which shows the driver takes
  // our shaders); the rest are built when a scene first needs them.
  if (std::string e = s.Compile(s.ui, glr::kUiVertex, glr::kUiFragment, "overlay"); !e.empty()) return e;

  // A core profile refuses to draw without a vertex array bound, so this one, with no attributes,
  // serves DrawSky's single triangle.
  gl::GenVertexArrays(1, &s.emptyVao);
  gl::GenBuffers(1, &s.instanceVbo);

  gl::GenVertexArrays(1, &s.fxVao);
  gl::GenBuffers(1, &s.fxVbo);
  gl::GenBuffers(1, &s.fxIbo);
  gl::BindVertexArray(s.fxVao);
  gl::BindBuffer(GL_ARRAY_BUFFER, s.fxVbo);
  // The element buffer binding is part of the vertex array, so it is made while fxVao is bound.
  // Each attribute pointer below likewise remembers the array buffer bound at that moment.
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
  // Unbound so that a later element buffer binding does not end up in uiVao.
  gl::BindVertexArray(0);

  // Both levels of a 2 by 2 texture are given, because mipmap filtering needs a complete chain
  // down to 1 by 1. The clamped copy is what TextureFor returns for a null texture; DrawGroups
  // binds the repeating one for untextured materials.
  auto makeWhite = [](GLuint& tex, GLint wrap) {
    const uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                               255, 255, 255, 255, 255, 255, 255, 255};
    gl::GenTextures(1, &tex);
    gl::BindTexture(GL_TEXTURE_2D, tex);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    gl::TexImage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  };
  makeWhite(s.whiteTex, GL_CLAMP_TO_EDGE);
  makeWhite(s.whiteRepeatTex, GL_REPEAT);

  // Makes a depth texture and a framebuffer that draws into nothing else. With the compare mode
  // on, sampling yields the result of reference <= stored depth instead of the depth, so a point
  // no farther from the light than the nearest caster passes. The framebuffer is left bound.
  auto makeShadowMap = [&](GLuint& tex, GLuint& fbo) {
    gl::GenTextures(1, &tex);
    gl::BindTexture(GL_TEXTURE_2D, tex);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, s.shadowSize, s.shadowSize, 0, GL_DEPTH_COMPONENT,
                   GL_UNSIGNED_INT, nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl::GenFramebuffers(1, &fbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    GLenum none = GL_NONE;
    // There is no colour attachment, so drawing and reading colour are both turned off.
    gl::DrawBuffers(1, &none);
    gl::ReadBuffer(GL_NONE);
    return gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  };
  // If the first map fails the second is not attempted. Zeroing shadowFbo is the signal DrawCamera
  // tests before it turns shadows on.
  if (!makeShadowMap(s.shadowTex, s.shadowFbo) || !makeShadowMap(s.staticShadowTex, s.staticShadowFbo)) {
    Log::Warning("renderer: the shadow map framebuffer is incomplete; shadows are off");
    gl::DeleteFramebuffers(1, &s.shadowFbo);
    s.shadowFbo = 0;
  }
  gl::GenBuffers(1, &s.staticCasterVbo);
  gl::GenBuffers(1, &s.movingCasterVbo);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  s.softDot = MakeSoftDotTexture(32);
  // Catches an error raised by any GL call above, which is why the calls are not checked one by
  // one.
  if (GLenum e = gl::GetError(); e != GL_NO_ERROR)
    return "GL error " + std::to_string(e) + " while starting the renderer";
  return {};
}

// Returns the GL texture for t, uploading it first if it is new here or if its version or
// reduction differs from the last upload. Asking for one texture both with and without reduce
// makes it upload again at each switch while a reduction is set. The texture is bound to the
// active unit as a side effect of an upload only.
GLuint RenderSystem::Backend::Impl::TextureFor(const Texture* t, bool reduce) {
  if (!t) return whiteTex;
  uint32_t slot = t->gpuId;
  size_t index;
  // A slot is ours if its top 12 bits match the serial and its 1-based index lies within the list.
  // With serial 3, the fourth texture has slot (3 << 20) | 4 = 3145732, giving index 3.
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
    // The size goes in as the source's and comes back as the reduced one, which the uploads below
    // use.
    ReduceTexturePixels(pixels, w, h, reduction, reduced, w, h);
    pixels = reduced.data();
  }
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  // The smaller levels are averaged here rather than by the driver, which on a software rasteriser
  // builds a blit program for it on first use; a texture sampled by the nearest texel needs none.
  int levels = 0;
  if (!t->filterPoint) {
    // Two buffers take turns, so a level is never written over the one it is read from: level 1
    // goes to buffer 0, level 2 reads that and fills buffer 1, level 3 returns to buffer 0. GL's
    // chain runs until both sides are 1: 8 by 2 is followed by 4 by 1, 2 by 1 and 1 by 1, so
    // levels ends at 3.
    while (w > 1 || h > 1) {
      ReduceTexturePixels(pixels, w, h, 1, mipPixels[levels & 1], w, h);
      pixels = mipPixels[levels & 1].data();
      ++levels;
      gl::TexImage2D(GL_TEXTURE_2D, levels, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
  }
  // The chain ends at the last level uploaded, so a point-filtered texture is complete with its
  // base alone, and smaller levels left from an earlier upload are not used.
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    t->filterPoint ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->filterPoint ? GL_NEAREST : GL_LINEAR);
  GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // Recorded after the upload. Filter and wrap are read on this path too, so changing them takes
  // hold at the next upload.
  g.version = t->Version();
  g.reduction = reduction;
  return g.id;
}

// Returns the GPU copy of m, uploading it when its version has changed, or null if the mesh does
// not validate. Slots work as in TextureFor. The pointer leads into a vector that grows with each
// new mesh, so it must not be kept past the next call.
glr::GpuMesh* RenderSystem::Backend::Impl::MeshFor(Mesh* m) {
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
  // Checked before anything is created or sent. The version is not recorded, so an invalid mesh is
  // checked again on each call and drawn once it has been mended.
  if (!m->Validate().empty()) return nullptr;
  if (!g.vao) {
    gl::GenVertexArrays(1, &g.vao);
    gl::GenBuffers(1, &g.vbo);
    gl::GenBuffers(1, &g.ibo);
  }
  size_t n = m->vertices.size();
  // Eight floats a vertex: position at byte 0, normal at 12, texture coordinate at 24, with a
  // stride of 32. A mesh short of normals gets the up vector for the rest.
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
  // Attributes 3 to 8 advance once per instance instead of once per vertex. Their pointers are not
  // set here, so BindInstances has to run before each draw with this vertex array.
  for (GLuint a = 0; a < 6; ++a) {
    gl::EnableVertexAttribArray(3 + a);
    gl::VertexAttribDivisor(3 + a, 1);
  }
  gl::BindVertexArray(0);
  g.indexCount = static_cast<GLsizei>(m->indices.size());
  g.version = m->Version();
  return &g;
}

// Points the per-instance attributes at instance number first. The mesh's vertex array must be
// bound already, since that is where the pointers are stored. GL 3.3 and ES 3.0 have no draw call
// with a base instance, so the offset goes into the pointers: attribute 7 (a = 4) reads 64 bytes
// into its instance. A buffer of 0 means the shared instanceVbo.
void RenderSystem::Backend::Impl::BindInstances(size_t first, GLuint buffer) {
  gl::BindBuffer(GL_ARRAY_BUFFER, buffer ? buffer : instanceVbo);
  for (GLuint a = 0; a < 6; ++a)
    gl::VertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(first * sizeof(Instance) + a * 4 * sizeof(float)));
}

}  // namespace kx
