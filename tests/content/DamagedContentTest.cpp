// Damaged content of every kind is reported with its file and place, and never stops the loader or
// the checker.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/content/ContentCheck.h"
#include "engine/content/Library.h"
#include "engine/content/RegisterEngine.h"
#include "engine/core/TextFile.h"
#include "tests/content/ContentFixture.h"

namespace kx::test {
namespace {

namespace fs = std::filesystem;

// Builds text nested to a chosen depth with a loop, so depths far past the parser's limit cost the
// test no stack of its own.
std::string Nested(int depth, const std::string& open, const std::string& close, const std::string& inner) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

// A content folder of its own, written by each test.
class DamagedContentTest : public ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    // The process id and test name keep tests that run at the same time out of each other's
    // folders. A leftover folder of the same name is removed first, since the checker would report
    // its stray files.
    dir = fs::path(::testing::TempDir()) / ("kx_damaged_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "templates");
    fs::create_directories(dir / "data");
    // The starting content has no faults, so whatever a test finds comes from the files it adds or
    // overwrites.
    Write("build.json", R"({"scenes": [{"index": 0, "name": "Good"}]})");
    Write("scenes/Good.json", R"({"objects": [{"name": "A"}]})");
  }
  void TearDown() override {
    fs::remove_all(dir);
    ContentTest::TearDown();
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next line reads it. An existing file is replaced. The parent folder must already exist.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  std::vector<std::string> Check() { return content::CheckAllContent(dir.string(), registry); }
  // Matches part of a message, so a test can name just the file and place it cares about.
  static bool Has(const std::vector<std::string>& problems, const std::string& fragment) {
    for (const std::string& p : problems)
      if (p.find(fragment) != std::string::npos) return true;
    return false;
  }
  // Gives the whole list for a failure message, since a missing fragment alone says little.
  static std::string All(const std::vector<std::string>& problems) {
    std::string s;
    for (const std::string& p : problems) s += p + "\n";
    return s;
  }

  fs::path dir;
};

// Lines and columns count from 1, and a depth error points at the first bracket past the limit. In
// the last case 19 characters come before the first inner brace, and each level adds 5. The outer
// brace is level one, so the brace too many is at 20 + 5 * (kMaxJsonDepth - 1). The brackets
// inside the string must not count as nesting.
TEST(JsonTextTest, EveryKindOfBadTextGivesALineColumnAndReasonWithoutThrowing) {
  struct Case {
    std::string text;
    int line, column;
    std::string reason;
  } cases[] = {
      {"{\"a\": 1e400}", 1, 7, "number overflow parsing '1e400'"},
      {"[\n  -1e400\n]", 2, 3, "number overflow"},
      {"{\"a\": [1,,2]}", 1, 10, "syntax error"},
      {"", 1, 1, "syntax error"},
      {Nested(100000, "[", "]", "1"), 1, kMaxJsonDepth + 1, "nested deeper than"},
      {"{\"x\": \"[[[[\", \"y\": " + Nested(kMaxJsonDepth, "{\"c\":", "}", "1") + "}", 1,
       20 + 5 * (kMaxJsonDepth - 1), "nested deeper than"},
  };
  for (const Case& c : cases) {
    nlohmann::json out;
    JsonTextError e;
    EXPECT_FALSE(ParseJsonText(c.text, out, e)) << c.text.substr(0, 40);
    EXPECT_EQ(e.line, c.line) << c.text.substr(0, 40);
    EXPECT_EQ(e.column, c.column) << c.text.substr(0, 40);
    EXPECT_NE(e.message.find(c.reason), std::string::npos) << e.message;
  }
  nlohmann::json ok;
  JsonTextError none;
  // Exactly the limit is still accepted, and 1e300 is large but fits a double, so neither check
  // may refuse it.
  EXPECT_TRUE(ParseJsonText(Nested(kMaxJsonDepth, "[", "]", "1e300"), ok, none)) << none.message;
}

// The number starts at column 33 of the second line, counting the two spaces of indent. The
// overflow refuses the whole file with a single error.
TEST_F(DamagedContentTest, AHugeNumberInASceneIsReportedWithFileLineAndColumn) {
  auto r =
      LoadText("{\"objects\": [\n  {\"name\": \"A\", \"position\": [0, 1e400, 0]}\n]}", "scenes/Huge.json");
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].ToString(), "scenes/Huge.json:2:33: malformed JSON: number overflow parsing '1e400'");
}

