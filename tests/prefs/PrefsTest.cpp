/*
 * Checks the settings store, which keeps typed values in settings.json inside a given folder. A
 * restart is imitated by opening a second PrefsStore on the same folder, so what it returns must
 * have come from disk. The tests cover exact round trips, immediate writes, damaged files set
 * aside, links and folders in the file's place, and writes that fail while values live on in
 * memory. The last two turn to the process-wide Prefs and to how its default folder follows the
 * environment.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::Clear();
    // The process id keeps test processes running side by side apart, and the counter separates
    // the tests within one process.
    static int counter = 0;
    dir = fs::temp_directory_path() /
          ("korvex-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Clears leftovers from an earlier process with the same id. The folder is not created here,
    // so the store has to make it on its first write.
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path File() const { return dir / "settings.json"; }
  // Binary mode gives the bytes as stored, for exact comparisons. A missing file reads as an empty
  // string.
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // caller opens it.
    std::ofstream(p, std::ios::binary) << text;
  }
  static size_t Errors() { return Log::ErrorCount(); }

  fs::path dir;
};

TEST_F(PrefsTest, ValuesOfEachTypeSurviveARestart) {
  {
    // The inner scope ends this store before the next one loads the file, as a restart would.
    PrefsStore store(dir);
    store.SetInt("AutoShot", 1);
    store.SetFloat("TouchS", 30.5f);
    store.SetString("Weapon", "AK74");
    // The lowest int is written as a subtraction because 2147483648 does not fit an int, so
    // negating it would not give an int constant.
    store.SetInt("Negative", -2147483647 - 1);
  }
  PrefsStore again(dir);
  EXPECT_EQ(again.GetInt("AutoShot"), 1);
  EXPECT_EQ(again.GetFloat("TouchS"), 30.5f);
  EXPECT_EQ(again.GetString("Weapon"), "AK74");
  EXPECT_EQ(again.GetInt("Negative"), -2147483647 - 1);
  EXPECT_EQ(again.Count(), 4u);
  EXPECT_EQ(Errors(), 0u);
}

TEST_F(PrefsTest, FloatsRoundTripBitForBit) {
  // These are the hard cases: fractions with no exact decimal form, negative zero, the smallest
  // and largest magnitudes, the neighbour of 1, and infinities, for which JSON has no number.
  const float values[] = {0.1f,
                          1.0f / 3.0f,
                          -0.0f,
                          std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(),
                          std::nextafter(1.0f, 2.0f),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  {
    PrefsStore store(dir);
    for (size_t i = 0; i < std::size(values); ++i) store.SetFloat("f" + std::to_string(i), values[i]);
    store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  }
  PrefsStore again(dir);
  for (size_t i = 0; i < std::size(values); ++i) {
    // The default of 42 is not among the values, so a lost key cannot pass unnoticed.
    float got = again.GetFloat("f" + std::to_string(i), 42.0f);
    // Comparing bits tells -0.0 from 0.0, which == treats as equal. NaN is checked apart, with
    // isnan, because its bit pattern is not part of the promise.
    EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(values[i])) << "value " << i;
  }
  EXPECT_TRUE(std::isnan(again.GetFloat("nan")));
  EXPECT_EQ(Errors(), 0u);
}

TEST_F(PrefsTest, KeysAreExactStringsIncludingSpacesAndColons) {
  // Several keys differ only in trailing spaces, colons or capitals, so trimming or folding would
  // merge them and spoil a value or the count. The others need escaping in JSON or lie outside
  // ASCII.
  const std::string keys[] = {"High Score",          "High Score:  ",    "High Score :", "High Score:",
                              "High Score:::",       "High Score::",     "highScore",    "",
                              "quote\"and\\slash\n", "\xC3\xA9t\xC3\xA9"};
  {
    PrefsStore store(dir);
    // The offset of 100 keeps stored values apart from the 0 that a missing key returns.
    for (size_t i = 0; i < std::size(keys); ++i) store.SetInt(keys[i], static_cast<int>(i) + 100);
  }
  PrefsStore again(dir);
  for (size_t i = 0; i < std::size(keys); ++i)
    EXPECT_EQ(again.GetInt(keys[i]), static_cast<int>(i) + 100) << "key \"" << keys[i] << "\"";
  // One trailing space; the stored keys have none or two, so a near match must not count.
  EXPECT_FALSE(again.HasKey("High Score: "));
  EXPECT_EQ(again.Count(), std::size(keys));
}

TEST_F(PrefsTest, MissingKeysAndWrongTypesGiveTheDefault) {
  PrefsStore store(dir);
  EXPECT_EQ(store.GetFloat("TouchS", 30.0f), 30.0f);
  EXPECT_EQ(store.GetFloat("TouchAS", 14.0f), 14.0f);
  EXPECT_EQ(store.GetString("Weapon"), "");
  EXPECT_EQ(store.GetInt("AutoShot"), 0);
  store.SetInt("AutoShot", 2);
  store.SetFloat("Volume", 0.5f);
  store.SetString("Weapon", "7");
  // A value read as another type gives the caller's default and is not converted: the int 2 does
  // not become 2.0, nor the string "7" the number 7. The entry itself survives such a read.
  EXPECT_EQ(store.GetFloat("AutoShot", -1.0f), -1.0f);
  EXPECT_EQ(store.GetString("AutoShot", "none"), "none");
  EXPECT_EQ(store.GetInt("Volume", -1), -1);
  EXPECT_EQ(store.GetInt("Weapon", -1), -1);
  EXPECT_EQ(store.GetInt("AutoShot"), 2);
  // Setting another type replaces the entry and its type.
  store.SetFloat("AutoShot", 1.0f);
  EXPECT_EQ(store.GetInt("AutoShot", -1), -1);
  // A second store reads the file while the first is still open, which shows that the new type is
  // already on disk.
  EXPECT_EQ(PrefsStore(dir).GetFloat("AutoShot"), 1.0f);
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAllAreWrittenAtOnce) {
  {
    PrefsStore store(dir);
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.DeleteKey("a");
    // Deleting an absent key is harmless and leaves the other entries alone.
    store.DeleteKey("never there");
    EXPECT_FALSE(store.HasKey("a"));
  }
  {
    PrefsStore store(dir);
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("b"), 2);
    store.DeleteAll();
  }
  EXPECT_EQ(PrefsStore(dir).Count(), 0u);
}

struct DamageCase {
  const char* name;
  std::string content;
  const char* problem;  // a fragment of the report
};

// Joins the temporary folder of PrefsTest with a damage case, so each case runs as a test of its
// own in a fresh folder.
class DamagedFile : public PrefsTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFile, IsReportedOnceKeptAsideAndTheGameGoesOnWithDefaults) {
  const DamageCase& c = GetParam();
  Write(File(), c.content);
  // Takes the first free name in advance, so the store must move on to number 2 and leave this
  // copy as it is.
  Write(dir / "settings.json.damaged-1", "an older damaged copy");

  // Loading happens in the constructor, so the report, the renaming and the fallback to defaults
  // are done once this line returns.
  PrefsStore store(dir);
  EXPECT_EQ(Errors(), 1u);
  EXPECT_TRUE(Log::Contains(File().string())) << "the report names the file";
  EXPECT_TRUE(Log::Contains(c.problem)) << Log::Entries().back().message;
  EXPECT_EQ(store.GetInt("High Score", 7), 7);
  EXPECT_EQ(store.Count(), 0u);
  // The damaged file is moved and not merely copied, which frees the name for a new one.
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_EQ(Read(dir / "settings.json.damaged-1"), "an older damaged copy") << "never overwritten";
  EXPECT_EQ(Read(dir / "settings.json.damaged-2"), c.content);
  // The game can tell the player too.
  EXPECT_NE(store.LoadProblem().find(c.problem), std::string::npos) << store.LoadProblem();
  EXPECT_EQ(store.DamagedCopy(), dir / "settings.json.damaged-2");

  // This write creates a valid file in the freed place. Reload then reads it and clears the load
  // problem and the path of the damaged copy, while the error count stays at 1.
  store.SetInt("High Score", 9);
  store.Reload();
  EXPECT_EQ(store.GetInt("High Score"), 9);
  EXPECT_EQ(Errors(), 1u) << "reported once";
  EXPECT_EQ(store.LoadProblem(), "");
  EXPECT_EQ(store.DamagedCopy(), fs::path());
  EXPECT_EQ(Read(dir / "settings.json.damaged-2"), c.content);
}

// Each case spoils one thing, from the syntax through the header to a single value. In HugeNumber
// the second line begins with a space and 1e400 starts at its 28th character, which is the column
// the message must name. 3000000000 lies above the int limit of 2147483647. The closing lambda
// turns case names into test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedFile,
    ::testing::Values(
        DamageCase{"BadJson", "{\"format\": \"korvex-settings\", \"values\": {", "not valid JSON"},
        DamageCase{"Empty", "", "the file is empty"},
        DamageCase{"NotAnObject", "[1, 2, 3]", "top level is not an object"},
        DamageCase{"NoFormat", "{\"values\": {}}", "\"format\""},
        DamageCase{"FutureVersion", R"({"format": "korvex-settings", "version": 9, "values": {}})",
                   "version 9 is not supported"},
        DamageCase{"ValuesNotObject", R"({"format": "korvex-settings", "version": 1, "values": 3})",
                   "\"values\" is missing or not an object"},
        DamageCase{"UnknownType",
                   R"({"format": "korvex-settings", "version": 1, "values": {"k": {"bool": true}}})",
                   "key \"k\" has the unknown type \"bool\""},
        DamageCase{"IntNotWhole",
                   R"({"format": "korvex-settings", "version": 1, "values": {"k": {"int": 1.5}}})",
                   "not a whole number"},
        DamageCase{"IntTooBig",
                   R"({"format": "korvex-settings", "version": 1, "values": {"k": {"int": 3000000000}}})",
                   "int out of range"},
        DamageCase{
            "HugeNumber",
            "{\"format\": \"korvex-settings\", \"version\": 1,\n \"values\": {\"k\": {\"float\": 1e400}}}",
            "line 2, column 28: malformed JSON: number overflow parsing '1e400'"},
        DamageCase{"DeeplyNested", std::string(100000, '['), "nested deeper than"},
        DamageCase{"TwoTypes",
                   R"({"format": "korvex-settings", "version": 1, "values": {"k": {"int": 1, "float": 2}}})",
                   "exactly one of"}),
    [](const ::testing::TestParamInfo<DamageCase>& p) { return std::string(p.param.name); });

TEST_F(PrefsTest, ASettingsFileThatIsAFolderIsNamedAndLeftAlone) {
  // The inner folder makes settings.json a non-empty directory, and its survival shows that
  // nothing was cleared away.
  fs::create_directories(File() / "inside");
  PrefsStore store(dir);
  EXPECT_EQ(Errors(), 1u);
  EXPECT_TRUE(Log::Contains("is a folder, not a file")) << Log::Entries().back().message;
  // With no place to write, the store works from memory alone: values can still be set and read.
  EXPECT_FALSE(store.WritesToDisk());
  store.SetInt("High Score", 3);
  EXPECT_EQ(store.GetInt("High Score"), 3);
  EXPECT_TRUE(fs::is_directory(File() / "inside")) << "the folder is never moved or replaced";
}

TEST_F(PrefsTest, ASettingsFileThatIsALinkIsWrittenThroughAndTheLinkStays) {
  fs::path real = dir / "elsewhere" / "real.json";
  fs::create_directories(real.parent_path());
  // The target is relative, so it is resolved from the link's own folder. It does not exist yet,
  // so the first write has to create it through the link.
  fs::create_symlink(fs::path("elsewhere") / "real.json", File());
  {
    PrefsStore store(dir);
    store.SetInt("High Score", 41);
  }
  // Renaming a finished file onto the link's own path would replace the link, so the store must
  // write to the place it points to.
  EXPECT_TRUE(fs::is_symlink(File()));
  EXPECT_NE(Read(real).find("41"), std::string::npos);
  PrefsStore again(dir);
  EXPECT_EQ(again.GetInt("High Score"), 41);
  again.SetInt("High Score", 42);
  EXPECT_TRUE(fs::is_symlink(File()));
  EXPECT_EQ(PrefsStore(dir).GetInt("High Score"), 42);

  fs::remove(File());
  fs::create_symlink("settings.json", File());  // a link to itself
  // A link to itself has no final target, so the store gives up writing and keeps the value below
  // in memory.
  PrefsStore looped(dir);
  EXPECT_FALSE(looped.WritesToDisk());
  EXPECT_TRUE(Log::Contains("symbolic link")) << Log::Entries().back().message;
  looped.SetInt("High Score", 1);
  EXPECT_TRUE(fs::is_symlink(File())) << "the link is never replaced";
}

TEST_F(PrefsTest, AWriteInterruptedBeforeItsRenameLeavesTheLastGoodValues) {
  {
    PrefsStore store(dir);
    store.SetInt("High Score", 120);
    store.SetString("Weapon", "M4");
  }
  const std::string good = Read(File());
  // The complete one holds 999 to show that a leftover temporary is not adopted, even if it is
  // valid; the stored 120 must win.
  const std::string temps[] = {
      // a complete temporary file whose rename never happened
      R"({"format": "korvex-settings", "version": 1, "values": {"High Score": {"int": 999}}})",
      // and one cut off mid-write
      good.substr(0, good.size() / 2),
  };
  for (const std::string& temp : temps) {
    Write(dir / "settings.json.tmp", temp);
    PrefsStore store(dir);
    EXPECT_EQ(store.GetInt("High Score"), 120);
    EXPECT_EQ(store.GetString("Weapon"), "M4");
    EXPECT_EQ(Errors(), 0u);
    EXPECT_EQ(Read(File()), good);
    // Saving must also work with the stale temporary still in the way.
    store.SetInt("Other", 1);
    EXPECT_EQ(PrefsStore(dir).GetInt("High Score"), 120);
    // Brings the file back to the exact text in good, which the next round compares byte for byte.
    store.DeleteKey("Other");
  }
}

TEST_F(PrefsTest, EveryWriteReplacesTheFileWholeAndLeavesNoTemporary) {
  PrefsStore store(dir);
  for (int i = 0; i < 20; ++i) {
    store.SetInt("High Score", i);
    // Opening a fresh store after each write proves that the file is complete at that moment, not
    // only at the end.
    ASSERT_EQ(PrefsStore(dir).GetInt("High Score"), i);
  }
  EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
  size_t files = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1u);
}

TEST_F(PrefsTest, AnUnwritableFolderIsReportedOnceAndValuesStayInMemory) {
  // A plain file where a parent folder is needed makes creating the folder fail even for an
  // administrator, whom permission bits would not stop.
  Write(dir / "not-a-folder", "x");
  PrefsStore store(dir / "not-a-folder" / "korvex");
  store.SetInt("High Score", 5);
  store.SetFloat("TouchS", 2.0f);
  store.SetString("Weapon", "Pistol");
  // Three failed writes leave one error, and the failed Save below adds none; its return value
  // carries the failure instead.
  EXPECT_EQ(Errors(), 1u);
  EXPECT_TRUE(Log::Contains("cannot save settings"));
  EXPECT_EQ(store.GetInt("High Score"), 5);
  EXPECT_EQ(store.GetString("Weapon"), "Pistol");
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(Errors(), 1u);
}

TEST_F(PrefsTest, SaveAfterAFailedWriteStoresEverythingOnceTheFolderWorks) {
  Write(dir / "blocker", "x");
  PrefsStore store(dir / "blocker");
  store.SetInt("a", 1);
  EXPECT_EQ(Errors(), 1u);
  // Once the file is gone, the same path can become a folder. Save then writes what memory holds,
  // including the value whose own write failed.
  fs::remove(dir / "blocker");
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(PrefsStore(dir / "blocker").GetInt("a"), 1);
}

TEST_F(PrefsTest, InvalidTextIsRefusedWithAMessage) {
  PrefsStore store(dir);
  // The byte FF does not occur in UTF-8, and C3 on its own lacks the byte that must follow it.
  // Value and key are checked separately, and a refusal stores nothing.
  store.SetString("Weapon", "\xFF\xFE");
  store.SetInt("\xC3", 1);
  EXPECT_EQ(Errors(), 2u);
  EXPECT_FALSE(store.HasKey("Weapon"));
  EXPECT_EQ(store.Count(), 0u);
  store.SetString("ok", "fine");
  EXPECT_EQ(PrefsStore(dir).GetString("ok"), "fine");
}

TEST_F(PrefsTest, TheProcessStoreFollowsSetDirectoryAndReload) {
  Prefs::SetDirectory(dir);
  Prefs::DeleteAll();
  Prefs::SetInt("High Score:  ", 42);
  Prefs::SetFloat("MusicVolume", 0.25f);
  EXPECT_TRUE(Prefs::HasKey("High Score:  "));
  EXPECT_EQ(PrefsStore(dir).GetInt("High Score:  "), 42);
  // The temporary store loads the file, changes one value and writes it back. The process-wide
  // store still holds 42 in memory until Reload, and MusicVolume survives because the other writer
  // had loaded it too.
  PrefsStore(dir).SetInt("High Score:  ", 43);  // another writer
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetInt("High Score:  "), 43);
  EXPECT_EQ(Prefs::GetFloat("MusicVolume"), 0.25f);
  Prefs::DeleteKey("MusicVolume");
  EXPECT_EQ(Prefs::GetFloat("MusicVolume", 3.0f), 3.0f);
  EXPECT_EQ(Prefs::Store().FilePath(), File());
}

TEST(PrefsDirectory, FollowsTheEnvironmentInOrder) {
  // Copies the text, since a later setenv may invalidate the pointer from getenv. An empty
  // optional records that the variable was not set, so restore can remove it again.
  auto keep = [](const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto restore = [](const char* name, const std::optional<std::string>& v) {
    if (v)
      ::setenv(name, v->c_str(), 1);
    else
      ::unsetenv(name);
  };
  // Saved before the first change, because the environment belongs to the whole process and later
  // tests may rely on it.
  auto data = keep("KORVEX_DATA_DIR"), xdg = keep("XDG_DATA_HOME"), home = keep("HOME");

  ::setenv("KORVEX_DATA_DIR", "/d", 1);
  ::setenv("XDG_DATA_HOME", "/x", 1);
  ::setenv("HOME", "/h", 1);
  EXPECT_EQ(Prefs::DefaultDirectory(), fs::path("/d"));
  ::unsetenv("KORVEX_DATA_DIR");
  // The XDG folder is shared between programs, so a korvex subfolder is added; KORVEX_DATA_DIR
  // above is used exactly as given.
  EXPECT_EQ(Prefs::DefaultDirectory(), fs::path("/x/korvex"));
  ::setenv("XDG_DATA_HOME", "relative", 1);
  // A relative XDG path is ignored and the search goes on to HOME, just as when the variable is
  // unset.
  EXPECT_EQ(Prefs::DefaultDirectory(), fs::path("/h/.local/share/korvex"));
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(Prefs::DefaultDirectory(), fs::path("/h/.local/share/korvex"));
  ::unsetenv("HOME");
  // With none of the three set there is no default, and the result is empty instead of a guessed
  // path.
  EXPECT_FALSE(Prefs::DefaultDirectory().has_value());

  restore("KORVEX_DATA_DIR", data);
  restore("XDG_DATA_HOME", xdg);
  restore("HOME", home);
}

}  // namespace
}  // namespace kx
