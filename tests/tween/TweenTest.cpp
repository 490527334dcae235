/*
 * Each test builds tweens on the fixture's own engine, advances it by hand in 0.25 s steps and
 * compares the tweened variable, the handle's state and the log with expected values. Getters and
 * setters capture locals by reference, so those locals have to outlive the steps. The tests go
 * from interpolation and text typing through loops, pausing, killing and bad input to capacity
 * growth and handle reuse. Parameterised suites run one body over a table of cases read with
 * GetParam.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/tween/RichText.h"
#include "tests/tween/TweenFixture.h"

namespace kx::test {
namespace {

using TweenValues = TweenFixture;

TEST_F(TweenValues, FloatMovesLinearlyAndEndsExactlyOnTheEndValue) {
  float v = 2.0f;
  Tween t = FloatTo(v, 6.0f, 1.0f);
  EXPECT_FLOAT_EQ(v, 2.0f) << "nothing moves before the first update";
  // One step is a quarter of the duration, so v gains (6 - 2) * 0.25 = 1.
  Step();
  EXPECT_FLOAT_EQ(v, 3.0f);
  Step();
  EXPECT_FLOAT_EQ(v, 4.0f);
  Step(2);
  // Exact equality on purpose: the last write must be the end value itself, not an interpolation
  // that lands near it.
  EXPECT_EQ(v, 6.0f);
  EXPECT_FALSE(t.IsActive());
  Step();
  EXPECT_EQ(v, 6.0f);
}

TEST_F(TweenValues, StartValueIsReadOnTheFirstUpdateNotAtCreation) {
  float v = 0.0f;
  // The returned handle is dropped; the engine holds the tween and still runs it.
  FloatTo(v, 10.0f, 1.0f);
  v = 8.0f;  // changed after creation, before the tween starts
  Step(2);
  // With 8 as the start, half way is 8 + (10 - 8) * 0.5 = 9; a start of 0 read at creation would
  // give 5.
  EXPECT_FLOAT_EQ(v, 9.0f);
}

TEST_F(TweenValues, EaseShapesTheProgressAndOutBackOvershoots) {
  float v = 0.0f;
  FloatTo(v, 1.0f, 1.0f).SetEase(Ease::OutBack);
  Step(2);
  // At t = 0.5 out-back with the usual constant 1.70158 gives 1 + 2.70158 * (-0.125) + 1.70158 *
  // 0.25 = 1.0876975, which is past the end value.
  EXPECT_NEAR(v, 1.0876975f, 1e-5f);
  float w = 0.0f;
  tweens.SetDefaultEase(Ease::InQuad);
  FloatTo(w, 4.0f, 1.0f);
  // In-quad at half time is 0.5 * 0.5 = 0.25, so w reaches 4 * 0.25 = 1, not the 2 of a linear
  // tween.
  Step(2);
  EXPECT_FLOAT_EQ(w, 1.0f) << "the default ease applies to new tweens";
}

TEST_F(TweenValues, VectorsAndColoursInterpolatePerComponent) {
  Vec2 a{0, 0};
  Vec3 b{1, 2, 3};
  Color c{0, 0, 0, 0};
  tweens.To([&] { return a; }, [&](Vec2 x) { a = x; }, Vec2{4, -8}, 1.0f);
  tweens.To([&] { return b; }, [&](Vec3 x) { b = x; }, Vec3{5, 2, -1}, 1.0f);
  tweens.To([&] { return c; }, [&](Color x) { c = x; }, Color{1, 0.5f, 0, 1}, 1.0f);
  Step();
  // A quarter of the way each component moves on its own: in b, 1 -> 5 gives 2, 2 -> 2 stays, and
  // 3 -> -1 gives 2.
  EXPECT_EQ(a, (Vec2{1, -2}));
  EXPECT_EQ(b, (Vec3{2, 2, 2}));
  EXPECT_EQ(c, (Color{0.25f, 0.125f, 0, 0.25f}));
}

TEST_F(TweenValues, QuaternionsTurnAtAnEvenRate) {
  Quat q = Quat::Identity();
  Quat end = Quat::Euler(0, 90, 0);
  tweens.To([&] { return q; }, [&](Quat x) { q = x; }, end, 1.0f);
  Step(2);
  // Being 45 degrees from both ends of a 90 degree turn puts q on the direct arc; one check alone
  // would also accept a turn about another axis.
  EXPECT_NEAR(Quat::Angle(Quat::Identity(), q), 45.0f, 0.05f);
  EXPECT_NEAR(Quat::Angle(q, end), 45.0f, 0.05f);
  Step(2);
  EXPECT_NEAR(Quat::Angle(q, end), 0.0f, 0.05f);
}

TEST_F(TweenValues, EulerTakesTheShortestWayOnEachAxis) {
  Vec3 e{350, 10, 0};
  tweens.ToEuler([&] { return e; }, [&](Vec3 x) { e = x; }, Vec3{10, 350, 180}, 1.0f);
  Step(2);
  // 350 -> 10 passes through 360, 10 -> 350 through 0; 0 -> 180 turns the positive way.
  EXPECT_NEAR(Mathf::DeltaAngle(e.x, 0.0f), 0.0f, 1e-3f);
  // DeltaAngle compares modulo 360, so a midpoint written as 0 or as 360 passes alike.
  EXPECT_NEAR(Mathf::DeltaAngle(e.y, 0.0f), 0.0f, 1e-3f);
  EXPECT_NEAR(e.z, 90.0f, 1e-3f);
  Step(2);
  // Going the short way, x would arrive at 370 and y at -10, so this exact check holds only if the
  // final write uses the given vector.
  EXPECT_EQ(e, (Vec3{10, 350, 180})) << "the last write is the end value as given";
}

// One text tween: the text on show at the start, the text typed over it in 1 s, and the string
// expected after each update. Four frames of 0.25 s cover the whole tween.
struct TypingCase {
  std::string start;
  std::string text;
  std::vector<std::string> frames;  // one per update of 0.25 s
};

class TypingText : public TweenFixture, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingText, RevealsVisibleCharactersAndKeepsTagsWhole) {
  const TypingCase& c = GetParam();
  std::string shown = c.start;
  std::vector<std::string> writes;
  tweens.ToText([&] { return shown; },
                [&](const std::string& s) {
                  // The getter reads this same string, so the setter has to store into it; the
                  // copy in writes keeps the history.
                  shown = s;
                  writes.push_back(s);
                },
                c.text, 1.0f);
  for (size_t i = 0; i < c.frames.size(); ++i) {
    Step();
    EXPECT_EQ(shown, c.frames[i]) << "after update " << i + 1;
  }
  EXPECT_EQ(shown, c.text);
  // Two equal neighbours would mean a setter call that changed nothing.
  for (size_t i = 1; i < writes.size(); ++i) EXPECT_NE(writes[i], writes[i - 1]) << "repeated write";
}

// Progress runs over the longer visible length. In the last case 8 old characters against 2 new
// ones makes 2 per update: first "ab" plus the old text from index 2, then "ab" plus the old text
// from index 4. In the tag case a closing tag appears together with the last letter it encloses.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypingText,
    ::testing::Values(TypingCase{"", "abcd", {"a", "ab", "abc", "abcd"}},
                      TypingCase{"",
                                 "<color=#ff0000>ab</color>cd",
                                 {"<color=#ff0000>a", "<color=#ff0000>ab</color>",
                                  "<color=#ff0000>ab</color>c", "<color=#ff0000>ab</color>cd"}},
                      // Typed over the text that was there; a lone '<' is an ordinary character.
                      TypingCase{"wxyz", "a<bc", {"axyz", "a<yz", "a<bz", "a<bc"}},
                      // Multi-byte letters are never split.
                      TypingCase{"",
                                 "\xC3\xA9t\xC3\xA9!",
                                 {"\xC3\xA9", "\xC3\xA9t", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9!"}},
                      // A longer old text is cut back as the new one is typed.
                      TypingCase{"12345678", "ab", {"ab345678", "ab5678", "ab78", "ab"}}));

// Complete tags count as nothing, while a '<' that never closes counts as text along with what
// follows it.
TEST(RichText, CountsVisibleCharactersOnly) {
  EXPECT_EQ(RichText::VisibleLength("<color=#ff0000>ab</color>cd"), 4);
  EXPECT_EQ(RichText::VisibleLength("<b><i>x</i></b>"), 1);
  EXPECT_EQ(RichText::VisibleLength("a < b"), 5);
  EXPECT_EQ(RichText::VisibleLength("<unclosed"), 9);
  // The length includes both brackets, and 0 means that no tag starts at that index.
  EXPECT_EQ(RichText::TagLengthAt("<size=40>", 0), 9u);
  EXPECT_EQ(RichText::TagLengthAt("</b>", 0), 4u);
  EXPECT_EQ(RichText::TagLengthAt("<<b>", 0), 0u);
}

using TweenLoops = TweenFixture;

TEST_F(TweenLoops, FiniteLoopsRestartFromTheStartThenComplete) {
  float v = 0.0f;
  int completed = 0;
  Tween t = FloatTo(v, 4.0f, 1.0f).SetLoops(3).OnComplete([&] { ++completed; });
  Step(5);  // 1.25 s: second loop, a quarter in
  EXPECT_FLOAT_EQ(v, 1.0f);
  EXPECT_EQ(t.CompletedLoops(), 1);
  Step(6);  // 2.75 s
  // Eleven steps are two full loops and three quarters of the third: 4 * 0.75 = 3.
  EXPECT_FLOAT_EQ(v, 3.0f);
  EXPECT_EQ(completed, 0);
  Step();
  // The twelfth step ends the last loop, where the value must rest on the end instead of going
  // back to 0.
  EXPECT_EQ(v, 4.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenLoops, InfiniteLoopsNeverComplete) {
  float v = 0.0f;
  int completed = 0;
  Tween t = FloatTo(v, 4.0f, 1.0f).SetLoops(-1).OnComplete([&] { ++completed; });
  // 402 steps are 100.5 s: 100 loops done and the next one half way, at 4 * 0.5 = 2.
  Step(4 * 100 + 2);
  EXPECT_TRUE(t.IsActive());
  EXPECT_FLOAT_EQ(v, 2.0f);
  EXPECT_EQ(t.CompletedLoops(), 100);
  EXPECT_EQ(completed, 0);
}

using TweenControl = TweenFixture;

TEST_F(TweenControl, PauseFreezesOneTweenAndPlayResumesIt) {
  float a = 0.0f, b = 0.0f;
  Tween ta = FloatTo(a, 4.0f, 1.0f);
  FloatTo(b, 4.0f, 1.0f);
  Step();
  ta.Pause();
  EXPECT_FALSE(ta.IsPlaying());
  // A paused tween keeps its place in the engine; only a killed or finished one turns inactive.
  EXPECT_TRUE(ta.IsActive());
  Step();
  EXPECT_FLOAT_EQ(a, 1.0f);
  EXPECT_FLOAT_EQ(b, 2.0f);
  ta.Play();
  Step();
  // Paused time is not made up: a has played two steps of three, so it stands at 2.
  EXPECT_FLOAT_EQ(a, 2.0f);
}

TEST_F(TweenControl, PauseAllFreezesEverythingAndPlayAllResumesEvenSinglyPausedOnes) {
  float a = 0.0f, b = 0.0f;
  Tween ta = FloatTo(a, 4.0f, 1.0f);
  Sequence s = tweens.CreateSequence();
  s.Append(FloatTo(b, 4.0f, 1.0f));
  Step();
  // Paused by hand before PauseAll, so PlayAll has to wake it although PauseAll was not what
  // stopped it.
  ta.Pause();
  tweens.PauseAll();
  EXPECT_EQ(tweens.PlayingCount(), 0);
  Step(3);
  EXPECT_FLOAT_EQ(a, 1.0f);
  EXPECT_FLOAT_EQ(b, 1.0f);
  tweens.PlayAll();
  EXPECT_TRUE(ta.IsPlaying());
  EXPECT_TRUE(s.IsPlaying());
  Step();
  EXPECT_FLOAT_EQ(a, 2.0f);
  EXPECT_FLOAT_EQ(b, 2.0f);
}

TEST_F(TweenControl, EachTweenUsesItsOwnUpdateMode) {
  float scaled = 0.0f, unscaled = 0.0f;
  FloatTo(scaled, 4.0f, 1.0f);
  // With SetUpdate(true) the tween follows the second argument of Update, the unscaled time, so
  // two calls bring it to 4 * 0.5 = 2.
  FloatTo(unscaled, 4.0f, 1.0f).SetUpdate(true);
  tweens.Update(0.0f, 0.25f);  // time scale 0
  tweens.Update(0.0f, 0.25f);
  EXPECT_EQ(scaled, 0.0f);
  EXPECT_FLOAT_EQ(unscaled, 2.0f);
}

// What Kill leaves of a 0 to 4 tween after one step. Without completing, the value stays at 1;
// with completing, it jumps to 4 and OnComplete runs once. OnKill runs once either way.
struct KillCase {
  bool complete;
  float expectedValue;
  int expectedCompletions;
};

class KillTween : public TweenFixture, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KillTween, AppliesTheEndAndRunsOnCompleteOnlyWhenCompleting) {
  const KillCase& c = GetParam();
  float v = 0.0f;
  int completed = 0, killed = 0;
  Tween t = FloatTo(v, 4.0f, 1.0f).OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
  Step();
  t.Kill(c.complete);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FLOAT_EQ(v, c.expectedValue);
  EXPECT_EQ(completed, c.expectedCompletions);
  EXPECT_EQ(killed, 1);
  t.Kill(true);  // killing a killed tween does nothing
  // Four more steps would carry a living tween past its end, so unchanged values show that updates
  // no longer reach it.
  Step(4);
  EXPECT_FLOAT_EQ(v, c.expectedValue);
  EXPECT_EQ(completed, c.expectedCompletions);
  EXPECT_EQ(killed, 1);
  EXPECT_EQ(tweens.TweenCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, KillTween,
                         ::testing::Values(KillCase{false, 1.0f, 0}, KillCase{true, 4.0f, 1}));

TEST_F(TweenControl, NaturalEndRunsOnCompleteThenOnKillOnce) {
  float v = 0.0f;
  std::vector<std::string> calls;
  // The callback captures t by reference while t is still being initialised. That works because it
  // first runs inside Step, when t already holds the handle. The bool prints as 1 or 0, so
  // "complete:1" records that the tween is still active during OnComplete.
  Tween t = FloatTo(v, 1.0f, 0.5f)
                .OnComplete([&] { calls.push_back("complete:" + std::to_string(t.IsActive())); })
                .OnKill([&] { calls.push_back("kill"); });
  // Twice the duration, so a callback that ran again would show up in calls.
  Step(4);
  EXPECT_EQ(calls, (std::vector<std::string>{"complete:1", "kill"}));
}

TEST_F(TweenControl, ZeroDurationWritesTheEndOnTheFirstUpdate) {
  float v = 0.0f;
  FloatTo(v, 3.0f, 0.0f);
  Step();
  EXPECT_EQ(v, 3.0f);
  EXPECT_EQ(tweens.TweenCount(), 0);
}

TEST_F(TweenControl, BadInputIsReportedAndNeverCrashes) {
  float v = 0.0f;
  // A default-constructed getter is empty; To logs this and returns an inactive handle.
  Tween none = tweens.To(
      TweenEngine::Getter<float>{}, [&](float x) { v = x; }, 1.0f, 1.0f);
  EXPECT_FALSE(none.IsActive());
  EXPECT_TRUE(Log::Contains("needs both a getter and a setter"));
  none.SetId("x").SetLoops(2).Kill(true);  // calls on an inactive handle do nothing

  Tween negative = FloatTo(v, 2.0f, -1.0f);
  EXPECT_TRUE(Log::Contains("To(float) was given -1"));
  Step();
  EXPECT_EQ(v, 2.0f) << "a negative duration is taken as 0";
  EXPECT_FALSE(negative.IsActive());

  Log::Clear();
  Tween t = FloatTo(v, 5.0f, 1.0f).SetLoops(-7);
  EXPECT_TRUE(Log::Contains("SetLoops(-7)"));
  Step(4);
  EXPECT_FALSE(t.IsActive()) << "the bad loop count was ignored, so it played once";
}

// The safe mode and log level given to Init, and the log entries that one throwing setter should
// then cause. Without safe mode it is an error; in safe mode it is a warning, which log level
// Error filters out.
struct ThrowCase {
  bool safeMode;
  LogLevel logLevel;
  size_t errors;
  size_t warnings;
};

class ThrowingSetter : public TweenFixture, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(ThrowingSetter, KillsOnlyThatTweenAndReportsBySafeMode) {
  const ThrowCase& c = GetParam();
  tweens.Init(false, c.safeMode, c.logLevel);
  int killed = 0;
  Tween bad = tweens.To([] { return 0.0f; }, [](float) { throw std::runtime_error("no image"); }, 1.0f, 1.0f)
                  .OnKill([&] { ++killed; });
  float v = 0.0f;
  FloatTo(v, 4.0f, 1.0f);
  Step();
  EXPECT_FALSE(bad.IsActive());
  EXPECT_EQ(killed, 1);
  EXPECT_FLOAT_EQ(v, 1.0f) << "the other tween still runs";
  EXPECT_EQ(Count(LogLevel::Error), c.errors);
  EXPECT_EQ(Count(LogLevel::Warning), c.warnings);
  // The exception text must be in the log exactly when an entry is expected, so the filtered case
  // must not contain it.
  EXPECT_EQ(Log::Contains("no image"), c.errors + c.warnings > 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, ThrowingSetter,
                         ::testing::Values(ThrowCase{false, LogLevel::Error, 1, 0},
                                           ThrowCase{true, LogLevel::Error, 0, 0},
                                           ThrowCase{true, LogLevel::Warning, 0, 1}));

TEST_F(TweenControl, CapacityGrowsPastInitAndWarnsOnlyWhenAsked) {
  // Room for two tweens and one sequence, so the third tween has to grow the storage; at log level
  // Error this leaves no warning.
  tweens.Init(false, false, LogLevel::Error, 2, 1);
  float v[4] = {};
  for (float& x : v) FloatTo(x, 1.0f, 1.0f);
  EXPECT_EQ(tweens.TweenCount(), 4);
  EXPECT_GE(tweens.TweenCapacity(), 4);
  EXPECT_EQ(Count(LogLevel::Warning), 0u);

  tweens.Init(false, false, LogLevel::Warning, 1, 1);
  tweens.CreateSequence();
  tweens.CreateSequence();
  EXPECT_EQ(tweens.SequenceCount(), 2);
  EXPECT_TRUE(Log::Contains("sequence capacity 1 reached"));
  // The second Init kept the four running tweens, so the count is 4 tweens + 2 sequences = 6.
  EXPECT_EQ(tweens.KillAll(), 6);
  EXPECT_EQ(tweens.TweenCount() + tweens.SequenceCount(), 0);
}

class Recycling : public TweenFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(Recycling, OldHandlesStayInactiveWhenTheirSlotIsReused) {
  tweens.Init(GetParam());
  float a = 0.0f, b = 0.0f;
  Tween first = FloatTo(a, 1.0f, 1.0f).SetId("first");
  first.Kill();
  // This tween may take the slot that first has just left, so the old handle must be able to tell
  // that the slot is no longer its own.
  Tween second = FloatTo(b, 8.0f, 1.0f).SetId("second");
  EXPECT_FALSE(first.IsActive());
  EXPECT_TRUE(first.Id().empty());
  first.Kill(true);  // must not reach the new tween
  first.Pause();
  Step();
  EXPECT_TRUE(second.IsActive());
  EXPECT_FLOAT_EQ(b, 2.0f);
  // The first tween was killed before any step, and the later Kill(true) must not write its end
  // value either.
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(second.Id(), "second");
}

INSTANTIATE_TEST_SUITE_P(Modes, Recycling, ::testing::Bool());

}  // namespace
}  // namespace kx::test
