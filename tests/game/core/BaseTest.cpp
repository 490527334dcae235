/*
 * Checks what Base offers to components: tween sequences, delayed actions, transform access and
 * the colour of images and texts. A test attaches a Probe to a world object or a rect, starts
 * something on it, advances the world with Step or Simulate and reads the state back. The world
 * drives the global tween engine, so nothing moves between two reads without a step. That engine
 * is shared by all tests, and CoreFixture kills its leftovers before and after each one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphics.h"
#include "game/core/Base.h"
#include "tests/game/core/CoreFixture.h"

namespace Korvex::test {
namespace {

using kx::Vec3;
using Nimbra::Core::Base;

// Adds nothing to Base, so whatever the tests observe is Base's own behaviour.
struct Probe : Base {};

// Compares axis by axis, so a failure shows which axis is off. The tolerance is for values that
// went through rotations or tweens.
void ExpectNear(Vec3 got, Vec3 want, float tol = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

class BaseTest : public CoreFixture {
 protected:
  // With rect set the object gets a rect transform, which sends the position helpers to the
  // anchored position. The default name matters to tests that look the object up again with
  // Find("Probe").
  Probe* MakeProbe(const std::string& name = "Probe", bool rect = false) {
    return Create(name, rect)->AddComponent<Probe>();
  }
  void SetTimeScale(float s) { world->time().timeScale = s; }
};

// Sequences

TEST_F(BaseTest, KillSequenceKillsEverySequenceWithTheIdAndNoOther) {
  Probe* p = MakeProbe();
  // Two sequences share an id and a third has its own, so the kill must match by id, take both and
  // spare the third.
  kx::Sequence aim1 = p->Sequence({p->MoveX(10.0f, 1.0f)}).SetId("aimS");
  kx::Sequence aim2 = p->Sequence({p->ScaleX(3.0f, 1.0f)}).SetId("aimS");
  kx::Sequence crouch = p->Sequence({p->MoveLocalY(4.0f, 1.0f)}).SetId("crouch");
  Simulate(0.5f);
  float xAtKill = p->GetPositionX();

  p->KillSequence("aimS", false);
  EXPECT_FALSE(p->ContainsSequence("aimS"));
  EXPECT_TRUE(p->ContainsSequence("crouch"));
  EXPECT_FALSE(aim1.IsActive());
  EXPECT_FALSE(aim2.IsActive());
  EXPECT_TRUE(crouch.IsActive());

  Simulate(1.0f);
  EXPECT_FLOAT_EQ(p->GetPositionX(), xAtKill);  // stopped where it was, not jumped to the end
  // A value above 2 proves that the tween was under way when it was killed; otherwise standing
  // still afterwards would prove nothing.
  EXPECT_GT(xAtKill, 2.0f);
  EXPECT_LT(p->GetScaleX(), 3.0f);
  // The probe has no parent, so the local y that was tweened can be read as world y.
  EXPECT_NEAR(p->GetPositionY(), 4.0f, 1e-4f);  // the other sequence ran on to its end
  EXPECT_FALSE(p->IsAnySequenceRunning());
}

TEST_F(BaseTest, KillSequenceWithCompleteJumpsToTheEnd) {
  Probe* p = MakeProbe();
  int completions = 0;
  p->Sequence({p->MoveX(10.0f, 1.0f)}).SetId("go").OnComplete([&] { ++completions; });
  p->Sequence({p->ScaleY(2.0f, 1.0f)}).SetId("go").OnComplete([&] { ++completions; });
  Step(3);
  // No step follows before the checks, so both end values, both completion callbacks and the
  // emptied list must be in place when KillSequence returns.
  p->KillSequence("go", true);
  EXPECT_EQ(completions, 2);
  EXPECT_FLOAT_EQ(p->GetPositionX(), 10.0f);
  EXPECT_FLOAT_EQ(p->GetScaleY(), 2.0f);
  EXPECT_FALSE(p->ContainsSequence("go"));
  EXPECT_TRUE(p->Sequences().empty());
}

TEST_F(BaseTest, FinishedSequenceLeavesTheList) {
  Probe* p = MakeProbe();
  p->Sequence({p->MoveX(2.0f, 0.25f)});
  EXPECT_TRUE(p->IsAnySequenceRunning());
  // The tween lasts 0.25 s: at 0.2 s it is still listed, at 0.3 s it has left the list.
  Simulate(0.2f);
  EXPECT_TRUE(p->IsAnySequenceRunning());
  Simulate(0.1f);
  EXPECT_FALSE(p->IsAnySequenceRunning());
  EXPECT_FLOAT_EQ(p->GetPositionX(), 2.0f);
}

TEST_F(BaseTest, PartsRunOneAfterAnother) {
  Probe* p = MakeProbe();
  std::vector<std::string> order;
  // The delay fills 0 to 0.5 s and the move 0.5 to 1.0 s, with a callback at the end of each. The
  // checks fall at 0.45, 0.55 and 1.05 s. At 0.55 s the move is a tenth of the way through, hence
  // x below 0.5.
  p->Sequence({p->Delay(0.5f), p->OnFinish([&] { order.push_back("after delay"); }), p->MoveX(1.0f, 0.5f),
               p->OnFinish([&] { order.push_back("after move"); })});
  Simulate(0.45f);
  EXPECT_TRUE(order.empty());
  EXPECT_FLOAT_EQ(p->GetPositionX(), 0.0f);
  Simulate(0.1f);
  EXPECT_EQ(order, (std::vector<std::string>{"after delay"}));
  EXPECT_LT(p->GetPositionX(), 0.5f);
  Simulate(0.5f);
  EXPECT_EQ(order, (std::vector<std::string>{"after delay", "after move"}));
  EXPECT_FLOAT_EQ(p->GetPositionX(), 1.0f);
}

TEST_F(BaseTest, PausedSequenceHoldsStillAndStillCounts) {
  Probe* p = MakeProbe();
  p->Sequence({p->MoveX(10.0f, 1.0f)}).SetId("a");
  p->Sequence({p->MoveY(10.0f, 1.0f)}).SetId("b");
  Simulate(0.25f);
  p->PauseSequence("a");
  // Pausing an id that no sequence has must leave the others alone: "b" moves on below.
  p->PauseSequence("missing");
  float x = p->GetPositionX();
  Simulate(0.25f);
  EXPECT_FLOAT_EQ(p->GetPositionX(), x);
  EXPECT_GT(p->GetPositionY(), 4.0f);
  EXPECT_TRUE(p->ContainsSequence("a"));

  // From here both are paused, "a" after 0.25 s of running and "b" after 0.5 s. A paused sequence
  // still counts as running.
  p->PauseSequences();
  float y = p->GetPositionY();
  Simulate(0.25f);
  EXPECT_FLOAT_EQ(p->GetPositionY(), y);
  EXPECT_TRUE(p->IsAnySequenceRunning());

  // Resuming by id wakes "a" alone. That brings both to 0.5 s, so the last full second is enough
  // to finish them.
  p->ResumeSequence("a");
  Simulate(0.25f);
  EXPECT_GT(p->GetPositionX(), x);
  EXPECT_FLOAT_EQ(p->GetPositionY(), y);
  p->ResumeSequences();
  Simulate(1.0f);
  EXPECT_FLOAT_EQ(p->GetPositionX(), 10.0f);
  EXPECT_FLOAT_EQ(p->GetPositionY(), 10.0f);
  EXPECT_FALSE(p->IsAnySequenceRunning());
}

TEST_F(BaseTest, DeactivationStopsSequencesWhereTheyAre) {
  Probe* p = MakeProbe();
  bool completed = false;
  kx::Sequence s = p->Sequence({p->MoveX(10.0f, 1.0f), p->OnFinish([&] { completed = true; })});
  Simulate(0.5f);
  // Deactivation kills the sequence and does not merely pause it: activating the probe again
  // resumes nothing, x stays where it was and the finish callback is not run. The bounds of 3 and
  // 7 leave room for easing around the midpoint.
  p->Deactivate();
  float x = p->GetPositionX();
  EXPECT_GT(x, 3.0f);
  EXPECT_LT(x, 7.0f);
  EXPECT_FALSE(s.IsActive());
  EXPECT_FALSE(p->IsAnySequenceRunning());
  p->Activate();
  Simulate(1.0f);
  EXPECT_FLOAT_EQ(p->GetPositionX(), x);
  EXPECT_FALSE(completed);
}

TEST_F(BaseTest, DestroyingTheOwnerEndsItsSequences) {
  Probe* p = MakeProbe();
  kx::Sequence s = p->Sequence({p->MoveX(10.0f, 1.0f)});
  Step(2);
  kx::Destroy(p->gameObject());
  // The kill is checked one step after Destroy. The handle s outlives the owner and can still be
  // asked whether its sequence is active.
  Step(1);
  EXPECT_FALSE(s.IsActive());
  Simulate(1.0f);  // nothing left writes to the freed transform (the sanitizer build checks)
}

TEST_F(BaseTest, UiSequencesRunWhilePausedAndWorldOnesFreeze) {
  Probe* screen = MakeProbe("Screen", true);
  screen->gameObject()->SetLayer(kx::Layers::UI);
  Probe* crate = MakeProbe("Crate");
  screen->Sequence({screen->MoveX(100.0f, 0.5f)});
  crate->Sequence({crate->MoveX(100.0f, 0.5f)});
  // Time stops after both sequences were started, so the freeze has to reach one that is already
  // running. The crate keeps its sequence and completes it once the scale is back at 1.
  SetTimeScale(0.0f);
  Simulate(0.6f);
  EXPECT_FLOAT_EQ(screen->GetPositionX(), 100.0f);
  EXPECT_FALSE(screen->IsAnySequenceRunning());
  EXPECT_FLOAT_EQ(crate->GetPositionX(), 0.0f);
  EXPECT_TRUE(crate->IsAnySequenceRunning());
  SetTimeScale(1.0f);
  Simulate(0.6f);
  EXPECT_FLOAT_EQ(crate->GetPositionX(), 100.0f);
}

// Delayed actions

TEST_F(BaseTest, DelayZeroRunsOnTheNextFrame) {
  Probe* p = MakeProbe();
  Step(1);
  int runs = 0;
  p->DelayAction(
      0.0f, [&] { ++runs; }, false);
  // Even a delay of zero must not run the action inside DelayAction itself; it waits for the next
  // step and then runs once.
  EXPECT_EQ(runs, 0);
  Step(1);
  EXPECT_EQ(runs, 1);
  Step(5);
  EXPECT_EQ(runs, 1);
}

TEST_F(BaseTest, DelayMustBePassedStrictly) {
  Probe* p = MakeProbe();
  constexpr float dt = 0.25f;  // exact in binary, so the sums are exact too
  Step(1, dt);
  int runs = 0;
  p->DelayAction(
      0.5f, [&] { ++runs; }, false);
  Step(2, dt);  // 0.5 s have passed, not more
  EXPECT_EQ(runs, 0);
  // The elapsed time goes 0.25, 0.5, 0.75. Since 0.5 is not greater than 0.5, the third step is
  // the first to run the action.
  Step(1, dt);
  EXPECT_EQ(runs, 1);
}

TEST_F(BaseTest, DelayWaitsForScaledTimeUnlessTimeIndependent) {
  Probe* p = MakeProbe();
  Step(1);
  SetTimeScale(0.0f);
  Step(1);
  int scaled = 0, unscaled = 0;
  // With the clock stopped the elapsed scaled time stays 0, which does not exceed a delay of 0, so
  // this action waits although its delay is zero. The other one counts unscaled time and runs.
  p->DelayAction(
      0.0f, [&] { ++scaled; }, false);
  p->DelayAction(
      0.1f, [&] { ++unscaled; }, true);
  Simulate(2.0f);
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(unscaled, 1);
  SetTimeScale(1.0f);
  Step(2);
  EXPECT_EQ(scaled, 1);
}

// Runs the same pending action against four ways of ending its owner. In each of them the action
// must be dropped for good, not postponed.
TEST_F(BaseTest, DelayEndsWithItsObjectOrComponent) {
  struct Case {
    const char* what;
    std::function<void(kx::World&, Probe*)> end;
  };
  const std::vector<Case> cases = {
      {"deactivated", [](kx::World&, Probe* p) { p->Deactivate(); }},
      {"parent deactivated",
       [](kx::World& w, Probe* p) {
         kx::GameObject* parent = w.CreateGameObject("Parent");
         p->transform()->SetParent(parent->transform());
         // The parent is switched off and on again with no step between, so the probe is active
         // when time moves on. The action must therefore be dropped at the deactivation itself; a
         // later look at the active state would miss it.
         parent->SetActive(false);
         parent->SetActive(true);
       }},
      {"component destroyed", [](kx::World&, Probe* p) { kx::Destroy(p); }},
      {"object destroyed", [](kx::World&, Probe* p) { kx::Destroy(p->gameObject()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Probe* p = MakeProbe();
    Step(1);
    int runs = 0;
    p->DelayAction(
        0.1f, [&] { ++runs; }, false);
    // The end has to arrive before 0.1 s have passed, or the action would run and spoil the count.
    Step(2);
    c.end(*world, p);
    // The object is looked up by name because p may be gone by now. Switching it on again shows
    // that activation does not revive the action.
    if (kx::GameObject* go = world->Find("Probe"); go && !go->activeSelf()) go->SetActive(true);
    Simulate(0.5f);
    EXPECT_EQ(runs, 0);
    // Each round removes its objects, so that Find in the next round returns the new probe and not
    // an old one.
    if (kx::GameObject* go = world->Find("Probe")) world->DestroyImmediate(go);
    if (kx::GameObject* go = world->Find("Parent")) world->DestroyImmediate(go);
  }
}

// Transform helpers

TEST_F(BaseTest, RectPositionIsTheAnchoredPosition) {
  Probe* p = MakeProbe("Panel", true);
  p->gameObject()->rectTransform()->SetAnchoredPosition({1.0f, 2.0f});
  // On a rect, world and local setters write the same anchored position. Starting from (1, 2), x =
  // 5 gives (5, 2), and the local y = -3 then gives (5, -3). The getters fill z with 0.
  p->SetPositionX(5.0f);
  EXPECT_EQ(p->gameObject()->rectTransform()->AnchoredPosition(), kx::Vec2(5.0f, 2.0f));
  EXPECT_EQ(p->GetPosition(), Vec3(5.0f, 2.0f, 0.0f));
  EXPECT_EQ(p->GetLocalPosition(), Vec3(5.0f, 2.0f, 0.0f));
  p->SetLocalPositionY(-3.0f);
  EXPECT_EQ(p->gameObject()->rectTransform()->AnchoredPosition(), kx::Vec2(5.0f, -3.0f));
  p->Sequence({p->Move(Vec3(9.0f, 7.0f, 0.0f), 0.2f)});
  Simulate(0.3f);
  EXPECT_EQ(p->gameObject()->rectTransform()->AnchoredPosition(), kx::Vec2(9.0f, 7.0f));
}

TEST_F(BaseTest, ZOnARectIsNotImplemented) {
  Probe* p = MakeProbe("Panel", true);
  // MoveZ and MoveLocalZ are expected to throw as soon as the tween is made, before any sequence
  // runs it.
  const std::vector<std::pair<const char*, std::function<void()>>> ops = {
      {"GetPositionZ", [p] { p->GetPositionZ(); }},
      {"GetLocalPositionZ", [p] { p->GetLocalPositionZ(); }},
      {"SetPositionZ", [p] { p->SetPositionZ(1.0f); }},
      {"SetLocalPositionZ", [p] { p->SetLocalPositionZ(1.0f); }},
      {"MoveZ", [p] { p->MoveZ(1.0f, 1.0f); }},
      {"MoveLocalZ", [p] { p->MoveLocalZ(1.0f, 1.0f); }},
  };
  for (auto& [name, op] : ops) {
    SCOPED_TRACE(name);
    // EXPECT_THROW would check the type alone. Catching by hand lets the message be compared
    // exactly, so a change of its wording fails here.
    try {
      op();
      ADD_FAILURE() << "no exception";
    } catch (const kx::NotImplementedException& e) {
      EXPECT_STREQ(e.what(), "RectTransfrom does not have anchoredPosition.z");
    }
  }
  // A world object has a z like any other axis.
  Probe* w = MakeProbe();
  w->SetPositionZ(4.0f);
  EXPECT_FLOAT_EQ(w->GetPositionZ(), 4.0f);
}

TEST_F(BaseTest, SingleAxisWritesKeepTheOtherAxes) {
  Probe* p = MakeProbe();
  p->SetPosition(Vec3(1, 2, 3));
  p->SetPositionY(9.0f);
  EXPECT_EQ(p->GetPosition(), Vec3(1, 9, 3));
  p->SetScale(2.0f);
  p->SetScaleZ(5.0f);
  EXPECT_EQ(p->GetScale(), Vec3(2, 2, 5));
  // The angles go from (10, 30, 20) to (10, 60, 20) and then to (10, 60, 45). World and local
  // angles agree because the probe has no parent.
  p->SetRotation(Vec3(10, 30, 20));
  p->SetRotationY(60.0f);
  ExpectNear(p->GetEulerRotation(), Vec3(10, 60, 20));
  p->SetLocalRotationZ(45.0f);
  ExpectNear(p->GetLocalEulerRotation(), Vec3(10, 60, 45));
}

TEST_F(BaseTest, WorldAndLocalDifferUnderAParent) {
  kx::GameObject* parent = Create("Parent");
  parent->transform()->SetPosition(Vec3(10, 0, 0));
  Probe* p = MakeProbe();
  p->transform()->SetParent(parent->transform(), false);
  // The parent stands at x = 10, so local 1 reads as world 11, and world 0 is stored as local -10.
  // Unparenting keeps the world position: x stays 0 and does not become -10.
  p->SetLocalPositionX(1.0f);
  EXPECT_FLOAT_EQ(p->GetPositionX(), 11.0f);
  p->SetPositionX(0.0f);
  EXPECT_FLOAT_EQ(p->GetLocalPositionX(), -10.0f);
  p->Unparent();
  EXPECT_EQ(p->transform()->Parent(), nullptr);
  EXPECT_FLOAT_EQ(p->GetPositionX(), 0.0f);
}

TEST_F(BaseTest, RotateYKeepsTheOtherEulerComponents) {
  Probe* p = MakeProbe();
  p->SetRotation(Vec3(10, 0, 20));
  p->Sequence({p->RotateY(90.0f, 1.0f)});
  // The midpoint is checked because x and z could drift on the way and still be right at the end.
  Simulate(0.5f);
  Vec3 mid = p->GetEulerRotation();
  EXPECT_NEAR(mid.x, 10.0f, 1e-2f);
  EXPECT_NEAR(mid.z, 20.0f, 1e-2f);
  EXPECT_GT(mid.y, 30.0f);
  EXPECT_LT(mid.y, 60.0f);
  Simulate(0.6f);
  ExpectNear(p->GetEulerRotation(), Vec3(10, 90, 20), 1e-2f);
}

TEST_F(BaseTest, EulerRotateTakesTheShortWay) {
  Probe* p = MakeProbe();
  p->SetRotation(Vec3(0, 350, 0));
  p->Sequence({p->Rotate(Vec3(0, 10, 0), 1.0f)});
  Simulate(0.5f);
  // From 350 to 10 the short way is 20 degrees through 360, so halfway the angle is near 0 and may
  // read just under 360 or just above 0. The long way would pass 180.
  float y = p->GetRotationY();
  EXPECT_TRUE(y > 355.0f || y < 5.0f) << y;
  Simulate(0.6f);
  EXPECT_NEAR(p->GetRotationY(), 10.0f, 1e-2f);
}

TEST_F(BaseTest, ScaleTweensReachTheirEnds) {
  Probe* p = MakeProbe();
  // The second part starts from (3, 3, 3) and changes y alone, giving (3, 1, 3) after 0.4 s.
  p->Sequence({p->Scale(3.0f, 0.2f), p->ScaleY(1.0f, 0.2f)});
  Simulate(0.5f);
  ExpectNear(p->GetScale(), Vec3(3, 1, 3));
}

// Look

TEST_F(BaseTest, FadeChangesOnlyTheAlphaOfTheImage) {
  Probe* p = MakeProbe("Icon", true);
  auto* image = p->gameObject()->AddComponent<kx::Image>();
  auto* text = p->gameObject()->AddComponent<kx::Text>();
  image->color = kx::Color(0.2f, 0.4f, 0.6f, 1.0f);
  text->color = kx::Color(1, 1, 1, 1);
  p->Sequence({p->Fade(0.0f, 0.5f)});
  Simulate(0.25f);
  EXPECT_GT(p->GetFade(), 0.3f);
  EXPECT_LT(p->GetFade(), 0.7f);
  Simulate(0.3f);
  EXPECT_EQ(image->color, kx::Color(0.2f, 0.4f, 0.6f, 0.0f));
  EXPECT_EQ(text->color, kx::Color(1, 1, 1, 1));  // the image wins when both are there
}

TEST_F(BaseTest, LookFallsBackToTheText) {
  Probe* p = MakeProbe("Label", true);
  auto* text = p->gameObject()->AddComponent<kx::Text>();
  p->SetColor(kx::Color(1, 0, 0, 1));
  // SetFade replaces the alpha and keeps the red set before it. The later Color tween, by
  // contrast, carries all four channels to the target, alpha included.
  p->SetFade(0.5f);
  EXPECT_EQ(text->color, kx::Color(1, 0, 0, 0.5f));
  EXPECT_EQ(p->GetColor(), kx::Color(1, 0, 0, 0.5f));
  p->Sequence({p->Color(kx::Color(0, 0, 1, 1), 0.2f)});
  Simulate(0.3f);
  EXPECT_EQ(text->color, kx::Color(0, 0, 1, 1));
}

TEST_F(BaseTest, LookWithoutImageOrTextIsNotImplemented) {
  Probe* p = MakeProbe();
  // No step is taken here: Fade and Color must fail when the tween is made, not later while a
  // sequence runs.
  EXPECT_THROW(p->Fade(0.0f, 1.0f), kx::NotImplementedException);
  EXPECT_THROW(p->Color(kx::Color::Red(), 1.0f), kx::NotImplementedException);
  EXPECT_THROW(p->GetFade(), kx::NotImplementedException);
  EXPECT_THROW(p->SetFade(1.0f), kx::NotImplementedException);
  EXPECT_THROW(p->GetColor(), kx::NotImplementedException);
  EXPECT_THROW(p->SetColor(kx::Color::Red()), kx::NotImplementedException);
}

}  // namespace
}  // namespace Korvex::test
