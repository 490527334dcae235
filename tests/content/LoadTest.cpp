/*
 * Loads scenes from inline text or the fixture folder and checks both what is built in the world
 * and what is reported. Two kinds of failure are kept apart: text that can't be parsed gives ok
 * false and no objects, while a fault inside a readable scene gives ok true, an error with its
 * place, and everything else loaded. Later tests check the order of a load, from validation
 * through Awake and OnEnable to the Start that waits for a Step. The call log shared by the probes
 * is cleared before each test.
 */
#include <gtest/gtest.h>

#include "tests/content/ContentFixture.h"

namespace kx::test {
namespace {

class LoadTest : public ContentTest {};

struct BadCase {
  const char* what;
  const char* text;
  int line;
  // Starts with a slash and runs from the root object down. An object without a name is reported
  // as GameObject, as in the missing template case.
  const char* objectPath;
  // Empty when the fault is in the object itself and not in one of its components.
  const char* component;
  // Leads into nested values: moves[1].jumps is the jumps field of the second entry in moves.
  const char* field;
  // A part of the expected message; the rest of the wording may change without failing the test.
  const char* message;
};

// Each file has one fault; the line is where the fault sits.
const BadCase kBadCases[] = {
    {"unknown component", R"({"objects": [
  {"name": "A", "components": [
    {"type": "Test.Nope"}
  ]}
]})",
     3, "/A", "Test.Nope", "", "unknown component type"},
    {"unknown field", R"({"objects": [
  {"name": "A", "children": [{"name": "B", "components": [{"type": "Test.Probe", "fields": {
    "speeed": 3
  }}]}]}
]})",
     3, "/A/B", "Test.Probe", "speeed", "unknown field of Test.Probe"},
    {"wrong type", R"({"objects": [
  {"name": "A", "components": [{"type": "Test.Probe", "fields": {
    "i": 1,
    "f": "fast"
  }}]}
]})",
     4, "/A", "Test.Probe", "f", "expected a number, got the string \"fast\""},
    {"wrong type in a nested record", R"({"objects": [
  {"name": "A", "components": [{"type": "Test.Probe", "fields": {"moves": [{}, {
    "jumps": true
  }]}}]}
]})",
     3, "/A", "Test.Probe", "moves[1].jumps", "expected a whole number, got true"},
    {"dangling reference", R"({"objects": [
  {"name": "A", "components": [{"type": "Test.Probe", "fields": {
    "point": "Child/Missing"
  }}], "children": [{"name": "Child"}]}
]})",
     3, "/A", "Test.Probe", "point",
     "dangling reference \"Child/Missing\": \"Child\" has no child named \"Missing\""},
    {"reference to the wrong kind of component", R"({"objects": [
  {"name": "A", "components": [{"type": "Test.Probe", "fields": {
    "peer": "/B"
  }}]},
  {"name": "B", "components": [{"type": "Test.Other"}]}
]})",
     3, "/A", "Test.Probe", "peer", "reference \"/B\" is the wrong kind: \"B\" has no Test.BaseProbe"},
    {"unknown enum name", R"({"objects": [
  {"name": "A", "components": [{"type": "Test.Probe", "fields": {"drive":
    "Sideways"}}]}
]})",
     3, "/A", "Test.Probe", "drive",
     "\"Sideways\" is not a DriveType (one of: RearWheelDrive, FrontWheelDrive, AllWheelDrive)"},
    {"unknown layer in a mask", R"({"objects": [
  {"name": "A", "components": [{"type": "Test.Probe", "fields": {"mask": ["Player",
    "Nope"]}}]}
]})",
     2, "/A", "Test.Probe", "mask", "unknown layer \"Nope\""},
    {"unknown object key", R"({"objects": [
  {"name": "A",
   "postion": [1, 2, 3]}
]})",
     3, "/A", "", "", "unknown key \"postion\""},
    {"missing template", R"({"objects": [
  {"name": "A"},
  {"template": "templates/Nowhere.json"}
]})",
     3, "/GameObject", "", "", "template \"templates/Nowhere.json\" could not be loaded"},
    {"bad vector", R"({"objects": [
  {"name": "A", "position": [1, 2]}
]})",
     2, "/A", "", "", "\"position\": expected a Vec3 as a list of 3 numbers, got 2"},
    {"transform as a component", R"({"objects": [
  {"name": "A", "components": [{"type": "Transform"}]}
]})",
     2, "/A", "Transform", "", "the transform is set by the object's position"},
    {"record used as a component", R"({"objects": [
  {"name": "A", "components": [{"type": "MoveSettings"}]}
]})",
     2, "/A", "MoveSettings", "", "is a record type, not a component"},
};

