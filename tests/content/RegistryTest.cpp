/*
 * Loads short JSON scenes and checks that the type registry carries values from the text into
 * component members and back out through WriteFields. LoadText gives a result with ok, errors and
 * roots; a bad value adds an entry to errors while ok stays true, so the tests look at both. Other
 * tests work on the registry directly: they call operations by name, look up types and fields, and
 * add types and value kinds while the test runs.
 */
#include <gtest/gtest.h>

#include "tests/content/ContentFixture.h"

namespace kx::test {
namespace {

using content::Json;

class RegistryTest : public ContentTest {};

TEST_F(RegistryTest, EveryFieldKindReadsBackAsWritten) {
  // Holder's peer names Holder itself and its point names a child of another root, so a path can
  // only be resolved once the objects exist. The leading slash starts a path at a scene root.
  auto r = LoadText(R"({"objects": [
    {"name": "Target", "layer": "Vehicle", "components": [{"type": "Test.Other"}], "children": [{"name": "Tip"}]},
    {"name": "Holder", "components": [{"type": "Test.Probe", "fields": {
      "baseValue": 4.5, "f": -0.25, "d": 1e10, "i": -42, "b": true, "s": "héllo \"quoted\"",
      "drive": "AllWheelDrive", "v2": [1, -2], "v3": {"x": 3, "z": 5}, "q": [0, 90, 0],
      "c": "#ff800040", "mask": ["Player", "Vehicle"],
      "object": "/Target", "point": "/Target/Tip", "peer": "/Holder",
      "prefab": {"template": "templates/Bullet.json"},
      "numbers": [1, 2.5, -3], "points": ["/Target", "/Target/Tip"],
      "settings": {"speed": 8, "jumps": 2, "offset": [0, 2, 0], "anchor": "/Target/Tip"},
      "moves": [{"speed": 1}, {"jumps": 5}],
      "icons": "data/Icons.json"
    }}]}
  ]})");
  ASSERT_TRUE(r.ok);
  // f = -0.25 is repaired by the validation step; everything else is as written.
  ASSERT_EQ(r.errors.size(), 0u) << r.errors[0].ToString();
  auto* p = At<Probe>("Holder");
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->baseValue, 4.5f);
  // OnValidate raises -0.25 to 0 and reports it to the log, which is why r.errors stays empty
  // above.
  EXPECT_EQ(p->f, 0.0f);
  EXPECT_TRUE(Logged("Probe: f can't be negative."));
  EXPECT_DOUBLE_EQ(p->d, 1e10);
  EXPECT_EQ(p->i, -42);
  EXPECT_TRUE(p->b);
  EXPECT_EQ(p->s, "héllo \"quoted\"");
  EXPECT_EQ(p->drive, DriveType::AllWheelDrive);
  EXPECT_EQ(p->v2, Vec2(1, -2));
  EXPECT_EQ(p->v3, Vec3(3, 0, 5));  // keys not given keep the default
  EXPECT_NEAR(p->q.EulerAngles().y, 90.0f, 1e-3f);
  EXPECT_NEAR(p->c.r, 1.0f, 1e-6f);
  // The colour text has two hex digits per channel in the order red, green, blue, alpha: ff, 80,
  // 00 and 40 give 255, 128, 0 and 64, each divided by 255.
  EXPECT_NEAR(p->c.g, 128 / 255.0f, 1e-6f);
  EXPECT_NEAR(p->c.b, 0.0f, 1e-6f);
  EXPECT_NEAR(p->c.a, 64 / 255.0f, 1e-6f);
  // Each layer name sets one bit, so a list of names becomes the OR of those bits.
  EXPECT_EQ(p->mask.value, (1u << Layers::Player) | (1u << Layers::Vehicle));
  EXPECT_EQ(p->object.Get(), Object("Target"));
  EXPECT_EQ(p->point.Get(), Object("Target/Tip")->transform());
  EXPECT_EQ(p->peer.Get(), p);
  ASSERT_TRUE(p->prefab);
  EXPECT_EQ(p->prefab->Name(), "Bullet");
  EXPECT_FALSE(p->prefab->activeInHierarchy());  // the stored template stays asleep
  EXPECT_EQ(p->numbers, (std::vector<float>{1, 2.5f, -3}));
  ASSERT_EQ(p->points.size(), 2u);
  EXPECT_EQ(p->points[1].Get(), Object("Target/Tip")->transform());
  EXPECT_EQ(p->settings.speed, 8.0f);
  EXPECT_EQ(p->settings.jumps, 2);
  EXPECT_EQ(p->settings.offset, Vec3(0, 2, 0));
  EXPECT_EQ(p->settings.anchor.Get(), Object("Target/Tip")->transform());
  ASSERT_EQ(p->moves.size(), 2u);
  EXPECT_EQ(p->moves[0].speed, 1.0f);
  EXPECT_EQ(p->moves[0].jumps, 1);  // record defaults fill what is not written
  EXPECT_EQ(p->moves[1].jumps, 5);
  ASSERT_TRUE(p->icons);
  // The scene text gives only a path for icons; the tags, tints and marker checked here come from
  // the record in that data file.
  EXPECT_EQ(p->icons->tags, (std::vector<std::string>{"Pistol", "Rifle"}));
  ASSERT_EQ(p->icons->tints.size(), 2u);
  EXPECT_EQ(p->icons->tints[1], Color(0, 1, 0, 1));
  ASSERT_TRUE(p->icons->marker);
  EXPECT_EQ(p->icons->marker->Name(), "Bullet");
  EXPECT_EQ(Object("Target")->Layer(), Layers::Vehicle);
}

