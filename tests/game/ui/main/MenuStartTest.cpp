#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/content/RegisterEngine.h"
#include "engine/content/SceneManager.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UISystem.h"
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
  EXPECT_TRUE(world->QuitRequested());
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Home");
}

// The real home scene, clicked where a player would click it.
class HomeSceneTest : public TestWorld {
 protected:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;

  void SetUp() override {
    TestWorld::SetUp();
    content::RegisterEngineTypes(registry);
    RegisterMainMenuTypes(registry);
    registry.Install();
    ui.Attach(*world);
    events.Attach(*world, ui);
    ui.SetScreenSize(kWidth, kHeight);
    const char* dir = std::getenv("KORVEX_CONTENT_DIR");
    loader = std::make_unique<SceneLoader>(*world, registry, dir ? dir : "content");
    ASSERT_TRUE(loader->LoadBuildList().empty());
    ASSERT_TRUE(loader->LoadSceneNow(SceneManager::SceneNameOf(0)));
    Step();
  }
  void TearDown() override {
    loader.reset();
    events.Detach();
    ui.Detach();
    TestWorld::TearDown();
  }

  // Pixels from the top-left, as the window reports them.
  void ClickAt(float x, float yFromTop) {
    Vec2 p{x, kHeight - yFromTop};
    PointerInput down{kMousePointerId, p, true, true, false, PointerButton::Left};
    PointerInput up{kMousePointerId, p, false, false, true, PointerButton::Left};
    events.SetPointers({&down, 1});
    Step();
    events.SetPointers({&up, 1});
    Step();
  }
  GameObject* ButtonObject(const std::string& name) const {
    GameObject* canvas = world->Find("Canvas");
    if (!canvas) return nullptr;
    Transform* t = canvas->transform()->Find(name);
    return t ? t->gameObject() : nullptr;
  }

  content::Registry registry;
  UISystem ui;
  EventSystem events;
  std::unique_ptr<SceneLoader> loader;
};

TEST_F(HomeSceneTest, TheHomeSceneIsTheMainMenuAndLoadsCleanly) {
  EXPECT_EQ(SceneManager::GetActiveScene(), (Scene{"MainMenu", 0}));
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
  EXPECT_NE(world->Find("Main Camera"), nullptr);
}

TEST_F(HomeSceneTest, EachButtonIsLabelledAndBigEnoughToHit) {
  struct Case {
    const char* object;
    const char* label;
    Vec2 centreFromTop;
  };
  const Case cases[] = {{"Shooter Town Button", "Shooter Town", {640, 400}},
                        {"Quit Button", "Quit", {640, 510}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    GameObject* go = ButtonObject(c.object);
    ASSERT_NE(go, nullptr);
    EXPECT_NE(go->GetComponent<Button>(), nullptr);
    Transform* label = go->transform()->Find("Label");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->gameObject()->GetComponent<Text>(), nullptr);
    EXPECT_EQ(label->gameObject()->GetComponent<Text>()->text, c.label);
    Rect r = RectTransformUtility::ScreenRect(go->rectTransform());
    EXPECT_NEAR(r.Center().x, c.centreFromTop.x, 0.5f);
    EXPECT_NEAR(kHeight - r.Center().y, c.centreFromTop.y, 0.5f);
    EXPECT_GE(r.width, 320.0f);
    EXPECT_GE(r.height, 70.0f);
  }
}

TEST_F(HomeSceneTest, ClickingShooterTownLoadsTheTown) {
  ClickAt(640, 400);
  Step();
  EXPECT_EQ(SceneManager::GetActiveScene().name, "ShooterTown");
  EXPECT_FALSE(world->QuitRequested());
}

TEST_F(HomeSceneTest, ClickingNearTheEdgeOfTheButtonStillCounts) {
  ClickAt(640 - 170, 400 + 35);
  Step();
  EXPECT_EQ(SceneManager::GetActiveScene().name, "ShooterTown");
}

TEST_F(HomeSceneTest, ClickingQuitStopsTheGameAndStaysHome) {
  ClickAt(640, 510);
  Step();
  EXPECT_TRUE(world->QuitRequested());
  EXPECT_EQ(SceneManager::GetActiveScene().name, "MainMenu");
}

TEST_F(HomeSceneTest, ClickingTheTitleDoesNothing) {
  ClickAt(640, 190);
  Step();
  EXPECT_FALSE(world->QuitRequested());
  EXPECT_EQ(SceneManager::GetActiveScene().name, "MainMenu");
}

}  // namespace
}  // namespace kx::test
