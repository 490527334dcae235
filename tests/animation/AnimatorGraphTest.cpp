/*
 * Checks the animator's rules on small graphs written as JSON in the code, so that no test depends
 * on a content file. A graph goes through Animated, which parses it and puts an animator and an
 * event receiver on a new object; the test then writes parameters, moves time on and reads the
 * current state. Time moves either through the world, with Step and Simulate, or by calling
 * Advance on the animator when a test needs one step of a chosen size. The last test needs no
 * world: it hands faulty graphs to the parser and looks at the error text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/animation/AnimFixture.h"

namespace kx::test {
namespace {

using json = nlohmann::json;
using AnimatorGraph = AnimWorld;

json Param(const char* name, const char* type) { return {{"name", name}, {"type", type}}; }
// Writes a threshold for every mode, so the bool cases carry a 0 there. Conditions on triggers are
// written out by hand with the parameter name alone.
json Cond(const char* p, const char* mode, float threshold) {
  return {{"parameter", p}, {"mode", mode}, {"threshold", threshold}};
}

// One condition with a parameter value, and whether the transition from A to B should then fire.
struct ConditionCase {
  const char* type;
  const char* mode;
  float threshold;
  float value;  // written with the parameter's own setter
  bool moves;
};

// Nearly every comparison is tried on both sides of its limit, and Greater and Less also at the
// limit itself: 0.5 is not greater than 0.5, so the animator stays in A. The graph names no
// default state, so it starts in A, the first in the list.
TEST_F(AnimatorGraph, TransitionsFollowParameterConditions) {
  const ConditionCase cases[] = {
      {"float", "Greater", 0.5f, 0.6f, true},
      {"float", "Greater", 0.5f, 0.5f, false},
      {"float", "Less", 0.5f, 0.4f, true},
      {"float", "Less", 0.5f, 0.5f, false},
      {"int", "Equals", 2, 2, true},
      {"int", "Equals", 2, 3, false},
      {"int", "NotEquals", -1, 0, true},
      {"int", "NotEquals", -1, -1, false},
      {"int", "Greater", 1, 2, true},
      {"int", "Greater", 1, 1, false},
      {"int", "Less", 1, 0, true},
      {"int", "Less", 1, 1, false},
      {"bool", "true", 0, 1, true},
      {"bool", "true", 0, 0, false},
      {"bool", "false", 0, 0, true},
      {"bool", "false", 0, 1, false},
  };
  for (const ConditionCase& c : cases) {
    json g = {{"parameters", {Param("P", c.type)}},
              {"layers",
               {{{"name", "Base"},
                 {"states",
                  {{{"name", "A"},
                    {"transitions", {{{"to", "B"}, {"conditions", {Cond("P", c.mode, c.threshold)}}}}}},
                   {{"name", "B"}}}}}}}};
    Animator* a = Animated(g);
    // Start from a value that does not hold for the bool cases, then write the case's value.
    std::string t = c.type;
    // The table holds each value as a float; the parameter's type picks the setter and the
    // conversion.
    if (t == "float") a->SetFloat("P", c.value);
    if (t == "int") a->SetInteger("P", static_cast<int>(c.value));
    if (t == "bool") a->SetBool("P", c.value != 0.0f);
    // One frame is enough, because the transition has neither an exit time nor a duration.
    a->Advance(kFrame);
    EXPECT_EQ(StateName(a), c.moves ? "B" : "A")
        << c.type << " " << c.mode << " " << c.threshold << " vs " << c.value;
    // Each case gets its own animator, so a state reached in one cannot carry over to the next.
    world->Destroy(a->gameObject());
    Step();
  }
}

// Idle goes to Jump on a trigger, and Jump returns when its 0.5 s clip has ended, since an exit
// time of 1.0 is the whole length. No transition uses Other, so it can show what becomes of a
// trigger that nobody consumes.
json JumpGraph() {
  return {
      {"parameters", {Param("Jump", "trigger"), Param("Other", "trigger")}},
      {"layers",
       {{{"name", "Base"},
         {"states",
          {{{"name", "Idle"}, {"transitions", {{{"to", "Jump"}, {"conditions", {{{"parameter", "Jump"}}}}}}}},
           {{"name", "Jump"},
            {"clip", {{"length", 0.5}}},
            {"transitions", {{{"to", "Idle"}, {"exitTime", 1.0}}}}}}}}}}};
}

TEST_F(AnimatorGraph, FiringTransitionConsumesItsTrigger) {
  Animator* a = Animated(JumpGraph());
  a->SetTrigger("Jump");
  // GetBool also reads triggers, which is how these tests see whether one is still waiting.
  EXPECT_TRUE(a->GetBool("Jump"));
  Step();
  EXPECT_EQ(StateName(a), "Jump");
  EXPECT_FALSE(a->GetBool("Jump"));
  // 0.6 s outlasts the 0.5 s jump. A trigger still set at that point would start another jump
  // straight from Idle, which the second wait would show.
  Simulate(0.6f);
  EXPECT_EQ(StateName(a), "Idle");
  Simulate(0.5f);
  EXPECT_EQ(StateName(a), "Idle");  // no second jump from the one trigger
}

TEST_F(AnimatorGraph, UnusedTriggerStaysSetUntilUsedOrReset) {
  Animator* a = Animated(JumpGraph());
  a->SetTrigger("Jump");
  Step();
  a->SetTrigger("Jump");  // set while jumping: nothing in Jump uses it
  a->SetTrigger("Other");
  // Still inside the 0.5 s jump, so both triggers are waiting. The second 0.3 s brings the total
  // to 0.6 s, past the return to Idle.
  Simulate(0.3f);
  EXPECT_TRUE(a->GetBool("Jump"));
  EXPECT_TRUE(a->GetBool("Other"));
  a->ResetTrigger("Other");
  EXPECT_FALSE(a->GetBool("Other"));
  Simulate(0.3f);  // back in Idle, the held trigger jumps again at once
  EXPECT_EQ(StateName(a), "Jump");
  EXPECT_FALSE(a->GetBool("Jump"));
}

// The exit time is a fraction of the clip: 0.75 of 2.0 s is 1.5 s. The checks fall on both sides
// of it, at 1.45 s and 1.55 s.
TEST_F(AnimatorGraph, ExitTimeHoldsTransitionBackUntilReached) {
  json g = {{"layers",
             {{{"name", "Base"},
               {"states",
                {{{"name", "Reload"},
                  {"clip", {{"length", 2.0}}},
                  {"transitions", {{{"to", "Idle"}, {"exitTime", 0.75}}}}},
                 {{"name", "Idle"}}}}}}}};
  Animator* a = Animated(g);
  Simulate(1.45f);
  EXPECT_EQ(StateName(a), "Reload");
  Simulate(0.1f);
  EXPECT_EQ(StateName(a), "Idle");
}

// In a looping clip the exit point comes round once per loop, here at 0.5 s, 1.5 s and so on, and
// the condition must hold when it is crossed. Being past the point already is not enough.
TEST_F(AnimatorGraph, LoopingExitTimeWaitsForTheNextCrossing) {
  json g = {{"parameters", {Param("Stop", "bool")}},
            {"layers",
             {{{"name", "Base"},
               {"states",
                {{{"name", "Walk"},
                  {"clip", {{"length", 1.0}, {"loop", true}}},
                  {"transitions",
                   {{{"to", "Idle"},
                     {"exitTime", 0.5},
                     {"conditions", {{{"parameter", "Stop"}, {"mode", "true"}}}}}}}},
                 {{"name", "Idle"}}}}}}}};
  Animator* a = Animated(g);
  // Already past 0.5 when Stop is set, so the first chance to leave has gone by.
  a->Advance(0.6f);
  a->SetBool("Stop", true);
  a->Advance(0.3f);  // 0.9: past this loop's 0.5
  EXPECT_EQ(StateName(a), "Walk");
  // Goes from 0.9 to 1.6 in one step, so the crossing at 1.5 has to be found inside the step.
  a->Advance(0.7f);  // crosses 1.5
  EXPECT_EQ(StateName(a), "Idle");
}

// Idle leads to Walk above a Forward of 0.1, and the any-state transition leads to Dead from
// wherever the animator is. Dead has no transition of its own, so only the any-state one could
// enter it again.
json DeathGraph() {
  return {{"parameters", {Param("Died", "trigger"), Param("Forward", "float")}},
          {"layers",
           {{{"name", "Base"},
             {"defaultState", "Idle"},
             {"states",
              {{{"name", "Idle"},
                {"transitions", {{{"to", "Walk"}, {"conditions", {Cond("Forward", "Greater", 0.1f)}}}}}},
               {{"name", "Walk"}, {"clip", {{"length", 1.0}, {"loop", true}}}},
               {{"name", "Dead"}, {"clip", {{"length", 1.0}}}}}},
             {"anyState", {{{"to", "Dead"}, {"conditions", {{{"parameter", "Died"}}}}}}}}}}};
}

// Runs once from Idle and once from Walk, chosen by the Forward value. The second Died is set
// while already in Dead, and the enter hook must not count another entry.
TEST_F(AnimatorGraph, AnyStateTransitionLeavesEveryStateButNotItself) {
  for (float forward : {0.0f, 1.0f}) {
    Animator* a = Animated(DeathGraph());
    int deaths = 0;
    // The hook refers to the local counter, so the animator is destroyed at the end of the loop
    // body, while the counter still exists.
    a->AddStateEnterHook(0, "Dead", [&](Animator&, int) { ++deaths; });
    a->SetFloat("Forward", forward);
    Step();
    EXPECT_EQ(StateName(a), forward > 0 ? "Walk" : "Idle");
    a->SetTrigger("Died");
    Step();
    EXPECT_EQ(StateName(a), "Dead");
    a->SetTrigger("Died");
    Simulate(0.5f);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(StateName(a), "Dead");
    world->Destroy(a->gameObject());
    Step();
  }
}

// Both layers read the same parameters but move on their own: the trigger changes only UpperBody,
// and Forward changes only Base.
TEST_F(AnimatorGraph, LayersKeepTheirOwnStates) {
  json g = {{"parameters", {Param("Forward", "float"), Param("Reload", "trigger")}},
            {"layers",
             {{{"name", "Base"},
               {"states",
                {{{"name", "Idle"},
                  {"transitions", {{{"to", "Walk"}, {"conditions", {Cond("Forward", "Greater", 0.1f)}}}}}},
                 {{"name", "Walk"}, {"clip", {{"length", 1.0}, {"loop", true}}}}}}},
              {{"name", "UpperBody"},
               {"states",
                {{{"name", "Empty"},
                  {"transitions", {{{"to", "Reload"}, {"conditions", {{{"parameter", "Reload"}}}}}}}},
                 {{"name", "Reload"},
                  {"clip", {{"length", 1.0}}},
                  {"transitions", {{{"to", "Empty"}, {"exitTime", 1.0}}}}}}}}}}};
  Animator* a = Animated(g);
  EXPECT_EQ(a->layerCount(), 2);
  EXPECT_EQ(a->GetLayerIndex("UpperBody"), 1);
  a->SetTrigger("Reload");
  Step();
  EXPECT_EQ(StateName(a, 0), "Idle");
  EXPECT_EQ(StateName(a, 1), "Reload");
  a->SetFloat("Forward", 1.0f);
  Simulate(0.5f);
  EXPECT_EQ(StateName(a, 0), "Walk");
  EXPECT_EQ(StateName(a, 1), "Reload");
  // Reload has now run for about 1.1 s, past its 1.0 s clip, so the upper layer returns to Empty
  // while Walk goes on looping.
  Simulate(0.6f);
  EXPECT_EQ(StateName(a, 0), "Walk");
  EXPECT_EQ(StateName(a, 1), "Empty");
}

TEST_F(AnimatorGraph, PlayJumpsToAStateAndReportsUnknownOnes) {
  Animator* a = Animated(DeathGraph());
  // Takes effect at once: the state and its normalized time are read without a step in between.
  EXPECT_TRUE(a->Play("Walk", 0, 0.5f));
  EXPECT_EQ(StateName(a), "Walk");
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
  // An unknown name gives false and a log entry that names the state and the layer.
  EXPECT_FALSE(a->Play("Fly"));
  EXPECT_TRUE(Logged("Play: no state 'Fly' in layer 0"));
}

// A change state with a plain start and two endings, cut into by an any-state reload.
json InterruptGraph(float fade) {
  // Start is a plain event, while Unequip and Finish are marked as endings. The clip is 1.0 long,
  // so an event's time reads the same in seconds and as a fraction.
  json change = {{"length", 1.0},
                 {"events",
                  {{{"time", 0.05}, {"function", "Start"}},
                   {{"time", 0.5}, {"function", "Unequip"}, {"ending", true}},
                   {{"time", 0.95}, {"function", "Finish"}, {"ending", true}}}}};
  // The fade is the duration of the two any-state transitions, so the same graph serves for an
  // instant cut and for a blend.
  return {{"parameters", {Param("Change", "trigger"), Param("Reload", "trigger")}},
          {"layers",
           {{{"name", "Base"},
             {"states",
              {{{"name", "Idle"}},
               {{"name", "Change"}, {"clip", change}, {"transitions", {{{"to", "Idle"}, {"exitTime", 1.0}}}}},
               {{"name", "Reload"},
                {"clip", {{"length", 1.0}}},
                {"transitions", {{{"to", "Idle"}, {"exitTime", 1.0}}}}}}},
             {"anyState",
              {{{"to", "Change"}, {"duration", fade}, {"conditions", {{{"parameter", "Change"}}}}},
               {{"to", "Reload"}, {"duration", fade}, {"conditions", {{{"parameter", "Reload"}}}}}}}}}}};
}

// An ending is an event that must come even when its state is cut short. Change is left at about
// 0.3 s, after Start at 0.05 but before Unequip at 0.5 and Finish at 0.95, so both endings are
// sent on leaving, in the order of the clip. This has to hold with and without a fade.
TEST_F(AnimatorGraph, EndingsOfAStateCutShortFireAsItIsLeftAndOnlyOnce) {
  for (float fade : {0.0f, 0.1f}) {
    Animator* a = Animated(InterruptGraph(fade), {"Start", "Unequip", "Finish"});
    a->SetTrigger("Change");
    Simulate(0.3f);
    EXPECT_EQ(receiver->Count("Start"), 1);
    EXPECT_EQ(receiver->Count("Unequip"), 0);
    a->SetTrigger("Reload");
    Simulate(0.3f);
    EXPECT_EQ(StateName(a), "Reload") << "fade " << fade;
    // Stops the test if a call is missing, because the next lines index into the list.
    ASSERT_EQ(receiver->calls.size(), 3u) << "fade " << fade;
    EXPECT_EQ(receiver->calls[1].operation, "Unequip");
    EXPECT_EQ(receiver->calls[2].operation, "Finish");
    // Long enough to pass the times at which the endings would have come, had Change gone on in
    // the background during a fade.
    Simulate(2.0f);
    EXPECT_EQ(receiver->calls.size(), 3u);

    // Played through, each ending comes once, at its time.
    receiver->calls.clear();
    a->SetTrigger("Change");
    // Change now runs its whole 1.0 s. The endings sent at their own times must not be sent again
    // when the state is left.
    Simulate(2.0f);
    EXPECT_EQ(receiver->Count("Unequip"), 1);
    EXPECT_EQ(receiver->Count("Finish"), 1);
    world->Destroy(a->gameObject());
    Step();
  }
}

// Entering Change at 0.7 skips Start at 0.05 and Unequip at 0.5, and only the ending among them is
// sent. Leaving by Play then sends Finish, due at 0.95, without repeating Unequip. No time passes
// in this test, so the calls come from Play itself.
TEST_F(AnimatorGraph, EndingsJumpedOverByPlayOrAnEntryOffsetStillFire) {
  Animator* a = Animated(InterruptGraph(0.0f), {"Start", "Unequip", "Finish"});
  ASSERT_TRUE(a->Play("Change", 0, 0.7f));
  EXPECT_EQ(receiver->Count("Unequip"), 1);
  EXPECT_EQ(receiver->Count("Start"), 0);  // only endings are made up for
  ASSERT_TRUE(a->Play("Idle"));
  EXPECT_EQ(receiver->Count("Finish"), 1);
  EXPECT_EQ(receiver->Count("Unequip"), 1);
}

// A graph the parser must refuse, with a part of the message it must give. The label tells the
// cases apart when a check fails.
struct JsonError {
  const char* label;
  json graph;
  const char* message;
};

// The parameters come as a vector: a braced list of one json converts to that json itself with
// some compilers, not to a one-element array.
json States(json states, std::vector<json> params = {}) {
  // Wraps the states in a single layer named Base of a controller named rig, the names that the
  // expected messages quote.
  return {
      {"name", "rig"}, {"parameters", json(params)}, {"layers", {{{"name", "Base"}, {"states", states}}}}};
}

// A content author has to find the fault from the message alone, so the cases check that it names
// the place, down to the state, the transition or the key. Most expect only a piece of the text,
// which leaves the wording around it free to change.
TEST(AnimatorJson, ErrorsNameTheStateTransitionAndField) {
  // Asks for Fwd, while the case that uses it declares Forward, so the lookup of the parameter is
  // what fails.
  json toB = {{"to", "B"}, {"conditions", {Cond("Fwd", "Greater", 0)}}};
  const JsonError cases[] = {
      {"not an object", json::array(), "controller: must be a JSON object"},
      {"no layers", {{"layers", json::array()}}, "controller: has no layers"},
      {"unknown parameter",
       States({{{"name", "A"}, {"transitions", {toB}}}, {{"name", "B"}}}, {Param("Forward", "float")}),
       "animator 'rig': layer 'Base' state 'A' transition 0 condition 0: unknown parameter 'Fwd'"},
      {"unknown destination", States({{{"name", "A"}, {"transitions", {{{"to", "C"}, {"exitTime", 1}}}}}}),
       "layer 'Base' state 'A' transition 0: unknown destination state 'C'"},
      {"float mode",
       States({{{"name", "A"}, {"transitions", {{{"to", "A"}, {"conditions", {Cond("F", "Equals", 1)}}}}}}},
              {Param("F", "float")}),
       "condition 0 ('F'): mode 'Equals' does not apply to a float"},
      {"bool mode",
       States(
           {{{"name", "A"},
             {"transitions", {{{"to", "A"}, {"conditions", {{{"parameter", "B"}, {"mode", "Greater"}}}}}}}}},
           {Param("B", "bool")}),
       "mode 'Greater' does not apply to a bool"},
      {"missing threshold",
       States({{{"name", "A"},
                {"transitions", {{{"to", "A"}, {"conditions", {{{"parameter", "F"}, {"mode", "Less"}}}}}}}}},
              {Param("F", "float")}),
       "condition 0 ('F'): missing field 'threshold'"},
      {"no condition or exit", States({{{"name", "A"}, {"transitions", {{{"to", "A"}}}}}}),
       "state 'A' transition 0: has neither conditions nor an exit time"},
      {"bad type", States({{{"name", "A"}}}, {Param("X", "double")}),
       "parameter 'X': field 'type' is 'double'"},
      {"twice", States({{{"name", "A"}}}, {Param("X", "float"), Param("X", "int")}),
       "parameter 'X': is defined twice"},
      {"duplicate state", States({{{"name", "A"}}, {{"name", "A"}}}),
       "layer 'Base' state 'A': is defined twice"},
      {"clip length", States({{{"name", "A"}, {"clip", {{"length", 0}}}}}),
       "state 'A' clip: field 'length' must be at least"},
      {"event time",
       States({{{"name", "A"}, {"clip", {{"length", 1}, {"events", {{{"time", 1.5}, {"function", "F"}}}}}}}}),
       "state 'A' clip event 'F': time is outside the clip"},
      {"event seconds",
       States(
           {{{"name", "A"}, {"clip", {{"length", 1}, {"events", {{{"seconds", 2}, {"function", "G"}}}}}}}}),
       "event 'G': time is outside the clip"},
      {"event no time", States({{{"name", "A"}, {"clip", {{"events", {{{"function", "H"}}}}}}}}),
       "event 'H': needs exactly one of"},
      {"unknown clip", States({{{"name", "A"}, {"clip", "run"}}}), "state 'A': unknown clip 'run'"},
      {"keys out of order",
       States({{{"name", "A"}, {"clip", {{"bones", {{"Head", {{{"t", 0.5}}, {{"t", 0.2}}}}}}}}}}),
       "bone 'Head' key 1: keys must be in increasing time"},
      {"bad rot", States({{{"name", "A"}, {"clip", {{"bones", {{"Head", {{{"t", 0}, {"rot", {1, 2}}}}}}}}}}}),
       "field 'rot' must be an array of 3 numbers"},
      {"wrong kind", States({{{"name", "A"}, {"speed", "fast"}}}),
       "state 'A': field 'speed' must be a number"},
  };
  for (const JsonError& c : cases) {
    std::string error;
    EXPECT_FALSE(AnimatorController::FromJson(c.graph, error)) << c.label;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.label << ": " << error;
  }
  // Built by hand because States has no way to set a defaultState.
  json badDefault = {{"layers", {{{"name", "Base"}, {"defaultState", "Z"}, {"states", {{{"name", "A"}}}}}}}};
  std::string error;
  EXPECT_FALSE(AnimatorController::FromJson(badDefault, error));
  EXPECT_NE(error.find("layer 'Base': defaultState 'Z' is not one of its states"), std::string::npos)
      << error;
}

}  // namespace
}  // namespace kx::test
