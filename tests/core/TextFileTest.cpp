// Whole-file writes say when they fail and leave no half-written file behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "engine/core/TextFile.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

TEST(WriteWholeFile, AWriteCutShortRemovesTheFileAndSaysWhy) {
  fs::path file = fs::path(::testing::TempDir()) / ("kx_cut_" + std::to_string(::getpid()) + ".json");
  std::string why;
  ASSERT_TRUE(WriteWholeFile(file.string(), "an earlier state", why)) << why;

  // The file may grow to 1,000 bytes only: the write of 5,000 stops part way, as on a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 1000;
  ::setrlimit(RLIMIT_FSIZE, &small);
  bool written = WriteWholeFile(file.string(), std::string(5000, 'x'), why);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, SIG_DFL);

  EXPECT_FALSE(written);
  EXPECT_EQ(why.rfind("cannot write " + file.string() + ": ", 0), 0u) << why;
  EXPECT_FALSE(fs::exists(file)) << "no half-written file is left";

  // A device that refuses the data stays where it is.
  EXPECT_FALSE(WriteWholeFile("/dev/full", "x", why));
  EXPECT_EQ(why, "cannot write /dev/full: No space left on device");
  EXPECT_TRUE(fs::exists("/dev/full"));
  EXPECT_FALSE(WriteWholeFile((file.parent_path() / "no-such-folder" / "x.json").string(), "x", why));
  EXPECT_NE(why.find("cannot create "), std::string::npos) << why;
}

}  // namespace
}  // namespace kx
