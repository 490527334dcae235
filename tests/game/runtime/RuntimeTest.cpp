// The runtime's wiring between engine services.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/firstperson/FirstPersonWalker.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UISystem.h"
#include "game/input/KeyBindings.h"
#include "game/player/PlayerBehaviour.h"
#include "game/runtime/Runtime.h"
#include "game/ui/menu/GameManager.h"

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
  // The corners start inverted, so the first vertex sets both. The box's middle should then be
  // near (640, 360), the centre of a 1280 x 720 view.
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

TEST(Runtime, WorldSpaceCanvasesAreDrawnInTheSceneByTheirTransform) {
  kx::Log::SetEcho(false);
  Runtime rt;
  kx::GameObject* cam = rt.World().CreateGameObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<kx::Camera>();
  // A 100 x 10 unit bar at 1 cm per unit, 10 m ahead and 1 m to the right.
  kx::GameObject* bar = rt.World().CreateGameObject("Bar", true);
  // The second argument of CreateGameObject asks for a rect transform, and the cast proves that
  // one was made.
  auto* rect = dynamic_cast<kx::RectTransform*>(bar->transform());
  ASSERT_NE(rect, nullptr);
  rect->anchorMin = rect->anchorMax = {0, 0};
  rect->sizeDelta = {100, 10};
  bar->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
  bar->transform()->SetPosition({1, 0, 10});
  bar->AddComponent<kx::Canvas>()->renderMode = kx::Canvas::RenderMode::WorldSpace;
  bar->AddComponent<kx::Image>();
  // Builds the draw list anew on each call, so it shows the bar's current transform. Returns false
  // when nothing is drawn, and then lo and hi keep their inverted start values and must not be
  // used.
  auto bounds = [&](kx::Vec2& lo, kx::Vec2& hi) {
    const kx::UIDrawList& list = rt.UI().BuildDrawList();
    lo = {1e9f, 1e9f};
    hi = {-1e9f, -1e9f};
    for (const kx::UIVertex& v : list.vertices) {
      lo = {std::min(lo.x, v.pos.x), std::min(lo.y, v.pos.y)};
      hi = {std::max(hi.x, v.pos.x), std::max(hi.y, v.pos.y)};
    }
    return !list.vertices.empty();
  };
  kx::Vec2 lo, hi;
  ASSERT_TRUE(bounds(lo, hi));
  // The camera's own projection gives the expected place, so the test does not depend on the field
  // of view.
  kx::Vec3 centre = cam->GetComponent<kx::Camera>()->WorldToScreenPoint({1, 0, 10});
  EXPECT_NEAR((lo.x + hi.x) * 0.5f, centre.x, 2.0f);
  EXPECT_NEAR((lo.y + hi.y) * 0.5f, centre.y, 2.0f);
  float faceOn = hi.x - lo.x;
  // The bar is laid out ten to one; asking for five to one leaves room for perspective and
  // rounding.
  EXPECT_GT(faceOn, 5.0f * (hi.y - lo.y));  // wide and low, as laid out
  // Turned edge-on it shrinks to a sliver; behind the camera it is not drawn.
  bar->transform()->SetEulerAngles({0, 90, 0});
  ASSERT_TRUE(bounds(lo, hi));
  EXPECT_LT(hi.x - lo.x, 0.2f * faceOn);
  bar->transform()->SetPosition({0, 0, -10});
  EXPECT_FALSE(bounds(lo, hi));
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
    // The inner scope destroys the first game before the second is made, so this catches state
    // that a finished game leaves behind in statics.
    Runtime first;
    ASSERT_TRUE(first.StartScene("MainMenu", error)) << error;
    first.Step(1.0f / 60.0f);
  }
  Runtime second;
  ASSERT_TRUE(second.StartScene("ShooterTown", error)) << error;
  for (int i = 0; i < 10; ++i) second.Step(1.0f / 60.0f);
  // Exceptions are checked one by one to get their text into the failure message; the count below
  // also covers ordinary errors. The log was cleared only at the top, so errors from the first
  // game fail the test too.
  for (const kx::LogEntry& e : kx::Log::Entries()) EXPECT_NE(e.level, kx::LogLevel::Exception) << e.message;
  EXPECT_EQ(kx::Log::ErrorCount(), 0u);
}

}  // namespace
}  // namespace Korvex

