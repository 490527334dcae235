/*
 * These tests run the process-wide tween engine as a subsystem of a real world, so frame time,
 * time scale and object destruction reach the tweens as they do in a game. The engine outlives
 * each test, so SetUp empties, initialises and registers it, and TearDown empties and unregisters
 * it. The tests then step the world and check positions, callbacks, counts and logged errors.
 */
#include <gtest/gtest.h>

#include "engine/tween/Tween.h"
#include "tests/support/TestWorld.h"

namespace kx::test {
namespace {

// The process-wide engine, driven by a real world's frame loop.
class TweenWorld : public TestWorld {
 protected:
  static constexpr float kDt = 0.25f;

  void SetUp() override {
    TestWorld::SetUp();
    // Keeps the frame-time limit above the 0.25 s step, so that a step is not cut short and the
    // quarter values hold.
    world->time().maximumDeltaTime = 1.0f;
    tweens().KillAll();
    tweens().Init();
    world->AddSubsystem(&tweens());
  }
  void TearDown() override {
    // Has to come before the world is torn down, because the getters and setters hold raw
    // Transform pointers into it.
    tweens().KillAll();
    world->RemoveSubsystem(&tweens());
    TestWorld::TearDown();
  }
  static TweenEngine& tweens() { return TweenEngine::Global(); }

  // The lambdas do not keep the Transform alive; a caller that destroys the object ties the tween
  // to it with SetTarget. The setter reads the position afresh and replaces x alone, so y and z
  // keep their current values.
  Tween MoveX(GameObject* go, float x, float duration) {
    Transform* t = go->transform();
    return tweens().To([t] { return t->LocalPosition().x; },
                       [t](float v) {
                         Vec3 p = t->LocalPosition();
                         p.x = v;
                         t->SetLocalPosition(p);
                       },
                       x, duration);
  }
};

TEST_F(TweenWorld, UnscaledSequencesKeepMovingWhileTheGameIsPaused) {
  GameObject* screen = Create("Screen");
  GameObject* crate = Create("Crate");
  Sequence ui = tweens().CreateSequence().SetUpdate(true);
  ui.Append(MoveX(screen, 4.0f, 1.0f));
  Sequence game = tweens().CreateSequence();
  game.Append(MoveX(crate, 4.0f, 1.0f));
  world->time().timeScale = 0.0f;
  Step(2, kDt);
  EXPECT_FLOAT_EQ(screen->transform()->LocalPosition().x, 2.0f);
  EXPECT_EQ(crate->transform()->LocalPosition().x, 0.0f);
  world->time().timeScale = 1.0f;
  Step(1, kDt);
  EXPECT_FLOAT_EQ(crate->transform()->LocalPosition().x, 1.0f);
}

TEST_F(TweenWorld, ATweenOnADestroyedTargetIsKilledSilently) {
  GameObject* go = Create("Helicopter");
  int killed = 0, completed = 0;
  Tween t = MoveX(go, 4.0f, 1.0f).SetTarget(go).OnKill([&] { ++killed; }).OnComplete([&] { ++completed; });
  Step(1, kDt);
  EXPECT_FLOAT_EQ(go->transform()->LocalPosition().x, 1.0f);
  world->Destroy(go);  // at the end of this frame; the setter must never reach it again
  Step(1, kDt);
  Step(4, kDt);
  EXPECT_FALSE(t.IsActive());
  // A lost target skips OnKill as well as OnComplete, unlike a call to Kill.
  EXPECT_EQ(killed, 0);
  EXPECT_EQ(completed, 0);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(tweens().TweenCount(), 0);
}

TEST_F(TweenWorld, KillAllWithCompletionSkipsTheCallbacksOfATweenWhoseTargetIsGone) {
  GameObject* go = Create("Crate");
  int calls = 0;
  Tween t = MoveX(go, 4.0f, 1.0f).SetTarget(go).OnKill([&] { ++calls; }).OnComplete([&] { ++calls; });
  float other = 0.0f;
  Tween alive = tweens().To([&] { return other; }, [&](float v) { other = v; }, 4.0f, 1.0f).OnComplete([&] {
    // Adding 10 instead of 1 lets the total of 10 prove one call from the live tween and none from
    // the other.
    calls += 10;
  });
  world->DestroyImmediate(go);
  // The tween with the lost target still counts as killed.
  EXPECT_EQ(tweens().KillAll(true), 2);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(calls, 10);
  EXPECT_EQ(other, 4.0f);
  EXPECT_FALSE(alive.IsActive());
}

TEST_F(TweenWorld, ASequencePartOnADestroyedTargetIsSkippedAndTheRestPlays) {
  GameObject* gone = Create("Gone");
  GameObject* stays = Create("Stays");
  int calls = 0;
  Sequence s = tweens().CreateSequence();
  s.AppendInterval(0.25f)
      .Append(MoveX(gone, 4.0f, 1.0f).SetTarget(gone))
      .Join(MoveX(stays, 4.0f, 1.0f))
      .AppendCallback([&] { ++calls; });
  world->DestroyImmediate(gone);
  // 0.75 s less the 0.25 s interval is half of the move: 4 * 0.5 = 2. The sequence ends at 1.25 s,
  // within the next three steps.
  Step(3, kDt);
  EXPECT_FLOAT_EQ(stays->transform()->LocalPosition().x, 2.0f);
  Step(3, kDt);
  EXPECT_EQ(stays->transform()->LocalPosition().x, 4.0f);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenWorld, PauseAllAndPlayAllActOnEveryLiveTween) {
  GameObject* a = Create("A");
  GameObject* b = Create("B");
  MoveX(a, 4.0f, 1.0f);
  // One scaled tween and one unscaled sequence, so PauseAll has to stop both kinds.
  Sequence s = tweens().CreateSequence().SetUpdate(true);
  s.Append(MoveX(b, 4.0f, 1.0f));
  Step(1, kDt);
  tweens().PauseAll();
  Step(2, kDt);
  EXPECT_FLOAT_EQ(a->transform()->LocalPosition().x, 1.0f);
  EXPECT_FLOAT_EQ(b->transform()->LocalPosition().x, 1.0f);
  tweens().PlayAll();
  Step(1, kDt);
  EXPECT_FLOAT_EQ(a->transform()->LocalPosition().x, 2.0f);
  EXPECT_FLOAT_EQ(b->transform()->LocalPosition().x, 2.0f);
}

}  // namespace
}  // namespace kx::test
