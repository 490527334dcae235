/*
 * Checks that the main menu component changes the scene and asks to quit, both when called
 * directly and when invoked by operation name through the content registry. Every test begins in a
 * newly loaded "Home" scene, with a plain pointer to the component on its "Menu" object. A scene
 * change is only requested by the call and happens when Step runs a frame, so what is checked
 * before and after Step differs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/SceneManager.h"
#include "game/ui/main/MenuStart.h"
#include "game/ui/main/Registration.h"
#include "tests/support/TestWorld.h"

namespace kx::test {
namespace {

// A two-scene build list: "Home" holds the menu component, "Level" is where it leads.
class MenuStartTest : public TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    // The types go into the registry before the loader is given it, since "Home" cannot get its
    // menu component from a type nobody registered.
    RegisterMainMenuTypes(registry);
    registry.Install();
    loader = std::make_unique<SceneLoader>(*world, registry, KX_MAINMENU_FIXTURES);
    ASSERT_TRUE(loader->LoadSceneNow("Home"));
    GameObject* go = world->Find("Menu");
    ASSERT_NE(go, nullptr);
    menu = go->GetComponent<menuStart>();
    ASSERT_NE(menu, nullptr);
  }
  void TearDown() override {
    loader.reset();
    TestWorld::TearDown();
  }

  content::Registry registry;
  std::unique_ptr<SceneLoader> loader;
  menuStart* menu = nullptr;
};

TEST_F(MenuStartTest, ChangeMenuSceneLoadsTheNamedSceneAtTheEndOfTheFrame) {
  menu->changemenuscene("Level");
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Home");  // not before the frame ends
  Step();
  EXPECT_EQ(SceneManager::GetActiveScene(), (Scene{"Level", 1}));
  EXPECT_EQ(world->Find("Menu"), nullptr);
  EXPECT_NE(world->Find("Level Root"), nullptr);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(MenuStartTest, ContentCallsBothOperationsByName) {
  OperationArg level;
  level.kind = OperationArg::Kind::String;
  level.s = "Level";
  EXPECT_TRUE(registry.Invoke(menu, "changemenuscene", level));
  EXPECT_TRUE(registry.Invoke(menu, "QuitGame", OperationArg::None()));
  // One frame is enough for the scene change, even with a quit already requested.
  Step();
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Level");
  EXPECT_TRUE(world->QuitRequested());
}

TEST_F(MenuStartTest, AnUnknownSceneNameKeepsTheCurrentSceneAndSaysWhy) {
  menu->changemenuscene("Nowhere");
  Step(2);
  EXPECT_EQ(SceneManager::GetActiveScene(), (Scene{"Home", 0}));
  EXPECT_NE(world->Find("Menu"), nullptr);
  EXPECT_TRUE(Logged("Nowhere"));
}

TEST_F(MenuStartTest, QuitGameAsksTheWorldToStop) {
  EXPECT_FALSE(world->QuitRequested());
  menu->QuitGame();
  // The request shows at once, with no frame run in between.
  EXPECT_TRUE(world->QuitRequested());
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Home");
}

}  // namespace
}  // namespace kx::test
