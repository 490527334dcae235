/*
 * Checks how the world's frames resume, time and stop coroutines started on a component.
 * StartCoroutine runs the body at once up to its first co_await, and later Steps resume it when
 * its wait is over; the bodies write to locals by reference, which the tests then read. Frames
 * pass only through Step and Simulate, so tick counts are exact. A lambda with captures is kept in
 * a named local, because the suspended coroutine still reaches its captures through that closure.
 */
#include <string>
#include <vector>

#include "tests/support/TestWorld.h"

namespace kx {
namespace {

struct Owner : Component {};

// Counts every pass, one a frame, until it is stopped.
Routine CountFramesForever(int& n) {
  for (;;) {
    // Counts before it waits, so the count is 1 as soon as the routine starts and 4 after three
    // frames.
    ++n;
    co_await NextFrame{};
  }
}

class RoutineTest : public test::TestWorld {
 protected:
  Owner* owner = nullptr;
  std::vector<std::string> log;
  void SetUp() override {
    TestWorld::SetUp();
    owner = Create("owner")->AddComponent<Owner>();
  }
};

TEST_F(RoutineTest, FirstPassRunsAtOnceThenNextFrame) {
  auto r = [](std::vector<std::string>& out) -> Routine {
    out.push_back("a");
    co_await NextFrame{};
    out.push_back("b");
    co_await NextFrame{};
    out.push_back("c");
  };
  owner->StartCoroutine(r(log));
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  Step();
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(world->RoutineCount(), 0u);
}

TEST_F(RoutineTest, EndOfFrameResumesInTheSameFrame) {
  int frameSeen = -1;
  auto r = [&]() -> Routine {
    co_await WaitForEndOfFrame{};
    frameSeen = Time::FrameCount();
  };
  Step();
  int before = Time::FrameCount();
  owner->StartCoroutine(r());
  // The frame counter has already moved on when the wait ends inside this Step, so the body reads
  // before + 1.
  Step();
  EXPECT_EQ(frameSeen, before + 1);
}

TEST_F(RoutineTest, WaitForSecondsScaledAndRealtime) {
  bool scaledDone = false, realDone = false;
  auto scaled = [&]() -> Routine {
    co_await WaitForSeconds(0.5f);
    scaledDone = true;
  };
  auto real = [&]() -> Routine {
    co_await WaitForSecondsRealtime(0.5f);
    realDone = true;
  };
  owner->StartCoroutine(scaled());
  owner->StartCoroutine(real());
  world->time().timeScale = 0.0f;
  // These 0.6 s at scale 0 outlast the 0.5 s realtime wait but add nothing to the scaled one,
  // which later needs 0.45 + 0.1 s at scale 1.
  Simulate(0.6f);
  EXPECT_FALSE(scaledDone);
  EXPECT_TRUE(realDone);
  world->time().timeScale = 1.0f;
  Simulate(0.45f);
  EXPECT_FALSE(scaledDone);
  Simulate(0.1f);
  EXPECT_TRUE(scaledDone);
}

TEST_F(RoutineTest, StopsWhenObjectDeactivatedOrDestroyed) {
  int ticks = 0;
  owner->StartCoroutine(CountFramesForever(ticks));
  Step(3);
  EXPECT_EQ(ticks, 4);
  owner->gameObject()->SetActive(false);
  owner->gameObject()->SetActive(true);
  Step(3);
  EXPECT_EQ(ticks, 4);  // reactivation does not restart it

  owner->StartCoroutine(CountFramesForever(ticks));
  world->Destroy(owner->gameObject());
  Step(3);
  EXPECT_EQ(world->RoutineCount(), 0u);
}

TEST_F(RoutineTest, DisablingTheComponentDoesNotStopIt) {
  int ticks = 0;
  owner->StartCoroutine(CountFramesForever(ticks));
  owner->SetEnabled(false);
  Step(2);
  EXPECT_EQ(ticks, 3);
}

TEST_F(RoutineTest, HandleStopsOneRoutine) {
  int a = 0, b = 0;
  RoutineHandle ha = owner->StartCoroutine(CountFramesForever(a));
  owner->StartCoroutine(CountFramesForever(b));
  Step();
  owner->StopCoroutine(ha);
  Step(2);
  // Both counts are 1 after starting and 2 after the first Step; a stops there while b gains two
  // more.
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 4);
  EXPECT_FALSE(world->IsRoutineRunning(ha));
}

TEST_F(RoutineTest, CannotStartOnInactiveObject) {
  owner->gameObject()->SetActive(false);
  bool ran = false;
  auto r = [&]() -> Routine {
    ran = true;
    co_return;
  };
  RoutineHandle h = owner->StartCoroutine(r());
  EXPECT_FALSE(h);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(Logged("inactive"));
}

TEST_F(RoutineTest, RoutineThatDestroysItsOwnObjectIsSafe) {
  auto r = [&]() -> Routine {
    co_await NextFrame{};
    // The body is running at this point, so it carries on to the next co_await and is not resumed
    // from it.
    owner->gameObject()->SetActive(false);  // stops this very routine
    co_await NextFrame{};
    ADD_FAILURE() << "resumed after its object was deactivated";
  };
  owner->StartCoroutine(r());
  Step(3);
  EXPECT_EQ(world->RoutineCount(), 0u);
}

TEST_F(RoutineTest, WaitUntilCondition) {
  bool flag = false, done = false;
  auto r = [&]() -> Routine {
    co_await WaitUntil([&] { return flag; });
    done = true;
  };
  owner->StartCoroutine(r());
  Step(5);
  EXPECT_FALSE(done);
  flag = true;
  Step();
  EXPECT_TRUE(done);
}

TEST_F(RoutineTest, TimeAdvancesAtFixedStep) {
  Step(30, 1.0f / 60.0f);
  EXPECT_EQ(Time::FrameCount(), 30);
  EXPECT_NEAR(Time::GameTime(), 0.5f, 1e-4f);
  world->time().timeScale = 0.5f;
  Step(1, 0.1f);
  EXPECT_NEAR(Time::DeltaTime(), 0.05f, 1e-6f);
  EXPECT_NEAR(Time::UnscaledDeltaTime(), 0.1f, 1e-6f);
}

}  // namespace
}  // namespace kx
