#pragma once
// What every camera test shares, and the vehicle tests build on: a world with physics and the tween
// engine, the event bus and the shared input cleared before and after, and the rig's resting offsets.
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "game/core/CustomExtensions.h"
#include "game/core/Events.h"
#include "game/core/InputController.h"
#include "tests/support/TestWorld.h"

namespace Korvex::test {

// An angle in -180..180, as the tests compare them.
inline float Wrapped(float a) { return CustomExtensions::WrapAngle(a < 0 ? a + 360.0f : a); }

class CameraWorld : public kx::test::TestWorld {
 protected:
  static constexpr kx::Vec3 kPivot{0.0f, 1.6f, 0.0f};
  static constexpr kx::Vec3 kLens{0.5f, 0.0f, -3.0f};

  void SetUp() override {
    TestWorld::SetUp();
    Nimbra::Events::ResetAllForTests();
    InputController::Reset();
    kx::TweenEngine::Global().KillAll(false);
    kx::TweenEngine::Global().PlayAll();
    physics.Attach(*world);
    world->AddSubsystem(&kx::TweenEngine::Global());
  }
  void TearDown() override {
    kx::TweenEngine::Global().KillAll(false);
    world->RemoveSubsystem(&kx::TweenEngine::Global());
    TestWorld::TearDown();
    Nimbra::Events::ResetAllForTests();
    InputController::Reset();
  }

  // Outlives the world, which TestWorld destroys in TearDown.
  kx::PhysicsWorld physics;
};

}  // namespace Korvex::test
