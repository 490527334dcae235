// The runtime's wiring between engine services.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UISystem.h"
#include "game/runtime/Runtime.h"

namespace Korvex {
namespace {

TEST(Runtime, ThreeDLabelsAreDrawnWhereTheMainCameraSeesThem) {
  kx::Log::SetEcho(false);
  Runtime rt;
  kx::GameObject* cam = rt.World().CreateGameObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<kx::Camera>();
  kx::GameObject* label = rt.World().CreateGameObject("Label");
  label->transform()->SetPosition({0, 0, 10});
  label->AddComponent<kx::TextLabel3D>()->text = "PLAY";
  const kx::UIDrawList& list = rt.UI().BuildDrawList();
  ASSERT_FALSE(list.vertices.empty());
  kx::Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
  for (const kx::UIVertex& v : list.vertices) {
    lo = {std::min(lo.x, v.pos.x), std::min(lo.y, v.pos.y)};
    hi = {std::max(hi.x, v.pos.x), std::max(hi.y, v.pos.y)};
  }
  // Centred on the screen centre, since the label sits straight ahead.
  EXPECT_NEAR((lo.x + hi.x) * 0.5f, 640.0f, 20.0f);
  EXPECT_NEAR((lo.y + hi.y) * 0.5f, 360.0f, 20.0f);

  // Behind the camera it is not drawn.
  label->transform()->SetPosition({0, 0, -10});
  EXPECT_TRUE(rt.UI().BuildDrawList().vertices.empty());
}

}  // namespace
}  // namespace Korvex

namespace Korvex {
namespace {

TEST(Runtime, ASecondGameInTheSameProcessStartsCleanly) {
  kx::Log::SetEcho(false);
  kx::Log::Clear();
  std::string error;
  {
    Runtime first;
    ASSERT_TRUE(first.StartScene("MainMenu", error)) << error;
    first.Step(1.0f / 60.0f);
  }
  Runtime second;
  ASSERT_TRUE(second.StartScene("ShooterTown", error)) << error;
  for (int i = 0; i < 10; ++i) second.Step(1.0f / 60.0f);
  for (const kx::LogEntry& e : kx::Log::Entries()) EXPECT_NE(e.level, kx::LogLevel::Exception) << e.message;
  EXPECT_EQ(kx::Log::ErrorCount(), 0u);
}

}  // namespace
}  // namespace Korvex
