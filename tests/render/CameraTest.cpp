/*
 * Checks the camera's conversions between world, viewport and pixel space, and how the main camera
 * is picked. The fixture sets the headless screen to 1280 by 720 before each test, so pixel
 * figures such as (640, 360) for the centre follow from that size. MakeCamera puts a camera on a
 * new object in the test world, and the tests compare its rays and points with hand-worked values
 * or with the inverse conversion.
 */
#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "tests/support/TestWorld.h"

namespace kx {
namespace {

class CameraTest : public test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    Screen::SetHeadlessSize(1280, 720);
  }
  Camera* MakeCamera(const std::string& name, Vec3 pos, Vec3 euler, const std::string& tag = "Untagged") {
    GameObject* go = Create(name);
    go->SetTag(tag);
    go->transform()->SetPosition(pos);
    go->transform()->SetEulerAngles(euler);
    return go->AddComponent<Camera>();
  }
};

void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(CameraTest, DefaultsMatchTheUsualCamera) {
  Camera* cam = MakeCamera("Cam", {}, {});
  EXPECT_FLOAT_EQ(cam->fieldOfView, 60.0f);
  EXPECT_FLOAT_EQ(cam->nearClipPlane, 0.3f);
  EXPECT_FLOAT_EQ(cam->farClipPlane, 1000.0f);
  EXPECT_EQ(cam->pixelWidth(), 1280);
  EXPECT_EQ(cam->pixelHeight(), 720);
}

TEST_F(CameraTest, CentreRayIsForwardFromANearPlanePoint) {
  // Both rays name the same spot: half of 1280 by 720 is pixel (640, 360). The origin is expected
  // 0.3 along forward, the default near plane distance, and not at the camera itself.
  Camera* cam = MakeCamera("Cam", {1, 2, 3}, {20, 45, 0});
  Vec3 forward = cam->transform()->Forward();
  for (Ray r : {cam->ViewportPointToRay({0.5f, 0.5f, 0}), cam->ScreenPointToRay({640, 360, 0})}) {
    ExpectNear(r.direction, forward);
    ExpectNear(r.origin, Vec3{1, 2, 3} + forward * 0.3f);
  }
}

TEST_F(CameraTest, CornerRaysSpanTheFieldOfView) {
  Camera* cam = MakeCamera("Cam", {}, {});
  float halfV = 30.0f;
  // The field of view is vertical, so the horizontal half angle goes through the aspect ratio: tan
  // 30° = 0.577, times 1280/720 gives 1.026, which is about 45.75°.
  float halfH = std::atan(std::tan(halfV * Mathf::Deg2Rad) * 1280.0f / 720.0f) * Mathf::Rad2Deg;
  struct Case {
    Vec3 pixel;
    float pitch, yaw;  // signed angles of the ray from forward, up and right positive
  } cases[] = {
      {{640, 720, 0}, halfV, 0},
      {{640, 0, 0}, -halfV, 0},
      {{1280, 360, 0}, 0, halfH},
      {{0, 360, 0}, 0, -halfH},
  };
  for (const Case& c : cases) {
    Ray r = cam->ScreenPointToRay(c.pixel);
    // The direction has unit length, so its y is the sine of the pitch.
    EXPECT_NEAR(std::asin(r.direction.y) * Mathf::Rad2Deg, c.pitch, 0.05f) << c.pixel.x << "," << c.pixel.y;
    EXPECT_NEAR(std::atan2(r.direction.x, r.direction.z) * Mathf::Rad2Deg, c.yaw, 0.05f)
        << c.pixel.x << "," << c.pixel.y;
  }
}

TEST_F(CameraTest, PixelOriginIsBottomLeft) {
  Camera* cam = MakeCamera("Cam", {}, {});
  Ray low = cam->ScreenPointToRay({100, 10, 0});
  EXPECT_LT(low.direction.y, 0.0f);
  EXPECT_LT(low.direction.x, 0.0f);
  // One unit up at depth 5 lands near y = 360 + 360 * (1/5) / tan 30°, about 485, above the middle
  // row.
  Vec3 abovePixel = cam->WorldToScreenPoint({0, 1, 5});
  EXPECT_GT(abovePixel.y, 360.0f);
}