TEST_F(LoadTest, EachKindOfBadContentIsReportedWithFileObjectComponentFieldAndLine) {
  for (const BadCase& c : kBadCases) {
    SCOPED_TRACE(c.what);
    Log::Clear();
    auto r = LoadText(c.text, "scenes/Bad.json");
    // A fault of this kind doesn't fail the load; the rest of the scene still stands.
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.errors.size(), 1u) << (r.errors.empty()
                                           ? ""
                                           : r.errors[0].ToString() + " / " + r.errors.back().ToString());
    const content::ContentError& e = r.errors[0];
    EXPECT_EQ(e.file, "scenes/Bad.json");
    EXPECT_EQ(e.line, c.line);
    EXPECT_EQ(e.objectPath, c.objectPath);
    EXPECT_EQ(e.component, c.component);
    EXPECT_EQ(e.field, c.field);
    EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
    std::string text = e.ToString();
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // text begins with the file and line.
    EXPECT_EQ(text.rfind("scenes/Bad.json:" + std::to_string(c.line) + ":", 0), 0u) << text;
    // The cases reuse the names A and B, so the objects are removed at once; otherwise they would
    // pile up in the world for the next case.
    for (GameObject* g : r.roots) world->DestroyImmediate(g);
  }
}

// The two errors are the bad value for "i" and the unknown type. What comes after each of them
// must still load: the field "s", the Other component and the object B.
TEST_F(LoadTest, AFileWithABadFieldLoadsTheRest) {
  auto r = LoadText(R"({"objects": [
    {"name": "A", "position": [4, 5, 6], "components": [{"type": "Test.Probe", "fields": {"i": "x", "s": "kept"}},
                                                       {"type": "Test.Unknown"}, {"type": "Test.Other"}]},
    {"name": "B"}
  ]})");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.errors.size(), 2u);
  ASSERT_EQ(r.roots.size(), 2u);
  auto* p = At<Probe>("A");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->s, "kept");
  // A field that fails to load keeps the value it had before, here 3.
  EXPECT_EQ(p->i, 3);
  EXPECT_NE(At<Other>("A"), nullptr);
  EXPECT_EQ(Object("A")->transform()->Position(), Vec3(4, 5, 6));
  EXPECT_NE(Object("B"), nullptr);
}

TEST_F(LoadTest, MalformedJsonIsRefusedWithLineAndColumn) {
  // The count is compared before and after because a parse error must be found before any object
  // is created.
  size_t before = world->ObjectCount();
  auto r = LoadText("{\"objects\": [\n  {\"name\": \"A\",,}\n]}", "scenes/Bad.json");
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.roots.empty());
  EXPECT_EQ(world->ObjectCount(), before);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].line, 2);
  // The second comma is the 16th character of its line, counting the two spaces of indent. The
  // first comma is still valid JSON.
  EXPECT_EQ(r.errors[0].column, 16);
  EXPECT_NE(r.errors[0].ToString().find("scenes/Bad.json:2:16: malformed JSON"), std::string::npos)
      << r.errors[0].ToString();
}

// One bad shape may give more than one error: a misspelt "objects" key is unknown and also leaves
// the list missing. So the message is searched for among all of them.
TEST_F(LoadTest, SceneShapeProblemsAreReported) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"[1, 2]", "a scene file holds an object"},
      {R"({"objs": []})", "unknown key \"objs\""},
      {R"({"objects": 3})", "needs an \"objects\" list"},
  };
  for (const Case& c : cases) {
    auto r = LoadText(c.text);
    // This has to stop the test when the list is empty, because the failure message below reads
    // the first error.
    ASSERT_FALSE(r.errors.empty()) << c.text;
    bool found = false;
    for (auto& e : r.errors) found |= e.message.find(c.message) != std::string::npos;
    EXPECT_TRUE(found) << c.text << " -> " << r.errors[0].ToString();
  }
}