TEST_F(RegistryTest, UnsetFieldsKeepTheirConstructorDefaults) {
  auto r =
      LoadText(R"({"objects": [{"name": "P", "components": [{"type": "Test.Probe", "fields": {"i": 9}}]}]})");
  ASSERT_TRUE(r.ok);
  auto* p = At<Probe>("P");
  ASSERT_NE(p, nullptr);
  // A probe built without a scene supplies the expected values, so the checks still hold when a
  // default in the class is changed.
  Probe fresh;
  EXPECT_EQ(p->i, 9);
  EXPECT_EQ(p->f, fresh.f);
  EXPECT_EQ(p->s, fresh.s);
  EXPECT_EQ(p->c, fresh.c);
  EXPECT_EQ(p->settings.offset, fresh.settings.offset);
  EXPECT_FALSE(p->object);
  EXPECT_EQ(p->validated, 1);
}

TEST_F(RegistryTest, WrittenFieldsReadBackToTheSameValues) {
  auto r = LoadText(R"({"objects": [{"name": "P", "components": [{"type": "Test.Probe", "fields": {
      "f": 0.5, "i": 7, "s": "x", "drive": "FrontWheelDrive", "v3": [1, 2, 3], "c": [0.5, 0.25, 1, 1],
      "mask": ["Default", "UI"], "numbers": [4, 5], "settings": {"speed": 2, "jumps": 3}}}]}]})");
  ASSERT_TRUE(r.ok);
  Json written = registry.WriteFields(At<Probe>("P"));
  EXPECT_EQ(written["drive"], "FrontWheelDrive");
  EXPECT_EQ(written["mask"], Json::array({"Default", "UI"}));
  EXPECT_EQ(written["settings"]["jumps"], 3);
  // Feed what was written into a second object and compare the two.
  Json copy = written;
  // Reference fields are dropped before the second load. P never set them, so Q, which leaves them
  // at their defaults, still writes the same JSON as P. The moves list is empty here, so the loop
  // below has nothing to strip.
  copy.erase("object");
  copy.erase("point");
  copy.erase("peer");
  copy.erase("prefab");
  copy.erase("points");
  copy.erase("icons");
  copy["settings"].erase("anchor");
  for (auto& m : copy["moves"]) m.erase("anchor");
  // Nested braces turn into a JSON object when every element is a pair that starts with a string.
  // Json::array makes the one-element lists stay arrays whatever they hold.
  Json scene = {{"objects",
                 Json::array({{{"name", "Q"},
                               {"components", Json::array({{{"type", "Test.Probe"}, {"fields", copy}}})}}})}};
  auto r2 = LoadText(scene.dump(), "scenes/Copy.json");
  ASSERT_TRUE(r2.ok);
  ASSERT_TRUE(r2.errors.empty()) << r2.errors[0].ToString();
  // Comparing whole JSON values covers every registered field at once. Inputs such as 0.5 and 0.25
  // are exact in binary, so rounding cannot upset the equality.
  EXPECT_EQ(registry.WriteFields(At<Probe>("Q")), written);
}