TEST_F(DamagedContentTest, DeeplyNestedChildrenAreRefusedWithAMessage) {
  std::string deep = Nested(100000, "{\"children\": [", "]}", "{}");
  auto r = LoadText("{\"objects\": [" + deep + "]}", "scenes/Deep.json");
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].ToString().find("scenes/Deep.json:1:"), std::string::npos);
  EXPECT_NE(r.errors[0].message.find("nested deeper than"), std::string::npos) << r.errors[0].message;
}

// None of the damaged files is in the build list, so this also shows that the checker goes through
// the folders and not just the listed scenes.
TEST_F(DamagedContentTest, TheCheckerNamesEveryDamagedFileAndGoesOn) {
  Write("templates/Huge.json", "{\"name\": \"T\",\n \"position\": [1e400, 0, 0]}");
  Write("data/Huge.json", "{\"type\": \"MoveSettings\", \"fields\": {\"speed\": 1e999}}");
  Write("scenes/Deep.json", "{\"objects\": [" + Nested(100000, "[", "]", "") + "]}");
  fs::create_directory(dir / "scenes/Folder.json");
  // A relative link target is resolved from the link's own folder, so this link points at itself.
  fs::create_symlink("Self.json", dir / "scenes/Self.json");
  std::vector<std::string> problems = Check();
  EXPECT_TRUE(Has(problems, "templates/Huge.json:2:15: malformed JSON: number overflow parsing '1e400'"))
      << All(problems);
  EXPECT_TRUE(Has(problems, "data/Huge.json:1:46: malformed JSON: number overflow")) << All(problems);
  EXPECT_TRUE(Has(problems, "scenes/Deep.json:1:")) << All(problems);
  EXPECT_TRUE(Has(problems, "scenes/Self.json: ")) << All(problems);
  EXPECT_TRUE(Has(problems, "is a symbolic link that leads to itself")) << All(problems);
  // The faults of the neighbouring files must not spill over onto the good scene.
  EXPECT_FALSE(Has(problems, "scenes/Good.json")) << All(problems);
}

TEST_F(DamagedContentTest, FilesThatAreNotRegularFilesAreNamedForWhatTheyAre) {
  fs::create_directory(dir / "templates/Folder.json");
  fs::create_symlink("Self.json", dir / "scenes/Self.json");
  content::ContentLibrary lib(*world, registry, dir.string());
  // The note begins with a colon because it is made to be added to the end of another message.
  EXPECT_EQ(lib.MissingNote("templates/Folder.json"),
            ": " + (dir / "templates/Folder.json").string() + " is a folder, not a file");
  EXPECT_EQ(lib.MissingNote("templates/None.json"), ": there is no such file");
  content::LoadResult r = lib.LoadAdditive("scenes/Self.json");
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].message.find("leads to itself"), std::string::npos) << r.errors[0].message;
  std::string text, why;
  // This device never reaches an end, so it has to be refused for its kind before any attempt to
  // read it whole.
  EXPECT_FALSE(ReadRegularFile("/dev/zero", text, why));
  EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
}

