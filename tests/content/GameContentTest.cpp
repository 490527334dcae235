/*
 * Checks the game's own build list and runs the whole-folder checker over fixture folders with
 * known faults. Every test gets a fresh registry of engine types and a scene loader built on it,
 * and the build list is read through SceneManager while that loader is alive. The checker tests
 * need no loaded scene: they call CheckAllContent on a folder and compare the strings it returns.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/content/ContentCheck.h"
#include "engine/content/RegisterEngine.h"
#include "engine/content/SceneManager.h"
#include "tests/content/TestTypes.h"
#include "tests/support/TestWorld.h"

namespace kx::test {
namespace {

// The variable lets the tests run from any folder; without it the path is relative to the working
// directory.
std::string ContentDir() {
  const char* dir = std::getenv("KORVEX_CONTENT_DIR");
  return dir ? dir : "content";
}

class GameContentTest : public TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    content::RegisterEngineTypes(registry);
    registry.Install();
    loader = std::make_unique<SceneLoader>(*world, registry, ContentDir());
  }
  void TearDown() override {
    // The loader was given a reference to the world, so it goes before the base class takes the
    // world down.
    loader.reset();
    TestWorld::TearDown();
  }
  content::Registry registry;
  std::unique_ptr<SceneLoader> loader;
};

// A scene's index is its place in this list, so inserting or moving a scene shifts every later one
// and fails here. New scenes belong at the end.
TEST_F(GameContentTest, TheBuildListHoldsEverySceneAtItsFixedIndex) {
  const char* expected[] = {"MainMenu",
                            "ShooterMenu",
                            "ShooterTown",
                            "ShooterZombies",
                            "ShooterTownTouch",
                            "Menu",
                            "LevelSelection",
                            "DroneLevelSelection",
                            "GameplayLevelSelection",
                            "CollectorSelection",
                            "Instructions",
                            "Credits",
                            "Gameplay",
                            "Gameplay2",
                            "GameplayWinner",
                            "OPW",
                            "OPW2",
                            "OPWWin",
                            "GAMEP",
                            "DESERT",
                            "WHITE",
                            "Scene",
                            "Scene2",
                            "DayHard",
                            "DayMedium",
                            "NightMedium",
                            "NightHard",
                            "MeleeArena",
                            "Showcase"};
  // A wrong count stops the test here, before the loop asks for indices that may not exist.
  ASSERT_EQ(SceneManager::sceneCountInBuildSettings(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < static_cast<int>(std::size(expected)); ++i) {
    EXPECT_EQ(SceneManager::SceneNameOf(i), expected[i]);
    // Looking up both ways also catches a name listed twice, which could give only one index back.
    EXPECT_EQ(SceneManager::BuildIndexOf(expected[i]), i);
  }
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

// Uses a registry of its own with the test types, since the fixtures are written with those and
// not with the engine's.
TEST_F(GameContentTest, CheckingListsEachProblemOfBrokenContent) {
  content::Registry testTypes;
  RegisterTestTypes(testTypes);
  std::vector<std::string> problems = content::CheckAllContent(KX_CONTENT_FIXTURES, testTypes);
  const char* expected[] = {
      "build.json: scene \"Missing\" has no file scenes/Missing.json",
      "scenes/Broken.json:4:3: malformed JSON",
      "templates/Loop.json: the template contains a copy of itself",
  };
  // Expected texts are searched for anywhere in the list, so their order and the wording after the
  // fragment are free.
  for (const char* e : expected) {
    bool found = false;
    for (const std::string& p : problems) found |= p.find(e) != std::string::npos;
    EXPECT_TRUE(found) << "missing: " << e;
  }
  // The good fixture files add nothing; the loop is reported where it is found.
  for (const std::string& p : problems)
    EXPECT_TRUE(p.find("Alpha") == std::string::npos && p.find("Soldier") == std::string::npos &&
                p.find("Icons") == std::string::npos)
        << p;
  // A folder that isn't there gives exactly one problem, not an empty list that would look like a
  // pass.
  EXPECT_EQ(content::CheckAllContent("/no/such/folder", testTypes),
            (std::vector<std::string>{"content folder not found: /no/such/folder"}));
}

TEST_F(GameContentTest, CheckingNamesEveryScreenSpaceObjectOffTheUiLayer) {
  std::vector<std::string> problems = content::CheckAllContent(KX_UI_LAYER_FIXTURES, registry);
  // Only the layer problems are compared in full, so a failure shows the difference in these
  // without unrelated messages.
  std::vector<std::string> layerProblems;
  for (const std::string& p : problems)
    if (p.find("screen-space UI") != std::string::npos) layerProblems.push_back(p);
  const char* tail = "\", not \"UI\" (its animations would stop while the game is paused)";
  // A canvas inside a screen-space one is drawn on the screen whatever its own mode says; world-space
  // canvases and plain objects are not interface.
  std::vector<std::string> expected = {
      std::string("scenes/Hud.json: object \"/Overlay/Stray\": screen-space UI is on layer \"Default") + tail,
      std::string("scenes/Hud.json: object \"/Overlay/Stray/Deep\": screen-space UI is on layer \"Player") +
          tail,
      std::string(
          "scenes/Hud.json: object \"/Overlay/Inner/UnderNested\": screen-space UI is on layer \"Default") +
          tail,
      std::string("scenes/Hud.json: object \"/Camera Space\": screen-space UI is on layer \"Default") + tail,
      std::string("templates/Panel.json: object \"/Panel\": screen-space UI is on layer \"Default") + tail,
  };
  // Compares order as well as text: scenes come before templates, and a parent before its
  // children.
  EXPECT_EQ(layerProblems, expected);
  // Equal sizes mean that the fixtures caused no other kind of problem.
  EXPECT_EQ(problems.size(), layerProblems.size()) << problems[0];
}

}  // namespace
}  // namespace kx::test