TEST_F(RegistryTest, ValueKindsAcceptTheirAlternativeSpellings) {
  struct Case {
    const char* field;
    const char* json;
    std::function<bool(const Probe&)> holds;
  };
  // Some rows rest on a rule of the reader. A quaternion is normalised, so [0, 0, 0, 2] becomes
  // the identity. A colour given only r keeps 1 for the channels left out, from the white default.
  // A plain number for a mask is its raw bits, 6 being layers 1 and 2, and for an enum it is the
  // value, 1 being FrontWheelDrive. 4.0 suits an int because it has no fraction.
  const Case cases[] = {
      {"q", R"({"euler": [90, 0, 0]})",
       [](const Probe& p) { return std::fabs(p.q.EulerAngles().x - 90.0f) < 1e-3f; }},
      {"q", "[0, 0, 0, 2]", [](const Probe& p) { return p.q == Quat::Identity(); }},
      {"c", "\"#00ff00\"", [](const Probe& p) { return p.c == Color(0, 1, 0, 1); }},
      {"c", R"({"r": 0.5})", [](const Probe& p) { return p.c == Color(0.5f, 1, 1, 1); }},
      {"mask", "\"Everything\"", [](const Probe& p) { return p.mask.value == ~0u; }},
      {"mask", "6", [](const Probe& p) { return p.mask.value == 6u; }},
      {"drive", "1", [](const Probe& p) { return p.drive == DriveType::FrontWheelDrive; }},
      {"i", "4.0", [](const Probe& p) { return p.i == 4; }},
      {"object", "null", [](const Probe& p) { return !p.object; }},
      {"v2", R"({"y": 3})", [](const Probe& p) { return p.v2 == Vec2(0, 3); }},
  };
  for (const Case& c : cases) {
    // The row's value is spliced in as raw JSON, so strings must bring their own quotes. The row
    // "i", "4.0" ends the text with "fields": {"i": 4.0}}]}]}.
    std::string text =
        std::string(R"({"objects": [{"name": "P", "components": [{"type": "Test.Probe", "fields": {")") +
        c.field + "\": " + c.json + "}}]}]}";
    auto r = LoadText(text);
    ASSERT_TRUE(r.ok) << c.json;
    EXPECT_TRUE(r.errors.empty()) << c.json << ": " << (r.errors.empty() ? "" : r.errors[0].ToString());
    Probe* p = r.roots.empty() ? nullptr : r.roots[0]->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(c.holds(*p)) << c.field << " = " << c.json;
    // Every row names its object P, so the old one has to go at once and not at the end of a
    // frame.
    world->DestroyImmediate(r.roots[0]);
  }
}

