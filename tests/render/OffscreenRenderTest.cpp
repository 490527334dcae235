/*
 * Draws small scenes through a real GL context and judges them by single pixels and by the
 * renderer's counters. A test opens the window, which attaches the renderer to it and to the
 * world, then fills the world and steps it with a capture requested. PixelAt projects a world
 * point through the camera to find the pixel to read in the latest capture. Render and quality
 * settings are static and shared between tests, so the fixture resets them before and after each
 * one. Where no context can be made, the tests are skipped and do not fail.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/platform/QualitySettings.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/TestWorld.h"

// The GL driver keeps allocations for the life of the process and is unloaded with the context;
// pin it so leak reports can name it, and leave its own allocations out of them.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer finds this function by its name and reads one rule from each line; a leak is
  // left out when the pattern matches a module, function or source file in its stack.
  return "leak:swrast_dri.so\nleak:kms_swrast_dri.so\nleak:libLLVM\nleak:libEGL_mesa.so\nleak:libglapi.so\n"
         "leak:libgallium\nleak:libGLX_mesa.so\n";
}

namespace {
// The initialiser runs at program start, ahead of the tests and so of the first GL context.
// Nothing reads the value itself.
[[maybe_unused]] const bool kDriverPinned = [] {
  // RTLD_NODELETE keeps a library mapped even after its last user closes it. The result of dlopen
  // is ignored, so a machine without one of these libraries carries on.
  for (const char* lib : {"libEGL_mesa.so.0", "libglapi.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
    dlopen(lib, RTLD_NOW | RTLD_NODELETE);
  return true;
}();
}  // namespace

namespace kx {
namespace {

// A real window and GL context through the offscreen video driver (no X server needed).
class OffscreenRenderTest : public test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    // The final 0 keeps a driver already chosen in the environment. The variable has to be set
    // before Open creates the window.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    RenderSettings::Reset();
    QualitySettings::Reset();
  }
  void TearDown() override {
    // The order matters: the world lets go of the renderer, the renderer detaches while the window
    // and its context still exist, and after that the window is destroyed. A skipped test comes
    // through here too, without a window.
    if (world) world->RemoveSubsystem(&render);
    render.DetachWindow();
    window.reset();
    RenderSettings::Reset();
    QualitySettings::Reset();
    TestWorld::TearDown();
  }
  // Returns false (and the test skips) when no context can be made here.
  bool Open(bool gles = false, int width = 320, int height = 240) {
    WindowOptions o;
    o.width = width;
    o.height = height;
    o.gles = gles;
    o.vSyncCount = 0;
    std::string error;
    window = Window::Create(o, error);
    if (!window) {
      // Filling skipReason is what tells a machine without GL from a renderer that fails to start:
      // an attach error leaves it empty, and OPEN_OR_SKIP then fails the test.
      skipReason = "no GL context through the offscreen driver: " + error;
      return false;
    }
    std::string e = render.AttachWindow(*window);
    EXPECT_EQ(e, "");
    // As a subsystem the renderer runs within the world's step, which is why Frame needs no draw
    // call of its own.
    world->AddSubsystem(&render);
    world->SetService<RenderSystem>(&render);
    return e.empty();
  }
  // The tag makes this the camera that Camera::Main prefers.
  Camera* AddCamera(Vec3 pos, Vec3 lookAt) {
    GameObject* go = Create("Main Camera");
    go->SetTag("MainCamera");
    go->transform()->SetPosition(pos);
    go->transform()->LookAt(lookAt);
    return go->AddComponent<Camera>();
  }
  // The light's type is left at its default, which the tests take to be directional, so the angles
  // alone matter. Shadows are off unless asked for, to keep plain colour checks free of them.
  Light* AddSun(Vec3 euler, LightShadows shadows = LightShadows::None) {
    GameObject* go = Create("Sun");
    go->transform()->SetEulerAngles(euler);
    auto* l = go->AddComponent<Light>();
    l->shadows = shadows;
    return l;
  }
  // Each primitive has a material of its own, so the colour set here does not reach the others.
  GameObject* AddPrimitive(PrimitiveType type, Vec3 pos, Color c, Vec3 scale = Vec3::One()) {
    GameObject* go = CreatePrimitive(*world, type);
    go->transform()->SetPosition(pos);
    go->transform()->SetLocalScale(scale);
    go->GetComponent<MeshRenderer>()->material->color = c;
    return go;
  }
  // The capture must be requested before the step, since it is made while the step draws. What
  // comes back is a reference, so tests that compare two frames copy the colours out of the first.
  const FrameCapture& Frame() {
    render.RequestCapture();
    Step();
    return render.LastCapture();
  }
  // Both the projection and the capture count rows from the bottom, so no flip is needed; the
  // casts pick the pixel the point falls in. The point has to be in view and not behind something
  // nearer, or the colour belongs to another surface. It reads the latest capture, so the camera
  // should not have moved since.
  Color PixelAt(Camera* cam, Vec3 point) {
    Vec3 s = cam->WorldToScreenPoint(point);
    return render.LastCapture().Pixel(static_cast<int>(s.x), static_cast<int>(s.y));
  }
  void RedBoxOnGreyGround();

  std::unique_ptr<Window> window;
  RenderSystem render;
  std::string skipReason;
};

// This is a macro because GTEST_SKIP and FAIL return from the function they stand in, and it is
// the test body that has to end. The arguments go on to Open, and the do-while makes the whole a
// single statement.
#define OPEN_OR_SKIP(...)                                  \
  do {                                                     \
    if (!Open(__VA_ARGS__)) {                              \
      if (!skipReason.empty()) GTEST_SKIP() << skipReason; \
      FAIL() << "renderer did not start";                  \
    }                                                      \
  } while (0)

::testing::AssertionResult IsRed(Color c) {
  // Red may be as low as 0.35, since a lit face is darker than its material; the other two
  // channels must stay near zero.
  if (c.r > 0.35f && c.g < 0.15f && c.b < 0.15f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "not red: " << c.r << " " << c.g << " " << c.b;
}
::testing::AssertionResult IsGrey(Color c) {
  float mean = (c.r + c.g + c.b) / 3.0f;
  // An even colour is not enough, as black is even too, so the mean must exceed 0.15. Blue may
  // stray a little further from the mean than red and green.
  if (mean > 0.15f && std::fabs(c.r - mean) < 0.06f && std::fabs(c.g - mean) < 0.06f &&
      std::fabs(c.b - mean) < 0.08f)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "not grey: " << c.r << " " << c.g << " " << c.b;
}

// The plane reaches 5 units each way from the origin. The cube's centre is 0.5 up, so it stands on
// the plane with its top at y = 1 and its front face at z = -0.5, the points that the tests probe.
void OffscreenRenderTest::RedBoxOnGreyGround() {
  RenderSettings::ambientLight = Color(0.3f, 0.3f, 0.3f, 1.0f);
  AddSun({50, 30, 0});
  AddPrimitive(PrimitiveType::Plane, {0, 0, 0}, Color(0.5f, 0.5f, 0.5f, 1.0f));
  AddPrimitive(PrimitiveType::Cube, {0, 0.5f, 0}, Color::Red());
}

TEST_F(OffscreenRenderTest, LitRedBoxOnGreyGroundShowsThoseColours) {
  OPEN_OR_SKIP();
  RedBoxOnGreyGround();
  Camera* cam = AddCamera({0, 3, -6}, {0, 0.5f, 0});
  const FrameCapture& f = Frame();
  ASSERT_EQ(f.width, 320);
  ASSERT_EQ(f.height, 240);
  EXPECT_TRUE(IsRed(PixelAt(cam, {0, 0.5f, -0.5f}))) << "box front face";
  EXPECT_TRUE(IsRed(PixelAt(cam, {0, 1.0f, 0}))) << "box top";
  EXPECT_TRUE(IsGrey(PixelAt(cam, {2.5f, 0, -1.5f}))) << "ground beside the box";
  // The top of the picture is sky: the default gradient is blue above the horizon.
  Color sky = f.Pixel(160, 235);
  // Rows count from the bottom, so row 235 of 240 is close to the top edge.
  EXPECT_GT(sky.b, sky.r + 0.1f) << sky.r << " " << sky.g << " " << sky.b;
  // Lit faces differ: the top faces the sun more than the front does.
  Color top = PixelAt(cam, {0, 1.0f, 0}), front = PixelAt(cam, {0, 0.5f, -0.5f});
  EXPECT_GT(std::fabs(top.r - front.r), 0.03f);
  EXPECT_LE(render.Stats().drawCalls, 4) << "sky, ground and box";
}

TEST_F(OffscreenRenderTest, ScreenshotPngHoldsTheFrameTopRowFirst) {
  OPEN_OR_SKIP();
  RedBoxOnGreyGround();
  Camera* cam = AddCamera({0, 3, -6}, {0, 0.5f, 0});
  // The process id keeps test runs that go on at the same time out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("kx-shot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "shot.png").string();
  // With a path, the step writes the capture to that file as well as keeping it for LastCapture.
  render.RequestCapture(path);
  Step();
  ASSERT_TRUE(std::filesystem::exists(path));
  int w = 0, h = 0, n = 0;
  // The 4 asks for four channels whatever the file holds, which is why the offset below counts 4
  // bytes per pixel.
  unsigned char* png = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_TRUE(png);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 240);
  Vec3 s = cam->WorldToScreenPoint({0, 0.5f, -0.5f});
  int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
  // The file starts with the top row while y counts from the bottom, so the row is turned over:
  // for y = 100 in a picture 240 high it is row 139.
  const unsigned char* p =
      png + (static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
  EXPECT_TRUE(IsRed(Color::FromBytes(p[0], p[1], p[2])));
  stbi_image_free(png);
  std::filesystem::remove_all(dir);
  std::string error;
  // The directory does not exist, so the write has to fail and name the path in its error.
  EXPECT_FALSE(RenderSystem::WritePng(render.LastCapture(), "/nonexistent-dir/x.png", error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
}

TEST_F(OffscreenRenderTest, GlesContextDrawsTheSameScene) {
  OPEN_OR_SKIP(true);
  // Makes sure the context really is GLES; otherwise the colour checks would repeat the desktop
  // test.
  ASSERT_TRUE(window->IsGles());
  RedBoxOnGreyGround();
  Camera* cam = AddCamera({0, 3, -6}, {0, 0.5f, 0});
  Frame();
  EXPECT_TRUE(IsRed(PixelAt(cam, {0, 0.5f, -0.5f})));
  EXPECT_TRUE(IsGrey(PixelAt(cam, {2.5f, 0, -1.5f})));
}

TEST_F(OffscreenRenderTest, BackFacesAreCulledAndFrontFacesKept) {
  OPEN_OR_SKIP();
  RenderSettings::skybox = nullptr;
  Camera* cam = AddCamera({0, 0, -5}, {0, 0, 0});
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::Black();
  // A quad faces -z, towards this camera; one turned round shows its back.
  GameObject* facing = AddPrimitive(PrimitiveType::Quad, {-1, 0, 0}, Color::Green());
  GameObject* away = AddPrimitive(PrimitiveType::Quad, {1, 0, 0}, Color::Green());
  away->transform()->SetEulerAngles({0, 180, 0});
  // There is no light in this scene, so the quads are unlit and show their full green or, when
  // culled, the black background.
  for (GameObject* g : {facing, away}) g->GetComponent<MeshRenderer>()->material->unlit = true;
  Frame();
  Color front = PixelAt(cam, {-1, 0, 0}), back = PixelAt(cam, {1, 0, 0});
  EXPECT_GT(front.g, 0.9f);
  EXPECT_LT(back.g, 0.05f);
}

TEST_F(OffscreenRenderTest, DirectionalShadowDarkensTheGroundAndFollowsTheSetting) {
  OPEN_OR_SKIP();
  RenderSettings::ambientLight = Color(0.2f, 0.2f, 0.2f, 1.0f);
  AddSun({90, 0, 0}, LightShadows::Hard);  // straight down
  AddPrimitive(PrimitiveType::Plane, {0, 0, 0}, Color(0.8f, 0.8f, 0.8f, 1.0f));
  AddPrimitive(PrimitiveType::Cube, {0, 2, 0}, Color::White(), {2, 0.2f, 2});
  Camera* cam = AddCamera({0, 6, -8}, {0, 0, 0});
  Frame();
  // The sun shines straight down and the slab is 2 by 2, so its shadow covers x and z from -1 to
  // 1: the origin is inside it and x = 3.5 is well outside.
  float under = PixelAt(cam, {0, 0, 0}).r, open = PixelAt(cam, {3.5f, 0, 0}).r;
  EXPECT_LT(under, open - 0.3f) << "shadow under the slab";
  QualitySettings::SetShadows(false);
  Frame();
  // With shadows off, the spot under the slab must be as bright as the open ground measured in the
  // earlier frame.
  EXPECT_NEAR(PixelAt(cam, {0, 0, 0}).r, open, 0.05f);
}

TEST_F(OffscreenRenderTest, StillCastersAreDrawnIntoTheShadowMapOnceAndAMovedCasterIsFollowed) {
  OPEN_OR_SKIP();
  RenderSettings::ambientLight = Color(0.2f, 0.2f, 0.2f, 1.0f);
  AddSun({90, 0, 0}, LightShadows::Hard);
  AddPrimitive(PrimitiveType::Plane, {0, 0, 0}, Color(0.8f, 0.8f, 0.8f, 1.0f));
  GameObject* slab = AddPrimitive(PrimitiveType::Cube, {0, 2, 0}, Color::White(), {1.5f, 0.2f, 1.5f});
  Camera* cam = AddCamera({0, 6, -8}, {0, 0, 0});
  // Added up over five frames, since the counter is read anew after each: the first frame should
  // give 1 and the other four 0.
  int redraws = 0;
  for (int i = 0; i < 5; ++i) {
    Frame();
    redraws += render.Stats().shadowRedraws;
  }
  EXPECT_EQ(redraws, 1) << "nothing moved, so the cached map serves every frame after the first";
  EXPECT_EQ(render.Stats().instanceUploads, 0) << "and the same instances are not sent again";
  // Measured where the slab is about to go, so the same pixel is seen first open and then in
  // shadow. The slab is 1.5 wide and reaches x = 0.75, far short of 2.5.
  float open = PixelAt(cam, {2.5f, 0, 0}).r;
  EXPECT_LT(PixelAt(cam, {0, 0, 0}).r, open - 0.3f);
  slab->transform()->SetPosition({2.5f, 2, 0});
  Frame();
  EXPECT_LT(PixelAt(cam, {2.5f, 0, 0}).r, open - 0.3f) << "the shadow moved with the slab";
  EXPECT_NEAR(PixelAt(cam, {0, 0, 0}).r, open, 0.05f) << "and left its old place";
}

TEST_F(OffscreenRenderTest, AShadowMovingEveryFrameLeavesNoTraceWhereItWasAndAStillOneStays) {
  OPEN_OR_SKIP();
  RenderSettings::ambientLight = Color(0.2f, 0.2f, 0.2f, 1.0f);
  AddSun({90, 0, 0}, LightShadows::Hard);
  AddPrimitive(PrimitiveType::Plane, {0, 0, 0}, Color(0.8f, 0.8f, 0.8f, 1.0f));
  AddPrimitive(PrimitiveType::Cube, {-3.0f, 2, 4.0f}, Color::White(), {1, 0.2f, 1});  // stays put
  GameObject* slab = AddPrimitive(PrimitiveType::Cube, {-3.0f, 2, 0}, Color::White(), {1, 0.2f, 1});
  GameObject* far = AddPrimitive(PrimitiveType::Cube, {3.0f, 2, 2.5f}, Color::White(), {1, 0.2f, 1});
  Camera* cam = AddCamera({0, 7, -7}, {0, 0, 1});
  Frame();
  // None of the three casters comes over this point: the first keeps to z = 0, the second to x = 3
  // and the still one to z = 4, with half a unit to each side.
  float open = PixelAt(cam, {0, 0, -2}).r;
  // Two casters move at once, far apart in the map, every frame for more frames than a caster
  // needs to count as still: each frame's shadows are where the casters are, and only there.
  for (int i = 0; i <= 12; ++i) {
    // The slab goes from x = -3 to 1.2 in steps of 0.35, while the other caster goes from z = 2.5
    // to -0.5 in steps of 0.25.
    float x = -3.0f + 0.35f * static_cast<float>(i);
    slab->transform()->SetPosition({x, 2, 0});
    far->transform()->SetPosition({3.0f, 2, 2.5f - 0.25f * static_cast<float>(i)});
    Frame();
    EXPECT_LT(PixelAt(cam, {x, 0, 0}).r, open - 0.3f) << "frame " << i;
    // The point 1.05 back is where the slab was three frames ago (3 * 0.35), hence the start at
    // frame 3. The shadow reaches 0.5 from its centre, so the new one no longer covers it.
    if (i >= 3) {
      EXPECT_NEAR(PixelAt(cam, {x - 1.05f, 0, 0}).r, open, 0.05f) << "frame " << i;
    }
    EXPECT_LT(PixelAt(cam, {3.0f, 0, 2.5f - 0.25f * static_cast<float>(i)}).r, open - 0.3f) << "frame " << i;
    // The same for the other caster: 3.5 instead of 2.5 is one unit back, its place four frames
    // ago (4 * 0.25).
    if (i >= 4) {
      EXPECT_NEAR(PixelAt(cam, {3.0f, 0, 3.5f - 0.25f * static_cast<float>(i)}).r, open, 0.05f) << "frame " << i;
    }
    EXPECT_LT(PixelAt(cam, {-3.0f, 0, 4.0f}).r, open - 0.3f) << "the still caster's shadow, frame " << i;
  }
}

TEST_F(OffscreenRenderTest, AtHalfRenderScaleTheViewIsStretchedAndTheOverlayStaysSharp) {
  OPEN_OR_SKIP();
  RedBoxOnGreyGround();
  Camera* cam = AddCamera({0, 3, -6}, {0, 0.5f, 0});
  UIDrawList ui;
  const Vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  const Vec2 corners[4] = {{10, 10}, {10, 11}, {11, 11}, {11, 10}};  // one pixel
  // The quad covers pixel (10, 10) alone, the smallest thing that would show whether the overlay
  // was stretched with the view.
  ui.AddQuad(corners, uv, Color::Green(), nullptr, false);
  render.SetOverlay(&ui);
  RenderScaleSettings settings;
  settings.scale = 0.5f;
  render.Scale().Configure(settings);
  const FrameCapture& f = Frame();
  // The capture keeps the window's size; the halving shows in the view's 160 by 120 alone, so
  // PixelAt still works in full-size pixels.
  ASSERT_EQ(f.width, 320);
  EXPECT_EQ(render.Stats().viewWidth, 160);
  EXPECT_EQ(render.Stats().viewHeight, 120);
  EXPECT_TRUE(IsRed(PixelAt(cam, {0, 0.5f, -0.5f}))) << "box front face, drawn at half size";
  EXPECT_TRUE(IsGrey(PixelAt(cam, {2.5f, 0, -1.5f})));
  EXPECT_GT(f.Pixel(10, 10).g, 0.95f) << "the one-pixel quad is drawn at full resolution";
  // A quad drawn at half size and stretched would spread into this neighbour.
  EXPECT_LT(f.Pixel(11, 10).g, 0.9f);
  // The renderer outlives the local list it was given a pointer to, so the pointer is taken back
  // before the list goes.
  render.SetOverlay(nullptr);
}

TEST_F(OffscreenRenderTest, APointLightLightsWhatItReachesAndNothingBeyond) {
  OPEN_OR_SKIP();
  RenderSettings::ambientLight = Color(0.1f, 0.1f, 0.1f, 1.0f);
  AddPrimitive(PrimitiveType::Plane, {0, 0, 0}, Color(0.8f, 0.8f, 0.8f, 1.0f), {3, 1, 3});
  GameObject* lamp = Create("Lamp");
  lamp->transform()->SetPosition({-3, 1.5f, 0});
  auto* l = lamp->AddComponent<Light>();
  l->type = LightType::Point;
  l->range = 4.0f;
  l->color = Color(1.0f, 0.6f, 0.2f);
  l->intensity = 2.0f;
  Camera* cam = AddCamera({0, 8, -10}, {0, 0, 0});
  Frame();
  // The lamp hangs 1.5 up with a range of 4, so on the ground it reaches sqrt(16 - 2.25), about
  // 3.7, to each side of x = -3. The point at -0.5 is 2.5 away and still lit, and the one at 4 is
  // 7 away.
  Color under = PixelAt(cam, {-3, 0, 0}), edge = PixelAt(cam, {-0.5f, 0, 0}), far = PixelAt(cam, {4, 0, 0});
  EXPECT_GT(under.r, far.r + 0.3f) << "lit under the lamp";
  EXPECT_GT(under.r, under.b + 0.2f) << "in the lamp's colour";
  EXPECT_GT(under.r, edge.r) << "fading towards its reach";
  // The ambient 0.1 times the ground's 0.8 is 0.08.
  EXPECT_NEAR(far.r, 0.08f, 0.04f) << "ambient only beyond it";
}

// A large surface takes its lamps screen tile by screen tile; cut into pieces too small for that,
// the same ground must look the same, pools of light crossing tile edges included.
TEST_F(OffscreenRenderTest, ALargeGroundIsLitByItsLampsAsTheSameGroundInSmallPiecesIs) {
  OPEN_OR_SKIP();
  RenderSettings::ambientLight = Color(0.1f, 0.1f, 0.1f, 1.0f);
  const Vec3 lamps[] = {{-9, 1.5f, -6}, {0, 1.5f, 4}, {10, 1.5f, 10}};
  for (Vec3 at : lamps) {
    GameObject* lamp = Create("Lamp");
    lamp->transform()->SetPosition(at);
    auto* l = lamp->AddComponent<Light>();
    l->type = LightType::Point;
    l->range = 7.0f;
    l->color = Color(1.0f, 0.7f, 0.3f);
    l->intensity = 2.0f;
  }
  Camera* cam = AddCamera({0, 10, -20}, {0, 0, 2});
  const Color grey(0.6f, 0.6f, 0.6f, 1.0f);
  // The plane mesh is 10 wide, so a scale of 3.2 makes it 32 m, from -16 to 16.
  GameObject* whole = AddPrimitive(PrimitiveType::Plane, {0, 0, 0}, grey, {3.2f, 1, 3.2f});
  // Points a metre apart, none near a piece's edge (the pieces are 8 m squares from -16 m).
  std::vector<Vec3> points;
  for (float x = -15.5f; x < 16.0f; x += 1.0f)
    for (float z = -15.5f; z < 16.0f; z += 1.0f) {
      // These are the distances from the lower edge of the point's piece. With this start and step
      // they run from 0.5 to 7.5, so the margin of 0.4 drops none of the points; it counts once
      // the spacing is changed.
      float ex = std::fmod(x + 16.0f, 8.0f), ez = std::fmod(z + 16.0f, 8.0f);
      if (ex > 0.4f && ex < 7.6f && ez > 0.4f && ez < 7.6f) points.push_back({x, 0, z});
    }
  Frame();
  std::vector<Color> large;
  // The colours are copied here because the next frame replaces the capture that they are compared
  // with.
  for (Vec3 p : points) large.push_back(PixelAt(cam, p));
  for (Vec3 at : lamps)
    EXPECT_GT(PixelAt(cam, {at.x, 0, at.z}).r, 0.3f) << "a pool under the lamp at x " << at.x;
  // Ambient alone is 0.1 * 0.6 = 0.06, and the nearest lamp is more than 14 m away, twice its
  // range.
  EXPECT_LT(PixelAt(cam, {-12, 0, 12}).r, 0.12f) << "ambient only far from the lamps";

  // The large ground has to be gone before the pieces are drawn, as both lie at y = 0.
  world->DestroyImmediate(whole);
  // Sixteen planes of 8 m, centred at -12, -4, 4 and 12 on each axis, cover the same 32 m square.
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k)
      AddPrimitive(PrimitiveType::Plane,
                   {-12.0f + 8.0f * static_cast<float>(i), 0, -12.0f + 8.0f * static_cast<float>(k)}, grey,
                   {0.8f, 1, 0.8f});
  Frame();
  int differing = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    Color c = PixelAt(cam, points[i]);
    if (std::abs(c.r - large[i].r) > 0.02f || std::abs(c.g - large[i].g) > 0.02f ||
        std::abs(c.b - large[i].b) > 0.02f) {
      ++differing;
      ADD_FAILURE() << "at (" << points[i].x << ", " << points[i].z << "): large " << large[i].r << " "
                    << large[i].g << ", pieces " << c.r << " " << c.g;
      // Stops after six differences, to keep the output short when the whole ground is wrong; the
      // count below fails in any case.
      if (differing > 5) break;
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(OffscreenRenderTest, TheFirstFrameWaitsOnlyForProgramsOfAnyLightCountAndTheExactOnesFollowOneAFrame) {
  OPEN_OR_SKIP();
  RedBoxOnGreyGround();
  // Lamps that reach the box and the ground: programs for exact counts of lights to build.
  const Vec3 lamps[] = {{-1.5f, 1.5f, -1.5f}, {2.5f, 1.0f, 0}};
  const float ranges[] = {3.0f, 2.8f};
  for (int i = 0; i < 2; ++i) {
    GameObject* lamp = Create("Lamp");
    lamp->transform()->SetPosition(lamps[i]);
    auto* l = lamp->AddComponent<Light>();
    l->type = LightType::Point;
    l->range = ranges[i];
    // The lamps are blue, so their light can be told from the sun's on the grey ground.
    l->color = Color(0.2f, 0.2f, 1.0f);
  }
  Camera* cam = AddCamera({0, 3, -6}, {0, 0.5f, 0});
  Frame();
  // The count after the first frame is the base that the later ones are measured from.
  int first = render.ProgramsCompiled();
  Color box = PixelAt(cam, {0, 0.5f, -0.5f}), ground = PixelAt(cam, {-1.5f, 0, -1.5f});
  EXPECT_GT(ground.b, ground.r + 0.1f) << "the lamp shows in the first frame";
  std::vector<int> counts;
  for (int i = 0; i < 4; ++i) {
    Frame();
    counts.push_back(render.ProgramsCompiled());
  }
  // counts[0] belongs to the second frame drawn, counts[3] to the fifth.
  EXPECT_EQ(counts[0], first + 1) << "the first exact program comes in the second frame";
  for (size_t i = 1; i < counts.size(); ++i) EXPECT_LE(counts[i] - counts[i - 1], 1) << "one a frame at most";
  EXPECT_EQ(counts[3], counts[2]) << "and then no more";
  // By now the exact programs have taken over, and the change must not be seen: the same two
  // points are compared with their colours in the first frame.
  for (auto [now, before] :
       {std::pair{PixelAt(cam, {0, 0.5f, -0.5f}), box}, std::pair{PixelAt(cam, {-1.5f, 0, -1.5f}), ground}}) {
    EXPECT_NEAR(now.r, before.r, 0.01f);
    EXPECT_NEAR(now.g, before.g, 0.01f);
    EXPECT_NEAR(now.b, before.b, 0.01f);
  }
}

// Matt and shiny, textured and untextured, lit and unlit: until the exact programs are built, one
// program draws them all, and the exact ones draw the same picture.
TEST_F(OffscreenRenderTest, TheFirstFrameDrawsEveryMaterialWithOneProgramAndTheExactOnesLookTheSame) {
  OPEN_OR_SKIP();
  RenderSettings::skybox = nullptr;
  RenderSettings::ambientLight = Color(0.3f, 0.3f, 0.3f, 1.0f);
  AddSun({50, 30, 0});
  Camera* cam = AddCamera({0, 3, -6}, {0, 0.5f, 0});
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::Black();
  auto stripes = std::make_shared<Texture>(8, 8, "stripes");
  // Rows 0 to 3, the lower half, are blue and the upper four are white.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) stripes->SetPixel(x, y, y < 4 ? Color(0.2f, 0.4f, 1.0f) : Color::White());
  struct Case {
    Vec3 at;
    Color color;
    bool textured;
    float specular;
    bool unlit;
  };
  const Case cases[] = {
      {{-2.4f, 0.5f, 0}, Color(0.8f, 0.2f, 0.2f), false, 0.0f, false},  // matt
      {{-0.8f, 0.5f, 0}, Color(0.2f, 0.8f, 0.2f), false, 0.8f, false},  // shiny
      {{0.8f, 0.5f, 0}, Color(1.0f, 0.9f, 0.6f), true, 0.0f, false},    // textured
      {{2.4f, 0.5f, 0}, Color(1.0f, 0.8f, 0.4f), false, 0.0f, true},    // unlit
  };
  AddPrimitive(PrimitiveType::Plane, {0, 0, 0}, Color(0.5f, 0.5f, 0.5f, 1.0f));
  for (const Case& c : cases) {
    Material& m = *AddPrimitive(PrimitiveType::Cube, c.at, c.color)->GetComponent<MeshRenderer>()->material;
    if (c.textured) m.mainTexture = stripes;
    m.specular = c.specular;
    m.shininess = 8.0f;
    m.unlit = c.unlit;
  }
  // The front faces, in their lower and upper halves: the textured one's two stripes.
  std::vector<Vec3> probes;
  // Two probes per box, so case i owns entries 2i and 2i + 1: 2 is the shiny box, 4 and 5 the
  // textured one and 6 the unlit one. The boxes span y from 0 to 1, so heights 0.25 and 0.75 fall
  // to either side of the stripes' border at 0.5.
  for (const Case& c : cases) {
    probes.push_back(c.at + Vec3{0, -0.25f, -0.5f});
    probes.push_back(c.at + Vec3{0.2f, 0.25f, -0.5f});
  }
  probes.push_back({0, 0, -2});  // the ground
  int before = render.ProgramsCompiled();
  Frame();
  EXPECT_EQ(render.ProgramsCompiled() - before, 1) << "one program for all";
  std::vector<Color> first;
  for (Vec3 p : probes) first.push_back(PixelAt(cam, p));
  EXPECT_GT(first[2].g, first[2].r + 0.3f) << "the shiny box is green";
  EXPECT_GT(first[4].b, first[4].r + 0.2f) << "the textured box shows its blue stripe";
  // White times the material's (1.0, 0.9, 0.6) leaves more red than blue.
  EXPECT_GT(first[5].r, first[5].b + 0.1f) << "and its white one, warmed by the material";
  EXPECT_NEAR(first[6].r, 1.0f, 0.02f) << "the unlit box keeps its own colour";
  EXPECT_NEAR(first[6].g, 0.8f, 0.02f);
  EXPECT_NEAR(first[6].b, 0.4f, 0.02f);
  // Programs come at most one a frame, so eight frames leave room for the four that are expected.
  for (int i = 0; i < 8; ++i) Frame();
  // One program for the first frame and four exact ones make 5. The ground needs none of its own,
  // being lit, untextured and without specular like the matt box.
  EXPECT_EQ(render.ProgramsCompiled() - before, 5) << "then the four materials' own programs";
  for (size_t i = 0; i < probes.size(); ++i) {
    Color now = PixelAt(cam, probes[i]);
    EXPECT_NEAR(now.r, first[i].r, 0.01f) << "probe " << i;
    EXPECT_NEAR(now.g, first[i].g, 0.01f) << "probe " << i;
    EXPECT_NEAR(now.b, first[i].b, 0.01f) << "probe " << i;
  }
}

// The smaller levels of a texture are made by the renderer: seen from far, a fine checker of black
// and white is an even grey, not a pattern of one or the other.
TEST_F(OffscreenRenderTest, AFarCheckerIsAnEvenGreyFromItsSmallerLevels) {
  OPEN_OR_SKIP();
  RenderSettings::skybox = nullptr;
  auto tex = std::make_shared<Texture>(64, 64, "fine checker");
  // Neighbouring texels alternate, so any block of two by two averages to 0.5, the value expected
  // below.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) tex->SetPixel(x, y, (x + y) % 2 ? Color::White() : Color::Black());
  GameObject* plane = AddPrimitive(PrimitiveType::Plane, {0, 0, 0}, Color::White());
  Material& m = *plane->GetComponent<MeshRenderer>()->material;
  m.mainTexture = tex;
  m.textureScale = {8, 8};
  m.unlit = true;
  // Looking exactly straight down would run along the up direction and leave the camera's roll
  // undefined; the small z gives it one.
  Camera* cam = AddCamera({0, 40, 0}, {0, 0, 0.001f});
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::Red();
  const FrameCapture& f = Frame();
  // From 40 units up the plane's 10 units take about 52 of the picture's pixels, so this block of
  // 21 by 21 at the centre stays on it, clear of the red background.
  for (int y = 110; y <= 130; y += 5)
    for (int x = 150; x <= 170; x += 5) {
      Color c = f.Pixel(x, y);
      EXPECT_NEAR(c.r, 0.5f, 0.08f) << x << "," << y;
      EXPECT_NEAR(c.g, 0.5f, 0.08f) << x << "," << y;
    }
}

TEST_F(OffscreenRenderTest, ASecondStartTakesItsProgramsFromTheCacheAndARefusedBinaryIsRebuilt) {
  OPEN_OR_SKIP();
  RedBoxOnGreyGround();
  Camera* cam = AddCamera({0, 3, -6}, {0, 0.5f, 0});
  auto dir = std::filesystem::temp_directory_path() / ("kx-programs-" + std::to_string(::getpid()));
  // A directory left by an earlier process with the same id would give the first start programs to
  // load, and it is expected to find none.
  std::filesystem::remove_all(dir);
  // Stands in for a new start of the program: the renderer is detached and attached again to the
  // same window, with the cache directory set in between, before the attach. The counters begin
  // again from zero, as the checks after each restart rely on.
  auto restart = [&] {
    render.DetachWindow();
    render.SetProgramCacheDir(dir.string());
    return render.AttachWindow(*window);
  };
  ASSERT_EQ(restart(), "");
  if (!render.CachesPrograms()) GTEST_SKIP() << "this driver hands out no program binaries";
  Frame();
  Color first = PixelAt(cam, {0, 0.5f, -0.5f});
  EXPECT_GT(render.ProgramsCompiled(), 1);
  // The directory was empty, so this start had to compile its programs, and it leaves them there
  // for the next one.
  EXPECT_EQ(render.ProgramsFromCache(), 0);

  ASSERT_EQ(restart(), "");
  Frame();
  // The same scene needs the same programs, so with the cache filled not one is compiled.
  EXPECT_EQ(render.ProgramsCompiled(), 0);
  EXPECT_GT(render.ProgramsFromCache(), 1);
  Color second = PixelAt(cam, {0, 0.5f, -0.5f});
  EXPECT_NEAR(second.r, first.r, 0.01f);
  EXPECT_NEAR(second.g, first.g, 0.01f);

  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // The names stay and the contents are replaced, so the renderer finds a file for each program
    // but the driver cannot take it.
    std::ofstream out(entry.path(), std::ios::binary | std::ios::trunc);
    out << "not a program binary from any driver";
  }
  ASSERT_EQ(restart(), "");
  Frame();
  EXPECT_GT(render.ProgramsCompiled(), 1) << "refused binaries are built again";
  EXPECT_TRUE(IsRed(PixelAt(cam, {0, 0.5f, -0.5f})));

  // Pipes under the binaries' names are passed over, not waited on, and replaced by binaries.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::filesystem::remove(entry.path());
    // Opening a pipe to read normally blocks until someone opens it to write, and nobody does
    // here, so a plain open would hang the test.
    ASSERT_EQ(::mkfifo(entry.path().c_str(), 0600), 0);
  }
  ASSERT_EQ(restart(), "");
  Frame();
  EXPECT_GT(render.ProgramsCompiled(), 1);
  EXPECT_TRUE(IsRed(PixelAt(cam, {0, 0.5f, -0.5f})));
  // After the frame, the entries under those names must be ordinary files again.
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_TRUE(entry.is_regular_file()) << entry.path();
  // Detached first and given an empty directory, so the renderer has let go of the cache before
  // its files are deleted.
  render.DetachWindow();
  render.SetProgramCacheDir({});
  std::filesystem::remove_all(dir);
}

TEST_F(OffscreenRenderTest, ThousandsOfSameMeshPrimitivesShareADraw) {
  OPEN_OR_SKIP();
  AddSun({50, 30, 0});
  // Spheres and cubes alternate, 50 to a row over 40 rows, and the three remainders give 105
  // different colours. A draw for each colour would break the limit of 3 at once.
  for (int i = 0; i < 2000; ++i) {
    Color c((i % 7) / 7.0f, (i % 5) / 5.0f, (i % 3) / 3.0f, 1.0f);
    AddPrimitive(i % 2 ? PrimitiveType::Cube : PrimitiveType::Sphere,
                 {static_cast<float>(i % 50) - 25.0f, 0.5f, static_cast<float>(i / 50) * 1.5f}, c,
                 Vec3::One() * 0.8f);
  }
  AddCamera({0, 10, -15}, {0, 0, 20});
  Frame();
  EXPECT_GT(render.Stats().instances, 500);
  EXPECT_LE(render.Stats().drawCalls, 3) << "one sky draw and one per mesh, whatever the colours";
}

TEST_F(OffscreenRenderTest, OverlayIsBlendedOverTheSceneAndTexturesReupload) {
  OPEN_OR_SKIP();
  Camera* cam = AddCamera({0, 0, -5}, {0, 0, 0});
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::Black();
  auto tex = std::make_shared<Texture>(4, 4, "Swatch");
  tex->Fill(Color::Blue());
  auto atlas = std::make_shared<Texture>(4, 4, "Glyphs");
  atlas->Fill(Color(0, 0, 0, 0.5f));  // only alpha counts: half coverage
  UIDrawList list;
  const Vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  // Adds a 50-pixel square standing on the bottom edge. The calls place them at x = 0, 60, 120 and
  // 180, with gaps of 10 between, so their centres are at 25, 85, 145 and 205. The list takes
  // plain texture pointers, so tex and atlas have to live until the last frame is drawn.
  auto quad = [&](float x, Color c, const Texture* t, bool alpha) {
    const Vec2 corners[4] = {{x, 0}, {x, 50}, {x + 50, 50}, {x + 50, 0}};
    list.AddQuad(corners, uv, c, t, alpha);
  };
  quad(0, Color::Green(), nullptr, false);
  quad(60, Color(1, 1, 1, 0.5f), nullptr, false);
  quad(120, Color::White(), tex.get(), false);
  // With the last argument true the texture gives coverage alone: its colour is black, yet the
  // result is half of the vertex's red.
  quad(180, Color::Red(), atlas.get(), true);
  render.SetOverlay(&list);
  const FrameCapture& f = Frame();
  EXPECT_GT(f.Pixel(25, 25).g, 0.95f);
  EXPECT_NEAR(f.Pixel(85, 25).r, 0.5f, 0.03f) << "half-transparent white over black";
  EXPECT_GT(f.Pixel(145, 25).b, 0.95f);
  EXPECT_NEAR(f.Pixel(205, 25).r, 0.5f, 0.03f) << "coverage from the atlas alpha, colour from the vertex";
  EXPECT_LT(f.Pixel(205, 25).g, 0.03f);
  EXPECT_LT(f.Pixel(25, 100).g, 0.05f) << "origin is bottom-left: nothing drawn above the quads";
  // The list is not built again: it still points at this texture, so the new colour shows only if
  // the changed pixels are sent to the GPU once more.
  tex->Fill(Color::Red());
  Frame();
  EXPECT_GT(render.LastCapture().Pixel(145, 25).r, 0.95f);
  EXPECT_LT(render.LastCapture().Pixel(145, 25).b, 0.05f);
}

TEST_F(OffscreenRenderTest, FogAndSkyFollowTheRenderSettings) {
  OPEN_OR_SKIP();
  RenderSettings::skybox = Material::Sky(Color(0.1f, 0.9f, 0.1f, 1.0f));
  RenderSettings::fog = true;
  RenderSettings::fogMode = FogMode::Linear;
  RenderSettings::fogStartDistance = 0.0f;
  RenderSettings::fogEndDistance = 10.0f;
  RenderSettings::fogColor = Color(0.0f, 0.0f, 1.0f, 1.0f);
  Camera* cam = AddCamera({0, 0, -5}, {0, 0, 0});
  auto* far = AddPrimitive(PrimitiveType::Quad, {0, 0, 20}, Color::Red(), Vec3::One() * 4.0f);
  far->GetComponent<MeshRenderer>()->material->unlit = true;
  const FrameCapture& f = Frame();
  // The quad at z = 20 is 25 units from the camera, past the fog end of 10, so nothing of its red
  // should remain.
  Color c = PixelAt(cam, {0, 0, 20});
  EXPECT_GT(c.b, 0.9f) << "beyond the fog end the surface takes the fog colour";
  EXPECT_LT(c.r, 0.1f);
  // A corner of the picture, far from the quad. It stays green, so the blue fog must not be laid
  // over the sky.
  Color corner = f.Pixel(2, 237);
  EXPECT_GT(corner.g, 0.85f) << "a one-colour sky";
}

TEST_F(OffscreenRenderTest, ParticlesAndLinesAreDrawn) {
  OPEN_OR_SKIP();
  RenderSettings::skybox = nullptr;
  Camera* cam = AddCamera({0, 0, -5}, {0, 0, 0});
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::Black();
  auto* line = Create("Laser")->AddComponent<LineRenderer>();
  line->SetPositions(std::vector<Vec3>{{-2, 1, 0}, {2, 1, 0}});
  line->SetWidth(0.3f);
  line->SetColors(Color::Red(), Color::Red());
  auto* ps = Create("Sparks")->AddComponent<ParticleSystem>();
  ps->transform()->SetPosition({0, -1, 0});
  // No speed and no shape keep the particle at the emitter, and a rate of zero with one burst of 1
  // at time 0 makes exactly one, there from the first step.
  ps->main.startSpeed = 0.0f;
  ps->main.startSize = 1.0f;
  ps->main.startColor = Color::Green();
  ps->shape.enabled = false;
  ps->emission.rateOverTime = 0.0f;
  ps->emission.bursts = {{0.0f, 1}};
  Frame();
  EXPECT_GT(PixelAt(cam, {0, 1, 0}).r, 0.9f);
  EXPECT_GT(PixelAt(cam, {0, -1, 0}).g, 0.8f) << "centre of the soft dot is opaque";
  // Halfway between the line at y = 1 and the dot at y = -1, the background must show.
  EXPECT_LT(PixelAt(cam, {0, 0, 0}).g, 0.05f);
  EXPECT_EQ(render.Stats().particles, 1);
  EXPECT_EQ(render.Stats().lines, 1);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// The options screen changes the texture size while a level is shown: textures already on the GPU
// must come back at the new size, not keep the old one until they change.
TEST_F(OffscreenRenderTest, ChangingTheTextureSizeUploadsTexturesAgain) {
  OPEN_OR_SKIP();
  auto tex = std::make_shared<Texture>(4, 4, "fine checker");
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) tex->SetPixel(x, y, (x + y) % 2 ? Color::White() : Color::Black());
  // Without blending between texels the cells keep hard edges, and full black and full white both
  // turn up in the samples.
  tex->filterPoint = true;
  GameObject* plane = AddPrimitive(PrimitiveType::Plane, {0, 0, 0}, Color::White());
  Material& m = *plane->GetComponent<MeshRenderer>()->material;
  m.mainTexture = tex;
  m.unlit = true;
  // From 6 units up the plane is wider than the picture, so the background cannot add to the
  // contrast.
  AddCamera({0, 6, 0}, {0, 0, 0.001f});
  // Draws a frame and gives the brightest red value minus the darkest over a grid in the middle:
  // near 1 when black and white cells both show, near 0 for one even colour.
  auto contrast = [&] {
    const FrameCapture& f = Frame();
    float lo = 1.0f, hi = 0.0f;
    for (int y = 60; y < 180; y += 7)
      for (int x = 100; x < 220; x += 7) {
        float v = f.Pixel(x, y).r;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    return hi - lo;
  };
  EXPECT_GT(contrast(), 0.8f) << "full size: black and white cells";
  // A reduction of 2 halves the size twice, from 4 to 2 to 1, and the one texel left is the
  // average of eight black and eight white ones.
  QualitySettings::SetGlobalTextureReduction(2);
  EXPECT_LT(contrast(), 0.1f) << "a quarter of 4x4 is one grey texel";
  // Going back must bring the full texture up again, although its pixels have not changed since
  // the start.
  QualitySettings::SetGlobalTextureReduction(0);
  EXPECT_GT(contrast(), 0.8f);
}

}  // namespace
}  // namespace kx
