/*
 * Checks how sequences place tweens, intervals, callbacks and other sequences on one timeline, and
 * how they loop, complete and die. The tests build a sequence, advance it with Step, which moves
 * time on by 0.25 s a frame, and compare the driven floats and the recorded events. Many callbacks
 * act on the engine while it is updating, by killing, completing or starting tweens, so the order
 * of creation and of events matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tween/TweenFixture.h"

namespace kx::test {
namespace {

class SequenceTest : public TweenFixture {
 protected:
  // Writes "name=value" on each change so ordering across parts is visible.
  Tween Recorded(const std::string& name, float& v, float end, float duration) {
    // The getter and setter hold v by reference, so v must outlive the tween. The value is logged
    // in whole hundredths, so 0.5 appears as "v=50".
    return tweens.To([&v] { return v; },
                     [this, name, &v](float x) {
                       v = x;
                       events.push_back(name + "=" + std::to_string(static_cast<int>(x * 100.0f)));
                     },
                     end, duration);
  }
  std::function<void()> Mark(const std::string& what) {
    // Copies the text into the callback, which runs long after the argument is gone.
    return [this, what] { events.push_back(what); };
  }

  std::vector<std::string> events;
};

TEST_F(SequenceTest, PartsRunInOrderThroughIntervalsAndCallbacks) {
  float v = 0.0f;
  Sequence s = tweens.CreateSequence();
  s.Append(Recorded("v", v, 1.0f, 0.5f)).AppendInterval(0.5f).AppendCallback(Mark("cb"));
  s.OnComplete(Mark("complete")).OnKill(Mark("kill"));
  EXPECT_TRUE(s.IsPlaying()) << "a sequence plays on creation";
  // 0.5 s of tween plus 0.5 s of interval; the callback takes no time.
  EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
  Step(2);
  EXPECT_EQ(events, (std::vector<std::string>{"v=50", "v=100"}));
  Step();
  EXPECT_EQ(events.size(), 2u) << "the interval passes quietly";
  Step();
  EXPECT_EQ(events, (std::vector<std::string>{"v=50", "v=100", "cb", "complete", "kill"}));
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, ALaterTweenCapturesItsStartWhenTheSequenceReachesIt) {
  // Both parts drive one value: the second must start from where the first left it.
  float v = 0.0f;
  Sequence s = tweens.CreateSequence();
  // The callback at 0.5 s moves v to 10 before the second tween begins, so halfway through that
  // tween v is 5. Had the start been captured while building, when v was 0, the tween would not
  // move at all.
  s.Append(FloatTo(v, 4.0f, 0.5f)).AppendCallback([&] { v = 10.0f; }).Append(FloatTo(v, 0.0f, 1.0f));
  Step(2);
  EXPECT_EQ(v, 10.0f) << "callback ran after the first part ended, the second part starts here";
  Step(2);
  EXPECT_FLOAT_EQ(v, 5.0f);
  Step(2);
  EXPECT_EQ(v, 0.0f);
}

TEST_F(SequenceTest, ALargeStepCrossesPartsInTimelineOrder) {
  float a = 0.0f, b = 0.0f;
  Sequence s = tweens.CreateSequence();
  s.Append(Recorded("a", a, 1.0f, 0.25f)).AppendCallback(Mark("cb")).Append(Recorded("b", b, 1.0f, 0.5f));
  // One update of 0.5 s ends a at 0.25 s, fires the callback there and leaves 0.25 s for b, half
  // of its 0.5 s.
  tweens.Update(0.5f, 0.5f);
  EXPECT_EQ(events, (std::vector<std::string>{"a=100", "cb", "b=50"}));
}

TEST_F(SequenceTest, JoinInsertAndSubSequencesShareTheTimeline) {
  float a = 0.0f, b = 0.0f, c = 0.0f;
  Sequence delay = tweens.CreateSequence();
  delay.AppendInterval(0.5f);
  Sequence s = tweens.CreateSequence();
  // The nested delay fills 0 to 0.5 s, a runs from 0.5 to 1.5 s and b joins at a's start until 1.0
  // s. Inserting c at 0 places it beside the delay, so the total stays 1.5 s.
  s.Append(delay)
      .Append(FloatTo(a, 1.0f, 1.0f))
      .Join(FloatTo(b, 2.0f, 0.5f))
      .Insert(0.0f, FloatTo(c, 1.0f, 0.25f));
  EXPECT_TRUE(delay.IsNested());
  EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
  Step();
  EXPECT_EQ(c, 1.0f);
  EXPECT_EQ(a, 0.0f);
  Step(3);  // 1.0 s: half a second into the joined parts
  EXPECT_FLOAT_EQ(a, 0.5f);
  EXPECT_EQ(b, 2.0f);
  Step(2);
  EXPECT_EQ(a, 1.0f);
  EXPECT_FALSE(s.IsActive());
  EXPECT_FALSE(delay.IsActive()) << "parts die with their sequence";
}

TEST_F(SequenceTest, InfiniteLoopOfCallbackAndInterval) {
  int calls = 0;
  Sequence s = tweens.CreateSequence();
  s.AppendCallback([&] { ++calls; }).AppendInterval(1.0f).SetLoops(-1).SetId("at");
  Step(10);  // 2.5 s: loops began at 0, 1 and 2
  EXPECT_EQ(calls, 3);
  Step(400);
  // 400 more steps add 100 s, reaching 102.5 s; loops began at 0 through 102, which makes 103
  // calls.
  EXPECT_EQ(calls, 103);
  EXPECT_TRUE(s.IsActive());
  EXPECT_EQ(tweens.KillById("at"), 1);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, LoopingRewindsItsTweensToTheirStart) {
  float a = 0.0f, b = 0.0f;
  Sequence s = tweens.CreateSequence();
  s.Append(FloatTo(a, 1.0f, 0.5f)).Append(FloatTo(b, 1.0f, 0.5f)).SetLoops(2);
  // Exactly at the loop boundary both values are back at their starts rather than at 1, as the
  // next loop has begun.
  Step(4);  // end of the first loop, start of the second
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(b, 0.0f);
  Step();
  EXPECT_FLOAT_EQ(a, 0.5f);
  EXPECT_EQ(b, 0.0f);
  Step(3);
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 1.0f);
  EXPECT_FALSE(s.IsActive());
}

// What killing a sequence halfway through its first part should leave behind, with or without
// completing it first.
struct SequenceKillCase {
  bool complete;
  float a, b;
  std::vector<std::string> events;
};

class SequenceKill : public SequenceTest, public ::testing::WithParamInterface<SequenceKillCase> {};

TEST_P(SequenceKill, CompletingJumpsToTheEndValuesAndFiresCompletionCallbacks) {
  const SequenceKillCase& c = GetParam();
  float a = 0.0f, b = 0.0f;
  Sequence s = tweens.CreateSequence();
  s.Append(FloatTo(a, 1.0f, 1.0f))
      .AppendCallback(Mark("timeline"))
      .Append(FloatTo(b, 2.0f, 1.0f).OnComplete(Mark("b complete")))
      .OnComplete(Mark("complete"))
      .OnKill(Mark("kill"));
  Step(2);
  s.Kill(c.complete);
  EXPECT_FALSE(s.IsActive());
  EXPECT_FLOAT_EQ(a, c.a);
  EXPECT_FLOAT_EQ(b, c.b);
  EXPECT_EQ(events, c.events);
  Step(8);
  EXPECT_FLOAT_EQ(b, c.b) << "nothing moves after the kill";
}

// The kill comes at 0.5 s, when a is at 0.5 and b has not begun. Completing sets both to their
// ends and fires the completion callbacks, the part's before the sequence's, but skips the
// timeline callback that was not yet reached.
INSTANTIATE_TEST_SUITE_P(Modes, SequenceKill,
                         ::testing::Values(SequenceKillCase{false, 0.5f, 0.0f, {"kill"}},
                                           SequenceKillCase{
                                               true, 1.0f, 2.0f, {"b complete", "complete", "kill"}}));

TEST_F(SequenceTest, KillByIdKillsEverySequenceWithThatIdOnly) {
  int killed = 0;
  Sequence a1 = tweens.CreateSequence().AppendInterval(1.0f).SetId("aimS").OnKill([&] { ++killed; });
  Sequence a2 = tweens.CreateSequence().AppendInterval(1.0f).SetId("aimS").OnKill([&] { ++killed; });
  Sequence other = tweens.CreateSequence().AppendInterval(1.0f).SetId("crouch");
  EXPECT_EQ(a1.Id(), "aimS");
  // The return value is the number of sequences matched, so a repeat finds 0, as does an unknown
  // id.
  EXPECT_EQ(tweens.KillById("aimS"), 2);
  EXPECT_EQ(killed, 2);
  EXPECT_FALSE(a1.IsActive());
  EXPECT_FALSE(a2.IsActive());
  EXPECT_TRUE(other.IsActive());
  EXPECT_EQ(tweens.KillById("aimS"), 0);
  EXPECT_EQ(tweens.KillById("nobody"), 0);
  EXPECT_EQ(tweens.PauseById("crouch"), 1);
  EXPECT_FALSE(other.IsPlaying());
  EXPECT_EQ(tweens.PlayById("crouch"), 1);
  EXPECT_TRUE(other.IsPlaying());
}

TEST_F(SequenceTest, ASequenceKillingItselfInItsOwnCallbackStopsThere) {
  Sequence s = tweens.CreateSequence();
  s.AppendCallback(Mark("first"))
      .AppendCallback([&] { s.Kill(); })
      .AppendCallback(Mark("never"))
      .OnKill(Mark("kill"));
  Step(3);
  EXPECT_EQ(events, (std::vector<std::string>{"first", "kill"}));
  EXPECT_EQ(tweens.SequenceCount(), 0);
}

TEST_F(SequenceTest, CompletingItselfFromACallbackFinishesOnce) {
  float v = 0.0f;
  Sequence s = tweens.CreateSequence();
  // Completing from time 0 also jumps the tween that has not yet started to 3. The remaining steps
  // must not fire the end callbacks again.
  s.AppendCallback([&] { s.Complete(); })
      .Append(FloatTo(v, 3.0f, 1.0f))
      .OnComplete(Mark("complete"))
      .OnKill(Mark("kill"));
  Step(6);
  EXPECT_EQ(v, 3.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"complete", "kill"}));
}

TEST_F(SequenceTest, OnKillMayStartNewTweensThatRunFromTheNextUpdate) {
  float v = 0.0f;
  Tween next;
  Sequence s = tweens.CreateSequence();
  // The kill callback runs inside the update that ends the sequence. The tween it starts does not
  // move in that update, so v stays 0 until the next Step brings it to 4 * 0.25 = 1.
  s.AppendInterval(0.25f).OnKill([&] { next = FloatTo(v, 4.0f, 1.0f); });
  Step();
  ASSERT_TRUE(next.IsActive());
  EXPECT_EQ(v, 0.0f);
  Step();
  EXPECT_FLOAT_EQ(v, 1.0f);
  EXPECT_EQ(tweens.TweenCount(), 1);
}

TEST_F(SequenceTest, KillAllFromInsideACallbackIsSafeAndSparesTweensStartedByOnKill) {
  float a = 0.0f, b = 0.0f, late = 0.0f;
  Tween ta = FloatTo(a, 4.0f, 1.0f).OnKill([&] { FloatTo(late, 4.0f, 1.0f); });
  Sequence s = tweens.CreateSequence();
  // Runs between ta and tb in creation order, with the sequence killing itself along with them.
  // Its second callback is dropped even though KillAll is told to complete, while the tween
  // started by ta's OnKill survives as the one counted below.
  s.AppendCallback([&] { tweens.KillAll(true); }).AppendCallback(Mark("never"));
  Tween tb = FloatTo(b, 4.0f, 1.0f);
  Step();
  EXPECT_FALSE(ta.IsActive());
  EXPECT_FALSE(s.IsActive());
  EXPECT_FALSE(tb.IsActive());
  EXPECT_EQ(b, 4.0f) << "completed by KillAll(true)";
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(tweens.TweenCount(), 1);
  Step();
  EXPECT_FLOAT_EQ(late, 1.0f);
}

TEST_F(SequenceTest, ACallbackKillingATweenLaterInTheFrameStopsItBeforeItWrites) {
  float v = 0.0f;
  Tween victim;
  Sequence s = tweens.CreateSequence();
  s.AppendCallback([&] { victim.Kill(); });
  // Created after the sequence, so that its turn in the update comes after the callback that kills
  // it; v must stay untouched.
  victim = FloatTo(v, 4.0f, 1.0f);
  Step();
  EXPECT_EQ(v, 0.0f);
  EXPECT_FALSE(victim.IsActive());
}

TEST_F(SequenceTest, NestedTweensCannotBeDrivenAlone) {
  float v = 0.0f;
  Tween part = FloatTo(v, 4.0f, 1.0f);
  Sequence s = tweens.CreateSequence().Append(part);
  // Kill and Pause have no effect on a nested tween, which still advances to 4 * 0.25 = 1 with its
  // sequence.
  part.Kill();
  part.Pause();
  EXPECT_TRUE(part.IsActive());
  EXPECT_TRUE(part.IsNested());
  Step();
  EXPECT_FLOAT_EQ(v, 1.0f);
  Sequence other = tweens.CreateSequence().Append(part);
  EXPECT_TRUE(Log::Contains("already inside a sequence"));
  // A sequence that has started playing cannot be nested in another one, and an interval appended
  // to it is ignored, so its duration stays 1.
  other.Append(s);
  EXPECT_TRUE(Log::Contains("started playing"));
  s.AppendInterval(1.0f);
  EXPECT_TRUE(Log::Contains("has started playing is ignored"));
  EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
}

}  // namespace
}  // namespace kx::test