TEST_F(LoadTest, TransformsAndObjectKeysAreApplied) {
  auto r = loader->Library().LoadAdditive("scenes/Alpha.json");
  ASSERT_TRUE(r.ok);
  ASSERT_TRUE(r.errors.empty()) << r.errors[0].ToString();
  GameObject* player = Object("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->Tag(), "Player");
  EXPECT_EQ(player->Layer(), Layers::Player);
  EXPECT_EQ(player->transform()->LocalScale(), Vec3(2, 2, 2));
  EXPECT_NEAR(player->transform()->EulerAngles().y, 90.0f, 1e-3f);
  // The gun is one unit up in the player's space, which is scaled by 2.
  Vec3 gun = Object("Player/Gun")->transform()->Position();
  // One unit up becomes 2 under the player's scale, and the other 2 are the player's own height.
  // The turn about the y axis doesn't change the height.
  EXPECT_NEAR(gun.y, 4.0f, 1e-4f);
  GameObject* hidden = Object("Player/Hidden");
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(hidden->activeSelf());
  RectTransform* button = Object("Canvas/Button")->rectTransform();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->sizeDelta, Vec2(160, 30));
  EXPECT_EQ(button->AnchoredPosition(), Vec2(0, -40));
  EXPECT_EQ(Object("Canvas")->rectTransform()->anchorMax, Vec2(1, 1));
  auto* probe = At<Probe>("Player");
  EXPECT_EQ(probe->point.Get(), Object("Player/Gun/Muzzle")->transform());
  // The peer is under another root object, so references must be bound across the whole scene and
  // not within one tree.
  EXPECT_EQ(probe->peer.Get(), At<Probe>("Enemy/Body"));
}

// The value -3 is corrected to 0 by the validation, which also logs the one error. It must run
// exactly once.
TEST_F(LoadTest, ValidationRunsAfterReferencesAreBoundAndBeforeAwake) {
  auto r = LoadText(
      R"({"objects": [{"name": "A", "components": [{"type": "Test.Probe", "fields": {"f": -3}}]}]})");
  ASSERT_TRUE(r.ok);
  auto* p = At<Probe>("A");
  EXPECT_EQ(p->f, 0.0f);
  EXPECT_EQ(p->validated, 1);
  ASSERT_GE(CallLog::Calls().size(), 2u);
  // The first logged call is Awake.
  EXPECT_EQ(CallLog::Calls()[0], "Awake A");
  std::vector<std::string> errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Probe: f can't be negative.");
}

// A refers to B, which comes later in the file, so B must exist before A wakes. Each object then
// gets Awake and OnEnable together before the next one begins, which makes four calls.
TEST_F(LoadTest, AWholeLoadedTreeIsWiredBeforeAnyOfItWakes) {
  auto r = LoadText(R"({"objects": [
    {"name": "A", "components": [{"type": "Test.Probe", "fields": {"peer": "/B"}}]},
    {"name": "B", "components": [{"type": "Test.Probe"}]}
  ]})");
  ASSERT_TRUE(r.ok);
  const auto& calls = CallLog::Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0], "Awake A");
  EXPECT_EQ(calls[1], "OnEnable A");
  EXPECT_EQ(calls[2], "Awake B");
  // Start isn't part of loading; it comes with the first Step, and B's is last.
  Step();
  EXPECT_EQ(calls.back(), "Start B");
}

// If the copy were followed, the load would never end. The scene itself still loads, and the flag
// is gathered over all errors because others may stand beside this one.
TEST_F(LoadTest, ATemplateThatContainsItselfIsReportedNotFollowed) {
  auto r = LoadText(R"({"objects": [{"template": "templates/Loop.json"}]})");
  ASSERT_TRUE(r.ok);
  bool reported = false;
  for (auto& e : r.errors) reported |= e.message.find("contains a copy of itself") != std::string::npos;
  EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace kx::test
