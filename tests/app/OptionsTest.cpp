/*
 * Checks how command-line arguments become an options object, and how bad ones are refused with a
 * message in err. The result is tested before its fields are read, since a refused command line
 * yields no object to read from.
 */
#include <gtest/gtest.h>

#include "app/Options.h"

namespace korvex {
namespace {

TEST(Options, ParsesEveryFlag) {
  std::string err;
  auto o = ParseOptions(
      {"--scene", "ShooterTown", "--headless", "--frames", "120", "--fixed-dt", "0.016", "--seed", "7",
       "--record", "r.txt", "--screenshot", "s.png", "--dump-state", "d.json", "--gles", "--size", "800x600",
       "--frame-rate", "120", "--render-scale", "0.75"},
      err);
  ASSERT_TRUE(o) << err;
  EXPECT_EQ(o->scene, "ShooterTown");
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->frames, 120);
  EXPECT_FLOAT_EQ(o->fixedDt, 0.016f);
  EXPECT_EQ(o->seed, 7u);
  EXPECT_EQ(o->recordFile, "r.txt");
  EXPECT_EQ(o->screenshotFile, "s.png");
  EXPECT_EQ(o->dumpStateFile, "d.json");
  EXPECT_TRUE(o->gles);
  EXPECT_EQ(o->width, 800);
  EXPECT_EQ(o->height, 600);
  EXPECT_EQ(o->frameRate, 120);
  EXPECT_FLOAT_EQ(o->renderScale, 0.75f);
  // Zero has a meaning of its own for both options and must stay distinct from the negative
  // defaults that mean the flag was not given.
  auto dynamic = ParseOptions({"--render-scale", "auto", "--frame-rate", "0"}, err);
  ASSERT_TRUE(dynamic) << err;
  EXPECT_FLOAT_EQ(dynamic->renderScale, 0.0f) << "auto: the dynamic scale";
  EXPECT_EQ(dynamic->frameRate, 0) << "0: forget the stored choice";
}

// An empty command line is valid. The negative values mark numbers nobody set, so later code can
// tell them from a real choice such as 0.
TEST(Options, DefaultsWithNoArguments) {
  std::string err;
  auto o = ParseOptions({}, err);
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->scene.empty());
  EXPECT_FALSE(o->headless);
  EXPECT_EQ(o->frames, -1);
  EXPECT_EQ(o->frameRate, -1) << "the stored choice is left alone";
  EXPECT_LT(o->renderScale, 0.0f);
}

TEST(Options, RejectsBadFlagsAndValues) {
  struct Case {
    std::vector<std::string> args;
    const char* fragment;
  };
  // Some cases guard less obvious rules: a flag is not taken as the value of the one before it,
  // "nan" must be refused although it compares false with both limits, and recording and replaying
  // may not use one file.
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "ten"}, "--frames takes"},
      {{"--frames", "-3"}, "--frames"},
      {{"--fixed-dt", "0"}, "--fixed-dt takes"},
      {{"--fixed-dt", "2"}, "--fixed-dt takes"},
      {{"--fixed-dt", "nan"}, "--fixed-dt takes"},
      {{"--seed", "1.5"}, "--seed takes"},
      {{"--size", "big"}, "--size takes"},
      {{"--scene", "--headless"}, "--scene needs a value"},
      {{"--scene", ""}, "--scene needs a value, not an empty text"},
      {{"--dump-state", ""}, "--dump-state needs a value, not an empty text"},
      {{"--record", "a.txt", "--replay", "a.txt"}, "same file"},
      {{"--frame-rate", "75"}, "--frame-rate takes 30, 60 or 120"},
      {{"--render-scale", "0.2"}, "--render-scale takes"},
      {{"--render-scale", "1.5"}, "--render-scale takes"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(ParseOptions(c.args, err)) << c.args[0];
    // Looks for a fragment, so the rest of the message can be reworded freely.
    EXPECT_NE(err.find(c.fragment), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace korvex
