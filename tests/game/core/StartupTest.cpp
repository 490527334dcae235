/*
 * Follows the game's start-up and what it leaves running. AutoLoader works through a fixed list of
 * services, after which the world holds a persistent ApplicationManager and the global tween
 * engine has the game's settings. From then on, focus, pause and scene-load signals pass through
 * that manager to the Events bus, where Recorders write their names to a shared log. Loader, pools
 * and tween engine are global, so the fixture resets the loader before each test and the loader
 * and pools after it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "game/core/ApplicationManager.h"
#include "game/core/AutoLoader.h"
#include "game/core/Pools.h"
#include "game/core/ScriptableManager.h"
#include "tests/game/core/CoreFixture.h"

namespace Korvex::test {
namespace {

using Nimbra::Events;
using Nimbra::Core::ApplicationManager;
using Nimbra::Core::AutoLoader;
using Strings = std::vector<std::string>;

class StartupTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    // A repeated load does nothing, so a loader still marked as loaded by an earlier test would
    // skip the start-up here.
    AutoLoader::ResetForTests();
    world->RemoveSubsystem(&kx::TweenEngine::Global());  // the start-up adds it
    // Settings that the start-up is expected to put back.
    kx::TweenEngine::Global().Init(true, true, kx::LogLevel::Info, 8, 4);
    // Each value set here or in Init differs from what the settings test expects, for example
    // OutBack against Linear and capacity 8 against 500, so leftovers cannot make it pass.
    kx::TweenEngine::Global().SetDefaultEase(kx::Ease::OutBack);
    kx::TweenEngine::Global().SetDefaultUnscaled(true);
  }
  void TearDown() override {
    AutoLoader::ResetForTests();
    Nimbra::Pool::PoolsManager::ResetForTests();
    CoreFixture::TearDown();
  }

  // Counts matches instead of using Find, which returns one object and would hide a duplicate.
  // Null entries in the object list are skipped.
  int CountNamed(const std::string& name) const {
    int n = 0;
    for (kx::GameObject* g : world->Objects())
      if (g && g->Name() == name) ++n;
    return n;
  }
  // Gives null when either the object or its component is missing.
  ApplicationManager* Manager() const {
    kx::GameObject* go = world->Find("ApplicationManager");
    return go ? go->GetComponent<ApplicationManager>() : nullptr;
  }

  // The three recorders share one log, so it shows the order across events as well as their
  // number.
  Recorder paused{"paused", &log}, resumed{"resumed", &log}, loaded{"loaded", &log};
  // Called after the start-up in the tests that use it, so the log holds nothing raised while
  // loading.
  void Listen() {
    Events::ApplicationPaused.Subscribe(&paused, &Recorder::On);
    Events::ApplicationResumed.Subscribe(&resumed, &Recorder::On);
    Events::SceneLoaded.Subscribe(&loaded, &Recorder::On);
  }
};

TEST_F(StartupTest, ServicesStartInTheirFixedOrder) {
  Strings names;
  for (const auto& e : AutoLoader::Entries()) names.emplace_back(e.name);
  EXPECT_EQ(names,
            (Strings{"ScriptableManager", "PoolsManager", "ApplicationManagerLoader", "TweenManager"}));
}

TEST_F(StartupTest, StartUpCreatesThePersistentManagerOnce) {
  AutoLoader::LoadAutoLoadableObjects(*world);
  // The second call must change nothing, which the count of one manager below confirms.
  AutoLoader::LoadAutoLoadableObjects(*world);
  EXPECT_TRUE(AutoLoader::Loaded());
  EXPECT_EQ(CountNamed("ApplicationManager"), 1);
  ASSERT_NE(Manager(), nullptr);
  EXPECT_FALSE(Manager()->isNeedToChangeTimeScale);
  world->UnloadSceneObjects();
  EXPECT_NE(Manager(), nullptr);  // survives the scene change
  EXPECT_EQ(Nimbra::Pool::PoolsManager::PoolCount(), 0u);
  EXPECT_EQ(Nimbra::Scriptable::ScriptableManager::Count(), 0u);
}

TEST_F(StartupTest, TweenEngineGetsTheGameSettingsAndRunsWithTheWorld) {
  AutoLoader::LoadAutoLoadableObjects(*world);
  const kx::TweenSettings& s = kx::TweenEngine::Global().Settings();
  EXPECT_FALSE(s.recycle);
  EXPECT_FALSE(s.safeMode);
  EXPECT_EQ(s.logLevel, kx::LogLevel::Error);
  EXPECT_EQ(s.tweenCapacity, 500);
  EXPECT_EQ(s.sequenceCapacity, 100);
  EXPECT_EQ(s.defaultEase, kx::Ease::Linear);
  EXPECT_FALSE(s.defaultUnscaled);

  // Driven once per frame in scaled time, and linear by default.
  float v = 0.0f;
  // Going from 0 to 1 in one second, a linear tween is at 0.5 after half a second. An OutBack ease
  // would be far beyond that, and an engine driven twice per frame would already have finished.
  kx::TweenEngine::Global().To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f);
  Simulate(0.5f);
  EXPECT_NEAR(v, 0.5f, 0.02f);
  // At scale zero a tween in scaled time stands still, while one in unscaled time would go on.
  world->time().timeScale = 0.0f;
  float held = v;
  Simulate(0.5f);
  EXPECT_FLOAT_EQ(v, held);
}

TEST_F(StartupTest, LeavingAndReturningRaisesEachEventTwiceAndPausesAllTweens) {
  AutoLoader::LoadAutoLoadableObjects(*world);
  Listen();
  float a = 0.0f, b = 0.0f;
  // The one-second length leaves both tweens unfinished during the few frames stepped here, so
  // their values can still rise after the return.
  kx::TweenEngine::Global().To([&] { return a; }, [&](float x) { a = x; }, 10.0f, 1.0f);
  kx::Tween tb = kx::TweenEngine::Global().To([&] { return b; }, [&](float x) { b = x; }, 10.0f, 1.0f);
  Step(6);
  tb.Pause();  // paused by a screen before the trip

  world->SendApplicationFocus(false);
  world->SendApplicationPause(true);
  // Losing focus and being paused each raise the event, so one trip away logs it twice and
  // listeners must cope with the repeat.
  EXPECT_EQ(log.calls, (Strings{"paused", "paused"}));
  float heldA = a, heldB = b;
  Step(10);
  EXPECT_FLOAT_EQ(a, heldA);
  EXPECT_FLOAT_EQ(b, heldB);

  log.calls.clear();
  // The signals return in the opposite order, pause first and then focus, and again each raises
  // its own event.
  world->SendApplicationPause(false);
  world->SendApplicationFocus(true);
  EXPECT_EQ(log.calls, (Strings{"resumed", "resumed"}));
  Step(6);
  EXPECT_GT(a, heldA);
  EXPECT_GT(b, heldB);  // play-all restarts it too
  EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f);
}

TEST_F(StartupTest, TimeScaleFollowsOnlyWhenAsked) {
  AutoLoader::LoadAutoLoadableObjects(*world);
  ApplicationManager* m = Manager();
  ASSERT_NE(m, nullptr);
  // The manager writes 0 or 1 when it is allowed to, so a starting value of 0.5 would reveal any
  // write.
  world->time().timeScale = 0.5f;
  world->SendApplicationFocus(false);
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.5f);
  world->SendApplicationFocus(true);
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.5f);

  // With the flag set, leaving writes 0 and returning writes 1. The scale is 0.5 on leaving, yet
  // it comes back as 1.
  m->isNeedToChangeTimeScale = true;
  world->SendApplicationPause(true);
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.0f);
  world->SendApplicationPause(false);
  EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f);
  world->SendApplicationFocus(false);
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.0f);
  world->SendApplicationFocus(true);
  EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f);
}

TEST_F(StartupTest, EverySceneLoadRaisesSceneLoadedOnce) {
  AutoLoader::LoadAutoLoadableObjects(*world);
  Listen();
  ApplicationManager* m = Manager();
  ASSERT_NE(m, nullptr);
  // Called directly here, which tests the handler apart from the engine's own scene-load list.
  m->OnSceneLoaded();
  EXPECT_EQ(log.calls, (Strings{"loaded"}));
  world->UnloadSceneObjects();
  Manager()->OnSceneLoaded();
  EXPECT_EQ(log.calls, (Strings{"loaded", "loaded"}));
}

TEST_F(StartupTest, EngineSceneLoadsOfAnyModeReachTheBus) {
  // The engine's list is static and may already have subscribers, so the test compares against
  // this count instead of assuming zero.
  size_t before = kx::SceneManager::sceneLoaded.Count();
  AutoLoader::LoadAutoLoadableObjects(*world);
  // Gives the new manager a frame before its subscription is counted.
  Step(1);
  EXPECT_EQ(kx::SceneManager::sceneLoaded.Count(), before + 1);
  Listen();
  kx::SceneManager::sceneLoaded.Invoke(kx::Scene{"Menu", 0}, kx::LoadSceneMode::Single);
  kx::SceneManager::sceneLoaded.Invoke(kx::Scene{"City", 2}, kx::LoadSceneMode::Additive);
  EXPECT_EQ(log.calls, (Strings{"loaded", "loaded"}));

  // A destroyed manager leaves the engine's list.
  world->DestroyImmediate(Manager()->gameObject());
  EXPECT_EQ(kx::SceneManager::sceneLoaded.Count(), before);
  kx::SceneManager::sceneLoaded.Invoke(kx::Scene{"Menu", 0}, kx::LoadSceneMode::Single);
  // The size stays at 2, so the load raised after the manager's destruction reached no recorder.
  EXPECT_EQ(log.calls.size(), 2u);
}

struct Decals : Nimbra::Scriptable::AutoLoadableScriptable {
  // Tells two assets of the same type apart. Icons below is never handed in, so looking it up must
  // give null.
  int id = 0;
};
struct Icons : Nimbra::Scriptable::AutoLoadableScriptable {};

TEST_F(StartupTest, DataAssetsAreFoundByTypeAndDuplicatesReported) {
  using Nimbra::Scriptable::ScriptableManager;
  AutoLoader::LoadAutoLoadableObjects(*world);
  EXPECT_EQ(ScriptableManager::GetScriptableObject<Decals>(), nullptr);

  std::vector<std::unique_ptr<Nimbra::Scriptable::AutoLoadableScriptable>> assets;
  auto first = std::make_unique<Decals>();
  first->id = 1;
  auto second = std::make_unique<Decals>();
  second->id = 2;
  assets.push_back(std::move(first));
  assets.push_back(std::move(second));
  // Ownership passes to the manager here, which leaves the local pointers empty; the checks below
  // therefore go through the manager.
  ScriptableManager::Initialize(std::move(assets));
  ASSERT_NE(ScriptableManager::GetScriptableObject<Decals>(), nullptr);
  // The first asset of a type wins: id 1 is kept, and the second Decals causes the single error
  // checked below.
  EXPECT_EQ(ScriptableManager::GetScriptableObject<Decals>()->id, 1);
  EXPECT_EQ(ScriptableManager::GetScriptableObject<Icons>(), nullptr);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("ScriptableManager"), std::string::npos);
  // Initialised again without assets, so that this test's two do not stay behind in the static
  // manager.
  ScriptableManager::Initialize();
}

}  // namespace
}  // namespace Korvex::test
