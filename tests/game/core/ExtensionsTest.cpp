/*
 * Checks small shared helpers: folding angles, replacing alpha, reducing a rotation to its yaw,
 * plus the static input state and the layer names. The plain cases need no scene, while those on
 * ExtensionsWorldTest run inside a test world. Input values live in static members, so the input
 * test resets them before it reads them and again after changing them.
 */
#include <gtest/gtest.h>

#include "engine/ui/Graphics.h"
#include "game/core/CustomExtensions.h"
#include "game/core/InputController.h"
#include "game/core/Layers.h"
#include "tests/support/TestWorld.h"

namespace Korvex::test {
namespace {

using kx::Vec3;

TEST(CustomExtensions, WrapAngleFoldsOnlyAbove180) {
  struct Case {
    float in, out;
  };
  // The expected values fit a sign-keeping remainder by 360, less another 360 when that is above
  // 180: 350 gives -10, 540 leaves 180 and stays there, -540 leaves -180, and -270 is not folded
  // up to 90.
  for (Case c :
       {Case{350, -10}, Case{540, 180}, Case{-270, -270}, Case{180, 180}, Case{181, -179}, Case{0, 0},
        Case{360, 0}, Case{720.5f, 0.5f}, Case{-350, -350}, Case{-540, -180}, Case{-10, -10}}) {
    EXPECT_FLOAT_EQ(CustomExtensions::WrapAngle(c.in), c.out) << c.in;
  }
}

TEST(CustomExtensions, SetAlphaReplacesOnlyAlpha) {
  EXPECT_EQ(CustomExtensions::SetAlpha(kx::Color(0.1f, 0.2f, 0.3f, 1.0f), 0.25f),
            kx::Color(0.1f, 0.2f, 0.3f, 0.25f));
}

class ExtensionsWorldTest : public kx::test::TestWorld {};

TEST_F(ExtensionsWorldTest, SetFadeReplacesTheTextAlpha) {
  auto* text = Create("Label", true)->AddComponent<kx::Text>();
  text->color = kx::Color(0.5f, 0.6f, 0.7f, 1.0f);
  CustomExtensions::SetFade(text, 0.0f);
  EXPECT_EQ(text->color, kx::Color(0.5f, 0.6f, 0.7f, 0.0f));
  CustomExtensions::SetFade(nullptr, 1.0f);  // nothing to fade, no crash
}

TEST_F(ExtensionsWorldTest, AnulateRotationKeepsOnlyTheWorldYaw) {
  kx::GameObject* parent = Create("Parent");
  // The parent's 30 degrees make the child's world yaw differ from its local 15, so handling local
  // angles alone would not pass.
  parent->transform()->SetEulerAngles(Vec3(0, 30, 0));
  kx::GameObject* child = Create("Child");
  child->transform()->SetParent(parent->transform(), false);
  child->transform()->SetLocalEulerAngles(Vec3(20, 15, 40));
  float yaw = child->transform()->EulerAngles().y;
  CustomExtensions::AnulateRotationExceptY(child->transform());
  Vec3 e = child->transform()->EulerAngles();
  EXPECT_NEAR(e.x, 0.0f, 1e-3f);
  EXPECT_NEAR(e.z, 0.0f, 1e-3f);
  EXPECT_NEAR(e.y, yaw, 1e-3f);
  // With a yaw near zero, a helper that cleared the whole rotation would also pass the checks
  // above.
  EXPECT_GT(yaw, 1.0f);
}

TEST(InputController, StartsStillAndResetsToStill) {
  InputController::Reset();
  EXPECT_EQ(InputController::VerticalMovement, 0.0f);
  EXPECT_FALSE(InputController::IsRun);
  InputController::VerticalMovement = 1.0f;
  InputController::HorizontalRotation = -3.0f;
  InputController::IsBrakePressed = true;
  InputController::Reset();
  EXPECT_EQ(InputController::VerticalMovement, 0.0f);
  EXPECT_EQ(InputController::HorizontalRotation, 0.0f);
  EXPECT_FALSE(InputController::IsBrakePressed);
}

TEST_F(ExtensionsWorldTest, GameLayerNamesAreKnownToTheEngine) {
  for (auto name : {Layers::Player, Layers::EnemyDamagable, Layers::Vehicle})
    EXPECT_GE(kx::Layers::NameToLayer(name), 0) << name;
}

}  // namespace
}  // namespace Korvex::test