TEST_F(RegistryTest, OperationsAreFoundByNameIncludingInheritedOnes) {
  GameObject* go = Create("Target");
  auto* p = go->AddComponent<Probe>();
  go->AddComponent<Other>();
  // SendMessage offers the call to the components of the object. Other has no such operation, but
  // one receiver is enough to avoid an error.
  go->SendMessage("ReceiveDamage", 2.5f);
  go->SendMessage("ReceiveDamage", 1.0f);
  EXPECT_FLOAT_EQ(p->damage, 3.5f);
  EXPECT_TRUE(InvokeOperation(p, "Hit"));  // from the base type
  EXPECT_EQ(p->hits, 1);
  // kind tells which member of the argument counts, so it must be set together with s.
  OperationArg name;
  name.kind = OperationArg::Kind::String;
  name.s = "renamed";
  EXPECT_TRUE(InvokeOperation(p, "Rename", name));
  EXPECT_EQ(p->s, "renamed");
  // This must come before the next call, which logs an error on purpose.
  EXPECT_TRUE(Errors().empty());
  go->SendMessage("NoSuchOperation", 1.0f);
  EXPECT_TRUE(Logged("SendMessage NoSuchOperation has no receiver!"));
  // A string cannot reach a float operation.
  EXPECT_FALSE(InvokeOperation(p, "ReceiveDamage", name));
  EXPECT_FLOAT_EQ(p->damage, 3.5f);
}

TEST_F(RegistryTest, TypeNamesComeFromTheRegistry) {
  GameObject* go = Create("T");
  auto* p = go->AddComponent<Probe>();
  EXPECT_EQ(registry.TypeNameOf(p), "Test.Probe");
  EXPECT_EQ(registry.TypeNameOf(go->transform()), "Transform");
  ASSERT_NE(registry.Find("Test.Probe"), nullptr);
  EXPECT_NE(registry.FindField(*registry.Find("Test.Probe"), "baseValue"), nullptr);
  // The field search climbs from a type to its base and never down: Test.Probe finds the inherited
  // baseValue, but Test.BaseProbe does not find f.
  EXPECT_EQ(registry.FindField(*registry.Find("Test.BaseProbe"), "f"), nullptr);
}

TEST_F(RegistryTest, VerifyReportsAnUnknownBaseType) {
  // Starting with no problems proves that the single one found below comes from Test.Orphan.
  EXPECT_TRUE(registry.Verify().empty());
  registry.Component<Other>("Test.Orphan", "Test.Nowhere");
  auto problems = registry.Verify();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("Test.Nowhere"), std::string::npos);
}

// Has no value kind of its own until the last test registers one. Painter uses it both alone and
// in a vector, so one kind has to serve both.
struct Tint {
  std::string name;
};
class Painter : public Component {
 public:
  Tint tint;
  std::vector<Tint> more;
};

TEST_F(RegistryTest, OtherModulesAddValueKindsEvenAfterFieldsUseThem) {
  // The fields are registered before their value kind on purpose: the kind must be looked up when
  // it is used, not when Field is called.
  registry.Component<Painter>("Test.Painter").Field("tint", &Painter::tint).Field("more", &Painter::more);
  registry.ValueKind<Tint>(
      "tint",
      [](const Json& j, Tint& out, std::string& why) {
        // The type test comes first because get<std::string> throws on anything but a string.
        // rfind with position 0 can match only at the start, so it works as a prefix test.
        if (!j.is_string() || j.get<std::string>().rfind("tint:", 0) != 0) {
          why = "a tint is \"tint:<name>\"";
          return false;
        }
        // 5 is the length of "tint:", so "tint:red" leaves "red".
        out.name = j.get<std::string>().substr(5);
        return true;
      },
      [](const Tint& t) { return Json("tint:" + t.name); });
  auto r = LoadText(R"({"objects": [{"name": "P", "components": [{"type": "Test.Painter", "fields": {
      "tint": "tint:red", "more": ["tint:a", "blue"]}}]}]})");
  ASSERT_TRUE(r.ok);
  auto* p = At<Painter>("P");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->tint.name, "red");
  // The rejected "blue" still keeps its place in the vector, and the error names it by index as
  // more[1].
  ASSERT_EQ(p->more.size(), 2u);
  EXPECT_EQ(p->more[0].name, "a");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].field, "more[1]");
  EXPECT_NE(r.errors[0].message.find("a tint is"), std::string::npos);
  EXPECT_EQ(registry.WriteFields(p)["tint"], "tint:red");
}

}  // namespace
}  // namespace kx::test