TEST_F(CameraTest, WorldToScreenRoundTripsThroughScreenToWorld) {
  Camera* cam = MakeCamera("Cam", {3, 4, -10}, {10, -30, 0});
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{2, 5, 3}, Vec3{-4, 1, 8}, Vec3{1, 2, -2}}) {
    // The z of s carries the depth, without which the way back would know a ray but not the point
    // on it.
    Vec3 s = cam->WorldToScreenPoint(p);
    ASSERT_GT(s.z, 0.0f) << "point should be in front of the camera";
    ExpectNear(cam->ScreenToWorldPoint(s), p, 2e-3f);
    // The ray through that pixel passes through the point.
    Ray r = cam->ScreenPointToRay(s);
    // The ray starts on the near plane, but on the line from the camera through the point, so the
    // direction from there to p is still the ray's.
    Vec3 toP = p - r.origin;
    ExpectNear(toP.Normalized(), r.direction, 1e-3f);
  }
}

TEST_F(CameraTest, ViewportToWorldPointAtCentreIsAlongForward) {
  Camera* cam = MakeCamera("Cam", {0, 1, 0}, {0, 90, 0});
  // A yaw of 90° turns forward from +z to +x, so 10 units ahead of (0, 1, 0) is (10, 1, 0).
  ExpectNear(cam->ViewportToWorldPoint({0.5f, 0.5f, 10.0f}), {10, 1, 0});
  Vec3 v = cam->WorldToViewportPoint({10, 1, 0});
  ExpectNear(v, {0.5f, 0.5f, 10.0f});
}

TEST_F(CameraTest, PointsBehindTheCameraHaveNegativeDepth) {
  Camera* cam = MakeCamera("Cam", {}, {});
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0.0f);
  // Depth is measured from the camera, not from the near plane: 7 stays 7, not 6.7.
  EXPECT_FLOAT_EQ(cam->WorldToScreenPoint({0, 0, 7}).z, 7.0f);
}

TEST_F(CameraTest, ScreenSizeFollowsTheHeadlessSize) {
  Camera* cam = MakeCamera("Cam", {}, {});
  // The size changes after the camera was made, so the camera has to follow the current size;
  // (400, 300) is the new centre.
  Screen::SetHeadlessSize(800, 600);
  EXPECT_EQ(cam->pixelWidth(), 800);
  Ray r = cam->ScreenPointToRay({400, 300, 0});
  ExpectNear(r.direction, Vec3::Forward());
  // A zero width is refused with a log entry, and the 800 set before stays.
  Screen::SetHeadlessSize(0, 600);
  EXPECT_TRUE(Logged("refused"));
  EXPECT_EQ(Screen::width(), 800);
  Screen::SetHeadlessSize(1280, 720);
}

TEST_F(CameraTest, MainPrefersTheTaggedEnabledCamera) {
  Camera* first = MakeCamera("First", {}, {});
  Camera* tagged = MakeCamera("Tagged", {}, {}, "MainCamera");
  EXPECT_EQ(Camera::Main(), tagged);
  tagged->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), first);
  tagged->SetEnabled(true);
  tagged->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::Main(), first);
  first->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), nullptr);
  // The component was enabled again earlier, so activating its object is enough to bring it back,
  // while the first camera is still disabled.
  tagged->gameObject()->SetActive(true);
  EXPECT_EQ(Camera::Main(), tagged);
}

TEST_F(CameraTest, MainIsNoneAfterDestroy) {
  Camera* cam = MakeCamera("Only", {}, {}, "MainCamera");
  EXPECT_EQ(Camera::Main(), cam);
  world->Destroy(cam->gameObject());
  Step();
  EXPECT_EQ(Camera::Main(), nullptr);
}

}  // namespace
}  // namespace kx
