/*
 * Builds animators from JSON graphs and checks what they do over time: events fired, poses
 * blended, clocks followed, parameters handled, IK goals reached and runs repeated. The four suite
 * names are aliases of one fixture, so the tests share the same helpers and members such as world
 * and receiver. A test hands its graph to Animated, adds bones under the returned animator's
 * transform where it needs them, and then moves time. Step and Simulate run the world in frames,
 * while Advance gives one animator an exact time step. Results are read back from the receiver's
 * recorded calls, the bone transforms, the state info or the log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/animation/AnimFixture.h"

namespace kx::test {
namespace {

using json = nlohmann::json;
using AnimatorEvents = AnimWorld;
using AnimatorPose = AnimWorld;
using AnimatorIK = AnimWorld;
using AnimatorRun = AnimWorld;

// Wraps a clip in a minimal graph: one layer holding one state, with no parameters or transitions.
// The clip is embedded in the state; a test that checks a clip's name lists it under "clips"
// instead and refers to it by that name.
json OneState(json clip) {
  return {{"layers", {{{"name", "Base"}, {"states", {{{"name", "S"}, {"clip", clip}}}}}}}};
}

// The events are listed out of order on purpose, and the receiver must still see them in time
// order. The list also mixes the "time" and "seconds" keys, which agree here because the clip is
// one second long.
TEST_F(AnimatorEvents, FireOnceEachAtTheirClipTimes) {
  json clip = {{"length", 1.0},
               {"events",
                {{{"time", 0.25}, {"function", "Early"}},
                 {{"seconds", 0.5}, {"function", "Middle"}},
                 {{"time", 1.0}, {"function", "End"}},
                 {{"time", 0.0}, {"function", "Start"}}}}};
  Animator* a = Animated(OneState(clip), {"Early", "Middle", "End", "Start"});
  // Three seconds is three clip lengths, yet exactly four calls are expected: a clip without
  // "loop" must not fire its events again.
  Simulate(3.0f);
  ASSERT_EQ(receiver->calls.size(), 4u);
  const char* order[] = {"Start", "Early", "Middle", "End"};
  const float at[] = {0.0f, 0.25f, 0.5f, 1.0f};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(receiver->calls[i].operation, order[i]);
    // Fired on the frame whose play head first reaches the time.
    EXPECT_GE(receiver->calls[i].time + 1e-4f, at[i]) << order[i];
    // With the check above, this allows a call from the event's time up to one frame later. The
    // 1e-4 absorbs rounding in the summed frame times.
    EXPECT_LT(receiver->calls[i].time, at[i] + kFrame + 1e-4f) << order[i];
  }
  // The normalized time keeps counting past 1 after a clip that does not loop has ended, so it
  // reaches about 3 here.
  EXPECT_GT(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 2.9f);
}

// One frame rate to try: frames steps of dt seconds each. The totals, such as 2.1 s for 21 steps
// of 0.1, stay clear of the moments an event is due, so rounding cannot change the expected count.
struct LoopCase {
  float dt;
  int frames;
};

TEST_F(AnimatorEvents, LoopingClipFiresOncePerPassAtAnyFrameTime) {
  // A 0.5 s loop with an event at its middle: the event is due at 0.25 + 0.5 k seconds.
  const LoopCase cases[] = {{1.0f / 60.0f, 120}, {0.1f, 21}, {1.0f / 3.0f, 7}, {0.03f, 100}};
  for (const LoopCase& c : cases) {
    Animator* a = Animated(
        OneState({{"length", 0.5}, {"loop", true}, {"events", {{{"time", 0.5}, {"function", "Step"}}}}}),
        {"Step"});
    float total = 0.0f;
    for (int i = 0; i < c.frames; ++i) {
      a->Advance(c.dt);
      total += c.dt;
    }
    // Counts the due times up to total. For 21 steps of 0.1 s, (2.1 - 0.25) / 0.5 is 3.7, which
    // gives 3 + 1 = 4 events, at 0.25, 0.75, 1.25 and 1.75 s. The count is for this case alone, so
    // receiver must not carry calls over from the previous one.
    int expected = static_cast<int>(std::floor((total - 0.25f) / 0.5f)) + 1;
    EXPECT_EQ(receiver->Count("Step"), expected) << "dt " << c.dt;
    world->Destroy(a->gameObject());
    Step();
  }
}

// A step longer than the clip must not skip passes. Events at both ends of the clip show how the
// seam between two passes is counted: the end of one and the start of the next both fire.
TEST_F(AnimatorEvents, OneHugeStepFiresEveryPassItCovers) {
  Animator* a = Animated(
      OneState(
          {{"length", 0.5},
           {"loop", true},
           {"events", {{{"time", 0.0}, {"function", "Begin"}}, {{"time", 1.0}, {"function", "Finish"}}}}}),
      {"Begin", "Finish"});
  a->Advance(5.0f);  // ten passes
  EXPECT_EQ(receiver->Count("Finish"), 10);
  EXPECT_EQ(receiver->Count("Begin"), 11);  // the start of each pass, the eleventh begun at 5.0 s
  ASSERT_GE(receiver->calls.size(), 2u);
  EXPECT_EQ(receiver->calls[0].operation, "Begin");
  // The step before ended exactly on the start of a pass and already fired its Begin. Moving on
  // from there must not fire it a second time.
  a->Advance(0.1f);
  EXPECT_EQ(receiver->Count("Begin"), 11);
}

// An event goes to both receivers on the object, not just the first one that accepts it. The clip
// does not loop and 0.5 s passes 0.1 s once, so one call each is expected.
TEST_F(AnimatorEvents, CarryTheirArgumentAndReachEveryComponent) {
  Animator* a = Animated(
      OneState({{"length", 1.0}, {"events", {{{"time", 0.1}, {"function", "Hit"}, {"float", 2.5}}}}}),
      {"Hit"});
  auto* second = a->gameObject()->AddComponent<EventReceiver>();
  second->accepts = {"Hit"};
  Simulate(0.5f);
  ASSERT_EQ(receiver->calls.size(), 1u);
  ASSERT_EQ(second->calls.size(), 1u);
  EXPECT_EQ(receiver->calls[0].arg.kind, OperationArg::Kind::Float);
  EXPECT_FLOAT_EQ(receiver->calls[0].arg.f, 2.5f);
}

// The event is due at 0.1, 0.3, 0.5, 0.7 and 0.9 s, five times within the second, but the log must
// hold a single warning for it.
TEST_F(AnimatorEvents, WithoutAReceiverWarnsOnceNamingEventAndClip) {
  json clip = {{"length", 0.2}, {"loop", true}, {"events", {{{"time", 0.5}, {"function", "Nobody"}}}}};
  json g = {{"clips", {{"walk", clip}}},
            {"layers", {{{"name", "Base"}, {"states", {{{"name", "Walk"}, {"clip", "walk"}}}}}}}};
  Animated(g);
  Simulate(1.0f);
  size_t hits = 0;
  // The comparison yields 0 or 1, so the sum is the number of matching log entries.
  for (auto& e : Log::Entries()) hits += e.message.find("event 'Nobody' of clip 'walk'") != std::string::npos;
  EXPECT_EQ(hits, 1u);
}

// Shout is entered by the trigger and left by time alone: its way back has an exitTime of 1.0 and
// no condition, so it is taken once the 0.5 s clip has played through.
TEST_F(AnimatorEvents, StateEnterAndExitHooksRunWithTheAnimator) {
  json g = {
      {"parameters", {{{"name", "Go"}, {"type", "trigger"}}}},
      {"layers",
       {{{"name", "Base"},
         {"states",
          {{{"name", "Idle"}, {"transitions", {{{"to", "Shout"}, {"conditions", {{{"parameter", "Go"}}}}}}}},
           {{"name", "Shout"},
            {"clip", {{"length", 0.5}}},
            {"transitions", {{{"to", "Idle"}, {"exitTime", 1.0}}}}}}}}}}};
  Animator* a = Animated(g);
  int enters = 0, exits = 0;
  Animator* seen = nullptr;
  ASSERT_TRUE(a->AddStateEnterHook(0, "Shout", [&](Animator& an, int layer) {
    ++enters;
    seen = &an;
    EXPECT_EQ(layer, 0);
  }));
  ASSERT_TRUE(a->AddStateExitHook(0, "Shout", [&](Animator&, int) { ++exits; }));
  // Adding a hook to a state that the layer does not have is refused with false, so a misspelled
  // name can be noticed by the caller.
  EXPECT_FALSE(a->AddStateEnterHook(0, "Nope", [](Animator&, int) {}));
  // No hook may run while the animator stays in Idle; the trigger has not been set yet.
  Step(5);
  EXPECT_EQ(enters, 0);
  a->SetTrigger("Go");
  Step();
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(seen, a);
  Simulate(1.0f);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(StateName(a), "Idle");
}

// Keys are offsets, not absolute poses. The rotation is multiplied on the right of the rest
// rotation, so it turns in the bone's own rest frame, and the position is added to the rest
// position.
TEST_F(AnimatorPose, KeyframesAreSampledAndOffsetFromTheRestPose) {
  json clip = {
      {"length", 1.0},
      {"bones",
       {{"Spine",
         {{{"t", 0.0}, {"rot", {0, 0, 0}}}, {{"t", 0.5}, {"rot", {0, 90, 0}}, {"pos", {0, 1, 0}}}}}}}};
  Animator* a = Animated(OneState(clip));
  // The bone is created and posed after the animator but before the first Advance. That order
  // matters, because the pose it has by then is the rest pose the keys are applied to.
  Transform* spine = Bone(a->transform(), "Spine", Vec3(0, 1, 0));
  spine->SetLocalRotation(Quat::Euler(10, 0, 0));
  a->Advance(0.25f);
  Quat expected = Quat::Euler(10, 0, 0) * Quat::Euler(0, 45, 0);
  EXPECT_NEAR(Quat::Angle(spine->LocalRotation(), expected), 0.0f, 0.1f);
  // The first key has no position and counts as a zero offset. Halfway to the second key the
  // offset is 0.5, so y is 1 + 0.5 = 1.5.
  EXPECT_NEAR(spine->LocalPosition().y, 1.5f, 1e-4f);
  a->Advance(0.5f);  // past the last key: held
  EXPECT_NEAR(Quat::Angle(spine->LocalRotation(), Quat::Euler(10, 0, 0) * Quat::Euler(0, 90, 0)), 0.0f, 0.1f);
  // The offset is applied to the rest pose again, not to the last frame's result: 1 + 1 = 2, where
  // stacking on the earlier 1.5 would give 2.5.
  EXPECT_NEAR(spine->LocalPosition().y, 2.0f, 1e-4f);
}

// Both states hold a constant head rotation, 0 and 80 degrees about y, so the head's angle reads
// directly as the blend weight: 20 degrees means a quarter of the way to B.
TEST_F(AnimatorPose, CrossFadeBlendsOverTheTransitionDuration) {
  json still = {{"length", 1.0}, {"loop", true}, {"bones", {{"Head", {{{"t", 0.0}, {"rot", {0, 0, 0}}}}}}}};
  json turned = {{"length", 1.0}, {"loop", true}, {"bones", {{"Head", {{{"t", 0.0}, {"rot", {0, 80, 0}}}}}}}};
  json g = {{"parameters", {{{"name", "Turn"}, {"type", "bool"}}}},
            {"layers",
             {{{"name", "Base"},
               {"states",
                {{{"name", "A"},
                  {"clip", still},
                  {"transitions",
                   {{{"to", "B"},
                     {"duration", 0.4},
                     {"conditions", {{{"parameter", "Turn"}, {"mode", "true"}}}}}}}},
                 {{"name", "B"}, {"clip", turned}}}}}}}};
  Animator* a = Animated(g);
  Transform* head = Bone(a->transform(), "Head");
  a->Advance(0.1f);
  a->SetBool("Turn", true);
  a->Advance(0.1f);  // starts the fade
  EXPECT_TRUE(a->IsInTransition(0));
  EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("B"));
  a->Advance(0.1f);  // a quarter in
  EXPECT_NEAR(Quat::Angle(head->LocalRotation(), Quat::Identity()), 20.0f, 0.5f);
  a->Advance(0.1f);
  EXPECT_NEAR(Quat::Angle(head->LocalRotation(), Quat::Identity()), 40.0f, 0.5f);
  // The step that started the fade did not count towards its 0.4 s. The steps after it do: 0.1 +
  // 0.1 + 0.2 completes the fade.
  a->Advance(0.2f);
  EXPECT_FALSE(a->IsInTransition(0));
  EXPECT_EQ(StateName(a), "B");
  EXPECT_NEAR(Quat::Angle(head->LocalRotation(), Quat::Identity()), 80.0f, 0.5f);
  // A fade requested from code behaves differently from one started by a condition: the next
  // Advance already counts. After 0.1 of 0.2 s the head is halfway back, from 80 to 40 degrees.
  ASSERT_TRUE(a->CrossFade("A", 0.2f));
  a->Advance(0.1f);
  EXPECT_TRUE(a->IsInTransition(0));
  EXPECT_NEAR(Quat::Angle(head->LocalRotation(), Quat::Identity()), 40.0f, 0.5f);
  a->Advance(0.1f);
  EXPECT_EQ(StateName(a), "A");
  EXPECT_FALSE(a->CrossFade("Nowhere", 0.2f));
}

// Both layers animate both bones, but the upper layer's mask names RightArm alone. The arm must
// follow Aim and the leg must keep Walk's -20 degrees, although Aim has a key of 60 for it.
TEST_F(AnimatorPose, UpperLayerOverridesOnlyItsMaskedBones) {
  json walk = {{"length", 1.0},
               {"loop", true},
               {"bones",
                {{"RightArm", {{{"t", 0.0}, {"rot", {30, 0, 0}}}}},
                 {"LeftLeg", {{{"t", 0.0}, {"rot", {-20, 0, 0}}}}}}}};
  json aim = {{"length", 1.0},
              {"loop", true},
              {"bones",
               {{"RightArm", {{{"t", 0.0}, {"rot", {-90, 0, 0}}}}},
                {"LeftLeg", {{{"t", 0.0}, {"rot", {60, 0, 0}}}}}}}};
  json g = {{"layers",
             {{{"name", "Base"}, {"states", {{{"name", "Walk"}, {"clip", walk}}}}},
              {{"name", "Upper"},
               {"mask", {"RightArm"}},
               {"weight", 1.0},
               {"states", {{{"name", "Aim"}, {"clip", aim}}}}}}}};
  Animator* a = Animated(g);
  Transform* arm = Bone(a->transform(), "RightArm");
  Transform* leg = Bone(a->transform(), "LeftLeg");
  a->Advance(0.1f);
  EXPECT_NEAR(Quat::Angle(arm->LocalRotation(), Quat::Euler(-90, 0, 0)), 0.0f, 0.1f);
  EXPECT_NEAR(Quat::Angle(leg->LocalRotation(), Quat::Euler(-20, 0, 0)), 0.0f, 0.1f);
  // At half weight the arm lies midway between the layers: from 30 to -90 is -120 degrees, and
  // half of that added to 30 gives -30.
  a->SetLayerWeight(1, 0.5f);
  a->Advance(0.1f);
  EXPECT_NEAR(Quat::Angle(arm->LocalRotation(), Quat::Euler(-30, 0, 0)), 0.0f, 0.2f);
}

// Four animators play the same 10 s clip side by side. Sixty steps of 0.01 s are 0.6 s, which is a
// normalized time of 0.06 at normal speed and 0.12 at double speed.
TEST_F(AnimatorRun, SpeedAndUpdateModeChooseTheClock) {
  json clip = {{"length", 10.0}};
  Animator* normal = Animated(OneState(clip));
  Animator* fast = Animated(OneState(clip));
  fast->speed = 2.0f;
  Animator* unscaled = Animated(OneState(clip));
  unscaled->updateMode = AnimatorUpdateMode::UnscaledTime;
  Animator* off = Animated(OneState(clip));
  off->SetEnabled(false);
  Step(60, 0.01f);
  EXPECT_NEAR(normal->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.06f, 1e-4f);
  EXPECT_NEAR(fast->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.12f, 1e-4f);
  EXPECT_EQ(off->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
  // With the time scale at 0 the normal animator must stay at 0.06, while the unscaled one gains
  // another 0.6 s and reaches 0.12.
  Time::SetTimeScale(0.0f);
  Step(60, 0.01f);
  EXPECT_NEAR(normal->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.06f, 1e-4f);
  EXPECT_NEAR(unscaled->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.12f, 1e-4f);
  // The time scale is set through a static call and is not tied to this test's animators, so it is
  // put back for the tests that follow. The checks above are EXPECT, which do not return early and
  // skip this line.
  Time::SetTimeScale(1.0f);
}

// The clip's velocity of 2 along z is turned by the object's rotation, so it becomes motion along
// world x. In half a second that is 1 unit, applied to the object only in the second round.
TEST_F(AnimatorRun, RootMotionMovesTheObjectOnlyWhenSwitchedOn) {
  json clip = {{"length", 1.0}, {"loop", true}, {"rootVelocity", {0, 0, 2}}};
  for (bool on : {false, true}) {
    Animator* a = Animated(OneState(clip));
    a->applyRootMotion = on;
    a->transform()->SetRotation(Quat::Euler(0, 90, 0));  // facing +x
    Simulate(0.5f);
    // The frame's motion is reported whether or not it is applied, so code can read deltaPosition
    // and move the object itself.
    EXPECT_NEAR(a->deltaPosition().x, 2.0f * kFrame, 1e-4f);
    EXPECT_NEAR(a->transform()->Position().x, on ? 1.0f : 0.0f, 0.05f) << on;
    world->Destroy(a->gameObject());
    Step();
  }
}

// Names and their hashes must reach the same stored value, in both directions: written by hash and
// read by name, then the reverse. The state has no clip, which a graph may leave out.
TEST_F(AnimatorRun, ParametersByNameAndByHashAreTheSame) {
  json g = {{"parameters",
             {{{"name", "Forward"}, {"type", "float"}, {"default", 0.5}},
              {{"name", "WeaponMode"}, {"type", "int"}, {"default", -1}},
              {{"name", "IsRun"}, {"type", "bool"}, {"default", true}}}},
            {"layers", {{{"name", "Base"}, {"states", {{{"name", "S"}}}}}}}};
  Animator* a = Animated(g);
  EXPECT_FLOAT_EQ(a->GetFloat("Forward"), 0.5f);
  EXPECT_EQ(a->GetInteger("WeaponMode"), -1);
  EXPECT_TRUE(a->GetBool("IsRun"));
  const int forward = Animator::StringToHash("Forward");
  EXPECT_NE(forward, Animator::StringToHash("Strafe"));
  a->SetFloat(forward, 0.8f);
  EXPECT_FLOAT_EQ(a->GetFloat("Forward"), 0.8f);
  a->SetInteger("WeaponMode", 0);
  EXPECT_EQ(a->GetInteger(Animator::StringToHash("WeaponMode")), 0);
  EXPECT_TRUE(a->HasParameter(forward));
  EXPECT_FALSE(a->HasParameter(Animator::StringToHash("Missing")));
}

// Each mistake is made three times and must be logged once, so a bad call made every frame does
// not flood the log. "Forwrad" is misspelled on purpose.
TEST_F(AnimatorRun, WrongParameterNamesAndTypesWarnOnceByName) {
  json g = {{"parameters", {{{"name", "Forward"}, {"type", "float"}}}},
            {"layers", {{{"name", "Base"}, {"states", {{{"name", "S"}}}}}}}};
  Animator* a = Animated(g);
  for (int i = 0; i < 3; ++i) {
    a->SetFloat("Forwrad", 1.0f);
    a->SetBool("Forward", true);
  }
  // The rejected SetBool must leave the float untouched. Without a "default" in the graph it is
  // still 0.
  EXPECT_FLOAT_EQ(a->GetFloat("Forward"), 0.0f);
  size_t missing = 0, typed = 0;
  for (auto& e : Log::Entries()) {
    missing += e.message.find("SetFloat: no parameter 'Forwrad'") != std::string::npos;
    typed += e.message.find("SetBool: parameter 'Forward' is a float") != std::string::npos;
  }
  EXPECT_EQ(missing, 1u);
  EXPECT_EQ(typed, 1u);
}

// The base layer gets the IK pass without asking for it, and Upper gets it through "ikPass". Face
// has no such key and must be left out, which gives the layers 0 and 1.
TEST_F(AnimatorIK, PassCallsEachIKLayerThenReachesTheHandGoal) {
  json g = {{"layers",
             {{{"name", "Base"}, {"states", {{{"name", "S"}}}}},
              {{"name", "Upper"}, {"ikPass", true}, {"states", {{{"name", "S"}}}}},
              {{"name", "Face"}, {"states", {{{"name", "S"}}}}}}}};
  Animator* a = Animated(g);
  Transform* arm = Bone(a->transform(), "LeftArm", Vec3(-0.3f, 1.4f, 0));
  Transform* fore = Bone(arm, "LeftForeArm", Vec3(0, -0.3f, 0));
  Transform* hand = Bone(fore, "LeftHand", Vec3(0, -0.3f, 0));
  // The goal is 0.45 from the shoulder (offsets -0.2, -0.2 and 0.35), within the 0.6 that two
  // segments of 0.3 can reach. The arm hangs straight at rest, so the elbow has to bend to get
  // there.
  Vec3 goal(-0.5f, 1.2f, 0.35f);
  a->SetIKPosition(AvatarIKGoal::LeftHand, goal);
  a->SetIKPositionWeight(AvatarIKGoal::LeftHand, 1.0f);
  a->SetIKRotation(AvatarIKGoal::LeftHand, Quat::Euler(0, 45, 0));
  a->SetIKRotationWeight(AvatarIKGoal::LeftHand, 1.0f);
  Step();
  EXPECT_EQ(receiver->ikLayers, (std::vector<int>{0, 1}));
  EXPECT_NEAR(Vec3::Distance(hand->Position(), goal), 0.0f, 1e-3f);
  // IK may rotate the bones but not stretch them: both segments keep their length of 0.3.
  EXPECT_NEAR(Vec3::Distance(arm->Position(), fore->Position()), 0.3f, 1e-4f);
  EXPECT_NEAR(Vec3::Distance(fore->Position(), hand->Position()), 0.3f, 1e-4f);
  EXPECT_NEAR(Quat::Angle(hand->Rotation(), Quat::Euler(0, 45, 0)), 0.0f, 0.1f);
}

// The two parts cover a goal within reach at half weight and one far beyond reach at full weight.
TEST_F(AnimatorIK, PartialWeightReachesPartWayAndOutOfReachStretchesToward) {
  Animator* a = Animated(OneState({{"length", 1.0}}));
  Transform* arm = Bone(a->transform(), "RightArm", Vec3(0.3f, 1.4f, 0));
  Transform* fore = Bone(arm, "RightForeArm", Vec3(0, -0.3f, 0));
  Transform* hand = Bone(fore, "RightHand", Vec3(0, -0.3f, 0));
  Vec3 rest = hand->Position();
  Vec3 goal(0.3f, 1.2f, 0.4f);
  a->SetIKPosition(AvatarIKGoal::RightHand, goal);
  a->SetIKPositionWeight(AvatarIKGoal::RightHand, 0.5f);
  a->Advance(kFrame);
  // Half weight moves the hand halfway along the line from rest to goal: from (0.3, 0.8, 0)
  // towards (0.3, 1.2, 0.4) that is (0.3, 1.0, 0.2).
  EXPECT_NEAR(Vec3::Distance(hand->Position(), Vec3::Lerp(rest, goal, 0.5f)), 0.0f, 1e-3f);
  // This goal is 5 units straight ahead of the shoulder. The arm can only point at it fully
  // extended, so the hand ends 0.3 + 0.3 = 0.6 away, in the forward direction.
  a->SetIKPosition(AvatarIKGoal::RightHand, Vec3(0.3f, 1.4f, 5.0f));
  a->SetIKPositionWeight(AvatarIKGoal::RightHand, 1.0f);
  a->Advance(kFrame);
  Vec3 reach = hand->Position() - arm->Position();
  EXPECT_NEAR(reach.Magnitude(), 0.6f, 1e-3f);
  EXPECT_NEAR(Vec3::Angle(reach, Vec3::Forward()), 0.0f, 0.5f);
}

TEST_F(AnimatorIK, LookAtTurnsTheHeadByWeight) {
  Animator* a = Animated(OneState({{"length", 1.0}}));
  Transform* head = Bone(a->transform(), "Head", Vec3(0, 1.7f, 0));
  // The target is at the head's own height, so facing it is a pure turn about y with no tilt.
  a->SetLookAtPosition(Vec3(10, 1.7f, 0));  // to the right
  a->SetLookAtWeight(1.0f);
  a->Advance(kFrame);
  EXPECT_NEAR(Vec3::Angle(head->Forward(), Vec3::Right()), 0.0f, 0.1f);
  a->SetLookAtWeight(0.0f);
  // The clip has no bones that would bring the head back, so it is reset by hand. The check then
  // shows that weight 0 adds no turn.
  head->SetLocalRotation(Quat::Identity());
  a->Advance(kFrame);
  EXPECT_NEAR(Vec3::Angle(head->Forward(), Vec3::Forward()), 0.0f, 0.1f);
}

// Plays the same input twice in one world and compares the recordings. The second run starts at a
// later world time, so a result that depended on absolute time or on leftovers from the first run
// would show up as a difference.
TEST_F(AnimatorRun, ReplaysExactly) {
  json walk = {
      {"length", 0.8},
      {"loop", true},
      {"events", {{{"time", 0.3}, {"function", "Foot"}}, {{"time", 0.8}, {"function", "Foot"}}}},
      {"bones", {{"LeftLeg", {{{"t", 0.0}, {"rot", {30, 0, 0}}}, {{"t", 0.5}, {"rot", {-30, 0, 0}}}}}}}};
  json g = {
      {"parameters", {{{"name", "Forward"}, {"type", "float"}}, {{"name", "Die"}, {"type", "trigger"}}}},
      {"layers",
       {{{"name", "Base"},
         {"states",
          {{{"name", "Idle"},
            {"transitions",
             {{{"to", "Walk"},
               {"duration", 0.25},
               {"conditions", {{{"parameter", "Forward"}, {"mode", "Greater"}, {"threshold", 0.1}}}}}}}},
           {{"name", "Walk"}, {"clip", walk}, {"speedParameter", "Forward"}},
           {{"name", "Dead"},
            {"clip", {{"length", 1.0}, {"bones", {{"LeftLeg", {{{"t", 1.0}, {"rot", {90, 0, 0}}}}}}}}}}}},
         {"anyState", {{{"to", "Dead"}, {"duration", 0.2}, {"conditions", {{{"parameter", "Die"}}}}}}}}}}};
  // Builds a fresh animator, plays 240 frames and returns five floats per frame, plus the footstep
  // count at the end: 1201 values.
  auto run = [&]() {
    Animator* a = Animated(g, {"Foot"});
    Transform* leg = Bone(a->transform(), "LeftLeg");
    std::vector<float> trace;
    for (int f = 0; f < 240; ++f) {
      // Swings between 0 and 1. The first value, 0.5, is above the 0.1 threshold, so Idle leaves
      // for Walk at once; after that the same parameter varies Walk's playback speed.
      a->SetFloat("Forward", 0.5f + 0.5f * std::sin(static_cast<float>(f) * 0.05f));
      // Leaves 40 frames for the 0.2 s fade from any state into Dead, which the check after the
      // loop expects to be complete.
      if (f == 200) a->SetTrigger("Die");
      Step();
      Quat q = leg->LocalRotation();
      trace.insert(trace.end(), {q.x, q.y, q.z, q.w, a->GetCurrentAnimatorStateInfo(0).normalizedTime});
    }
    trace.push_back(static_cast<float>(receiver->Count("Foot")));
    EXPECT_EQ(StateName(a), "Dead");
    world->Destroy(a->gameObject());
    Step();
    return trace;
  };
  std::vector<float> first = run(), second = run();
  ASSERT_EQ(first.size(), second.size());
  // Compares bytes, not values within a tolerance, so even a difference in the last bit of one
  // float fails.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
  EXPECT_GT(first.back(), 3.0f);  // footsteps did happen
}

}  // namespace
}  // namespace kx::test
