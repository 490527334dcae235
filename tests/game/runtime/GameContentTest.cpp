// The game's own content, with every component type of the engine and the game registered.
#include <gtest/gtest.h>

#include "engine/content/ContentCheck.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "game/runtime/Runtime.h"

namespace Korvex {
namespace {

// Gathers only errors and exceptions from the log, so warnings do not fail a scene. The log is
// shared by the whole process, which is why the caller clears it before each scene.
std::vector<std::string> Errors() {
  std::vector<std::string> out;
  for (auto& e : kx::Log::Entries())
    if (e.level == kx::LogLevel::Error || e.level == kx::LogLevel::Exception) out.push_back(e.message);
  return out;
}

TEST(GameContent, CheckingFindsNoProblem) {
  kx::Log::SetEcho(false);
  kx::content::Registry registry;
  RegisterAllTypes(registry);
  std::vector<std::string> problems = kx::content::CheckAllContent(Runtime::ResolveContentDir(), registry);
  // The message after the check is evaluated only on failure, so problems[0] is never read from an
  // empty list.
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems, first: " << problems[0];
}

TEST(GameContent, EverySceneOfTheBuildListLoadsAndRunsWithNoErrorMessage) {
  kx::Log::SetEcho(false);
  Runtime rt;
  // This count must follow the build list: adding or removing a scene means changing it here.
  ASSERT_EQ(rt.Scenes().SceneCount(), 29);
  for (int i = 0; i < rt.Scenes().SceneCount(); ++i) {
    std::string name = rt.Scenes().SceneNameOf(i);
    SCOPED_TRACE(name);
    kx::Log::Clear();
    std::string error;
    // The scene is started by its index written as text, and one Runtime serves the whole loop, so
    // each scene also has to replace the one before it.
    ASSERT_TRUE(rt.StartScene(std::to_string(i), error)) << error;
    for (int f = 0; f < 30; ++f) rt.Step(1.0f / 60.0f);
    EXPECT_EQ(rt.Scenes().GetActiveScene(), (kx::Scene{name, i}));
    std::vector<std::string> errors = Errors();
    EXPECT_TRUE(errors.empty()) << errors.size() << " errors, first: " << errors[0];
  }
}

TEST(GameContent, SwitchingScenesInTheFrameLoopKeepsOnlyPersistentObjects) {
  kx::Log::SetEcho(false);
  Runtime rt;
  std::string error;
  ASSERT_TRUE(rt.StartScene("ShooterTown", error)) << error;
  rt.Step(1.0f / 60.0f);
  kx::GameObject* manager = rt.World().Find("ApplicationManager");
  ASSERT_NE(manager, nullptr);
  // The handle turns false once its object is destroyed, so it can be tested after the switch,
  // when the raw pointer might dangle.
  kx::Handle<kx::GameObject> keep(manager);
  kx::SceneManager::LoadScene("MainMenu");
  rt.Step(1.0f / 60.0f);
  EXPECT_EQ(rt.Scenes().GetActiveScene().name, "MainMenu");
  EXPECT_TRUE(keep);
}

}  // namespace
}  // namespace Korvex