namespace Korvex {
namespace {

TEST(Runtime, AReboundJumpKeyJumpsInTheFirstPersonLevelsAndTheOldOneNoLonger) {
  kx::Log::SetEcho(false);
  // Key bindings are shared by the process. The destructor puts them back even when an assertion
  // leaves the test early.
  struct Restore {
    ~Restore() { KeyBindings::ResetToDefaults(); }
  } restore;
  KeyBindings::Set("Jump", kx::KeyCode::J);
  Runtime rt;
  std::string error;
  ASSERT_TRUE(rt.StartScene("Gameplay", error)) << error;
  auto* walker = rt.World().FindObjectOfType<kx::FirstPersonWalker>();
  ASSERT_NE(walker, nullptr);
  auto& input = rt.Input();
  // Returns how far the walker rises when a key is tapped. After a second to settle, the key goes
  // down one frame ahead and up two frames later, and the highest point of the next 30 frames is
  // compared with the ground height. Frames are counted from the current one, so it can be called
  // repeatedly.
  auto rise = [&](kx::KeyCode key) {
    for (int i = 0; i < 60; ++i) rt.Step(1.0f / 60.0f);  // settle on the ground
    float ground = walker->transform()->Position().y, top = ground;
    input.Feed(kx::InputEvent::Key(input.Frame() + 1, key, true));
    input.Feed(kx::InputEvent::Key(input.Frame() + 3, key, false));
    for (int i = 0; i < 30; ++i) {
      rt.Step(1.0f / 60.0f);
      top = std::max(top, walker->transform()->Position().y);
    }
    return top - ground;
  };
  EXPECT_LT(rise(kx::KeyCode::Space), 0.05f) << "Space is no longer the jump key";
  EXPECT_GT(rise(kx::KeyCode::J), 0.5f) << "J is";
  // The reset happens while the game runs, so the walker has to pick up the change without
  // reloading the scene.
  KeyBindings::ResetToDefaults();
  EXPECT_GT(rise(kx::KeyCode::Space), 0.5f) << "and after a reset Space is again, from the next frame";
}

TEST(Runtime, FallingOffTheTownEndsTheGameAtTheKillPlane) {
  kx::Log::SetEcho(false);
  kx::Log::Clear();
  GameManager::ResetForTests();
  std::string error;
  Runtime rt;
  ASSERT_TRUE(rt.StartScene("ShooterTown", error)) << error;
  for (int i = 0; i < 5; ++i) rt.Step(1.0f / 60.0f);
  kx::GameObject* go = rt.World().Find("Player");
  ASSERT_NE(go, nullptr);
  auto* player = go->GetComponent<PlayerBehaviour>();
  ASSERT_NE(player, nullptr);
  // Off the edge of the town, just above the floor of the world.
  go->transform()->SetPosition({5000.0f, -29.0f, 5000.0f});
  // Confirms that the game is not finished yet, so the finish seen below comes from the fall.
  EXPECT_FALSE(GameManager::IsGameFinished());
  // The player gets up to one second to drop from -29 past -30, and the loop ends at the frame of
  // death. The height check below rules out a death from another cause above the plane.
  for (int i = 0; i < 60 && player->IsAlive(); ++i) rt.Step(1.0f / 60.0f);
  EXPECT_FALSE(player->IsAlive());
  EXPECT_LT(go->transform()->Position().y, -30.0f);
  EXPECT_TRUE(GameManager::IsGameFinished());
  // The finished state is static and would otherwise carry over into later tests.
  GameManager::ResetForTests();
}

}  // namespace
}  // namespace Korvex