// The second path names a file that exists, so it is refused for being absolute and not for being
// missing. The third goes one folder down and two up, which shows that the dots are followed
// through the path and not just looked for at its start.
TEST_F(DamagedContentTest, TemplatePathsStayInsideTheContentFolder) {
  Write("templates/T.json", R"({"name": "T"})");
  struct Case {
    std::string path, note;
  } cases[] = {
      {"/etc/passwd", "not absolute"},
      {(dir / "templates/T.json").string(), "not absolute"},
      {"templates/../../outside.json", "climb out of the content folder"},
      {"../templates/T.json", "climb out of the content folder"},
  };
  for (const Case& c : cases) {
    auto r = LoadText(R"({"objects": [{"name": "A", "template": ")" + c.path + R"("}]})");
    ASSERT_EQ(r.errors.size(), 1u) << c.path;
    EXPECT_NE(r.errors[0].message.find(c.note), std::string::npos) << r.errors[0].message;
  }
}

// The loop passes through two kinds of file: the template's component names a record, and the
// record names the template again.
TEST_F(DamagedContentTest, TemplateAndRecordCyclesAreNamed) {
  Write("templates/A.json",
        R"({"name": "A", "components": [{"type": "Test.Probe", "fields": {"icons": "data/I.json"}}]})");
  Write("data/I.json", R"({"type": "IconSet", "fields": {"marker": {"template": "templates/A.json"}}})");
  std::vector<std::string> problems = Check();
  // Which file comes first depends on where the checker enters the loop, so both orders are
  // accepted.
  EXPECT_TRUE(Has(problems,
                  "these files refer to each other in a cycle: \"data/I.json\" -> \"templates/A.json\" -> "
                  "\"data/I.json\"") ||
              Has(problems,
                  "these files refer to each other in a cycle: \"templates/A.json\" -> \"data/I.json\" -> "
                  "\"templates/A.json\""))
      << All(problems);
}

// Each Check reads build.json afresh, so the file can be rewritten between the two halves.
TEST_F(DamagedContentTest, BuildListsThatNameNoSceneOrAnIndexOutOfRangeAreReported) {
  Write("build.json", R"({"scenes": []})");
  EXPECT_TRUE(Has(Check(), "build.json:1: the build list names no scenes")) << All(Check());
  // This index is 2 to the power 32. Cut down to 32 bits it would become 0, a valid index, so the
  // range must be checked before it is narrowed.
  Write("build.json", R"({"scenes": [{"index": 4294967296, "name": "Good"}]})");
  EXPECT_TRUE(Has(Check(), "has build index 4294967296, which is not a whole number from 0 to 2147483647"))
      << All(Check());
}

TEST_F(DamagedContentTest, ValidationMessagesKeepTheirTextAndGainTheirFile) {
  // The fixture's registry holds the test types; ParticleSystem needs one with the engine's types.
  content::Registry engineTypes;
  content::RegisterEngineTypes(engineTypes);
  Write("build.json", R"({"scenes": [{"index": 0, "name": "Sparks"}]})");
  Write(
      "scenes/Sparks.json",
      R"({"objects": [{"name": "Sparks", "components": [{"type": "ParticleSystem", "fields": {"main": {"maxParticles": 100000000}}}]}]})");
  const std::string text =
      "ParticleSystem on 'Sparks': maxParticles 100000000 is outside 0..100000; it is held there";
  std::vector<std::string> problems = content::CheckAllContent(dir.string(), engineTypes);
  EXPECT_TRUE(Has(problems, "scenes/Sparks.json: object \"/Sparks\": " + text)) << All(problems);
  // The checker must not list the same message a second time as a bare log line.
  EXPECT_FALSE(Has(problems, "log: " + text)) << "named once, with its file";

  // The check above may have logged the same text, so the log is emptied to make sure that the
  // message found below comes from this load.
  Log::Clear();
  World other;
  SceneLoader sceneLoader(other, engineTypes, dir.string());
  ASSERT_TRUE(sceneLoader.LoadSceneNow("Sparks"));
  EXPECT_TRUE(Log::Contains(text)) << "the log keeps the fixed text";
  // The log carries the bare text, while LastErrors gives the same text with its file and object
  // in front.
  bool reported = false;
  for (const content::ContentError& e : sceneLoader.LastErrors())
    reported = reported || e.ToString() == "scenes/Sparks.json: object \"/Sparks\": " + text;
  EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace kx::test
