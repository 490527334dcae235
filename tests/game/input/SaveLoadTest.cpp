/*
 * Checks the settings that SaveLoad keeps in kx::Prefs: defaults, a round trip through the file,
 * and the exact keys and types used for storage. Prefs is global, so the fixture points it at a
 * private folder before each test and away again afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/prefs/Prefs.h"
#include "game/input/SaveLoad.h"

namespace Korvex::test {
namespace {

namespace fs = std::filesystem;

// Each test gets its own empty settings folder.
class SaveLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs apart. A folder left by an earlier run
    // with the same id is removed first.
    dir_ = fs::temp_directory_path() /
           ("korvex-saveload-" + std::to_string(getpid()) + "-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    kx::Prefs::SetDirectory(dir_);
  }
  void TearDown() override {
    // Prefs lets go of the folder before it is deleted.
    kx::Prefs::SetDirectory({});
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(SaveLoadTest, FreshInstallReadsTheDefaults) {
  EXPECT_EQ(SaveLoad::WeaponTag(), "");
  EXPECT_FLOAT_EQ(SaveLoad::TouchpadSensitivity(), 30.0f);
  EXPECT_FLOAT_EQ(SaveLoad::TouchpadAimingSensitivity(), 14.0f);
  EXPECT_FALSE(SaveLoad::IsAutoShoot());
  EXPECT_FALSE(kx::Prefs::HasKey("Weapon"));  // reading writes nothing
}

TEST_F(SaveLoadTest, ValuesSurviveARestart) {
  SaveLoad::SetWeaponTag("AK");
  SaveLoad::SetTouchpadSensitivity(42.5f);
  SaveLoad::SetTouchpadAimingSensitivity(7.25f);
  SaveLoad::SetIsAutoShoot(true);
  kx::Prefs::Reload();  // drop memory, read the file back
  EXPECT_EQ(SaveLoad::WeaponTag(), "AK");
  EXPECT_FLOAT_EQ(SaveLoad::TouchpadSensitivity(), 42.5f);
  EXPECT_FLOAT_EQ(SaveLoad::TouchpadAimingSensitivity(), 7.25f);
  EXPECT_TRUE(SaveLoad::IsAutoShoot());
  // Turning it off again shows that false is really written and does not just leave the stored
  // true in place.
  SaveLoad::SetIsAutoShoot(false);
  EXPECT_FALSE(SaveLoad::IsAutoShoot());
}

TEST_F(SaveLoadTest, StoredUnderTheFixedKeysAndTypes) {
  SaveLoad::SetWeaponTag("Shotgun");
  SaveLoad::SetTouchpadSensitivity(10.0f);
  SaveLoad::SetTouchpadAimingSensitivity(3.0f);
  SaveLoad::SetIsAutoShoot(true);
  EXPECT_EQ(kx::Prefs::GetString("Weapon"), "Shotgun");
  EXPECT_FLOAT_EQ(kx::Prefs::GetFloat("TouchS"), 10.0f);
  EXPECT_FLOAT_EQ(kx::Prefs::GetFloat("TouchAS"), 3.0f);
  // The fallback of -1 tells a missing key apart from a stored 0.
  EXPECT_EQ(kx::Prefs::GetInt("AutoShot", -1), 1);
  SaveLoad::SetIsAutoShoot(false);
  EXPECT_EQ(kx::Prefs::GetInt("AutoShot", -1), 0);
}

TEST_F(SaveLoadTest, AutoShootIsOnOnlyForExactlyOne) {
  struct Case {
    int stored;
    bool on;
  };
  // 2 and -1 are non-zero but still read as off, so the stored number is compared with 1 and not
  // merely converted to bool.
  for (Case c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{-1, false}}) {
    kx::Prefs::SetInt("AutoShot", c.stored);
    EXPECT_EQ(SaveLoad::IsAutoShoot(), c.on) << c.stored;
  }
}

}  // namespace
}  // namespace Korvex::test
