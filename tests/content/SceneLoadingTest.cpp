/*
 * Drives scene changes through the static SceneManager and checks what the world holds before,
 * during and after each one. LoadSceneNow swaps the scene at once, LoadScene waits for the end of
 * the frame, and LoadSceneAsync spreads the work over several frames and reports through an
 * operation object. Step moves the frames on, so what a test sees depends on where its Step calls
 * stand. The order of events is read from the shared CallLog, to which the fixture adds its own
 * sceneLoaded entries.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/content/ContentFixture.h"

namespace kx::test {
namespace {

class SceneLoadingTest : public ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    // The event is static and outlives the fixture, while the callback captures this. The id is
    // kept so that TearDown can remove the callback before the fixture goes away.
    loadedId_ = SceneManager::sceneLoaded.Add([this](const Scene& s, LoadSceneMode mode) {
      loaded.push_back(s);
      modes.push_back(mode);
      CallLog::Calls().push_back("sceneLoaded " + s.name);
    });
  }
  void TearDown() override {
    SceneManager::sceneLoaded.Remove(loadedId_);
    ContentTest::TearDown();
  }
  // Gives the position of the first matching entry, or -1 when there is none. As -1 is less than
  // any position, an order check with EXPECT_LT says something only if the left call is known to
  // have happened.
  static int Index(const std::string& call) {
    auto& c = CallLog::Calls();
    auto it = std::find(c.begin(), c.end(), call);
    return it == c.end() ? -1 : static_cast<int>(it - c.begin());
  }

  std::vector<Scene> loaded;
  std::vector<LoadSceneMode> modes;

 private:
  int loadedId_ = 0;
};

// Adds one tick each time it is resumed and never ends by itself, so a counter that stops shows
// that the routine was stopped from outside. The counter must outlive the routine.
Routine Forever(int* ticks) {
  for (;;) {
    ++*ticks;
    co_await NextFrame();
  }
}

TEST_F(SceneLoadingTest, TheBuildListGivesNamesAndIndices) {
  EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 4);
  EXPECT_EQ(SceneManager::BuildIndexOf("Beta"), 1);
  EXPECT_EQ(SceneManager::BuildIndexOf("Nope"), -1);
  EXPECT_EQ(SceneManager::SceneNameOf(0), "Alpha");
  EXPECT_EQ(SceneManager::SceneNameOf(9), "");
  EXPECT_EQ(SceneManager::GetSceneByBuildIndex(1), (Scene{"Beta", 1}));
  EXPECT_FALSE(SceneManager::GetSceneByBuildIndex(-1).IsValid());
  EXPECT_FALSE(SceneManager::GetActiveScene().IsValid());
}

TEST_F(SceneLoadingTest, ALoadReplacesTheSceneAtTheEndOfTheFrame) {
  ASSERT_TRUE(loader->LoadSceneNow("Alpha"));
  EXPECT_EQ(SceneManager::GetActiveScene(), (Scene{"Alpha", 0}));
  Step();
  GameObject* keeper = Create("Keeper");
  keeper->AddComponent<Probe>();
  // Keeper would otherwise be destroyed together with the rest of Alpha when Beta replaces it.
  world->DontDestroyOnLoad(keeper);
  auto* player = At<Probe>("Player");
  int ticks = 0;
  player->StartCoroutine(Forever(&ticks));
  Step();
  int before = ticks;

  SceneManager::LoadScene("Beta");
  EXPECT_NE(Object("Player"), nullptr);  // not yet
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Alpha");
  Step();
  EXPECT_EQ(Object("Player"), nullptr);
  EXPECT_NE(Object("BetaRoot"), nullptr);
  EXPECT_NE(Object("Keeper"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene(), (Scene{"Beta", 1}));
  // Rules out -1, which would let the next comparison pass without any OnDisable call.
  EXPECT_GE(Index("OnDisable Player"), 0);
  EXPECT_LT(Index("OnDisable Player"), Index("OnDestroy Player"));
  EXPECT_LT(Index("OnDestroy Player"), Index("Awake BetaRoot"));
  EXPECT_EQ(Index("OnDestroy Keeper"), -1);
  Step(3);
  // Four frames have run since before was taken. One more tick is allowed because the routine may
  // still run in the frame at whose end the scene is replaced.
  EXPECT_LE(ticks, before + 1);  // the routine ended with its owner
  // The first notice came from LoadSceneNow with Alpha.
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[1].name, "Beta");
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

TEST_F(SceneLoadingTest, LoadingByBuildIndexWorksLikeByName) {
  SceneManager::LoadScene(1);
  Step();
  EXPECT_EQ(SceneManager::GetActiveScene(), (Scene{"Beta", 1}));
  EXPECT_NE(Object("BetaRoot/A/B"), nullptr);
  EXPECT_EQ(At<Probe>("BetaRoot")->point.Get(), Object("BetaRoot/A/B")->transform());
}

TEST_F(SceneLoadingTest, UnknownScenesAreReportedAndTheSceneStays) {
  ASSERT_TRUE(loader->LoadSceneNow("Alpha"));
  struct Case {
    std::function<void()> load;
    const char* message;
  };
  // With four scenes in the build list, index 4 is the first one past the end. The Broken and
  // Missing rows get past the name and fail on the file, so their messages speak of the file
  // instead.
  const Case cases[] = {
      {[] { SceneManager::LoadScene("Atlantis"); }, "Scene 'Atlantis' couldn't be loaded"},
      {[] { SceneManager::LoadScene(17); }, "Scene with build index 17 couldn't be loaded"},
      {[] { SceneManager::LoadScene(-1); }, "Scene with build index -1 couldn't be loaded"},
      {[] { SceneManager::LoadSceneAsync("Atlantis"); }, "Scene 'Atlantis' couldn't be loaded"},
      {[] { SceneManager::LoadSceneAsync(4); }, "Scene with build index 4 couldn't be loaded"},
      {[] { SceneManager::LoadScene("Broken"); }, "scenes/Broken.json:4:3: malformed JSON"},
      {[] { SceneManager::LoadScene("Missing"); }, "file not found"},
      {[] { SceneManager::LoadSceneAsync("Broken"); }, "scenes/Broken.json:4:3: malformed JSON"},
  };
  for (const Case& c : cases) {
    // Without this, a message left by an earlier row could satisfy the check.
    Log::Clear();
    c.load();
    // The asynchronous rows may need more than one frame to fail, so every row gets three.
    Step(3);
    EXPECT_TRUE(Logged(c.message)) << c.message << " / "
                                   << (Errors().empty() ? "nothing logged" : Errors()[0]);
    EXPECT_NE(Object("Player"), nullptr) << c.message;
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Alpha");
  }
  EXPECT_EQ(loaded.size(), 1u);
  // Even an unknown scene gives an operation and not null. It is already done and carries the
  // error, so a caller that waits on isDone does not wait forever.
  auto op = SceneManager::LoadSceneAsync("Atlantis");
  ASSERT_NE(op, nullptr);
  EXPECT_TRUE(op->isDone);
  EXPECT_FALSE(op->error.empty());
}

TEST_F(SceneLoadingTest, AnAsynchronousLoadShowsProgressAndWaitsForActivation) {
  ASSERT_TRUE(loader->LoadSceneNow("Alpha"));
  loader->SetObjectsPerFrame(2);
  auto op = SceneManager::LoadSceneAsync("Beta");
  // Must be set before the first Step, or the load could activate as soon as it is built.
  op->allowSceneActivation = false;
  EXPECT_EQ(op->progress, 0.0f);
  std::vector<float> seen;
  // Nine objects at two a frame take five frames, as the last one holds a single object. With one
  // frame for reading that makes six, so twelve steps leave several in which the load is only
  // being held.
  for (int i = 0; i < 12; ++i) {
    Step();
    seen.push_back(op->progress);
    EXPECT_FALSE(op->isDone);
    EXPECT_NE(Object("Player"), nullptr);    // the old scene runs on meanwhile
    EXPECT_EQ(Object("BetaRoot"), nullptr);  // the new one is not in the scene yet
  }
  // Nine objects at two a frame: reading, then five frames of building, then held at 0.9.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_GT(seen[1], seen[0]);
  EXPECT_LT(seen[2], 0.9f);
  EXPECT_FLOAT_EQ(seen.back(), 0.9f);
  // The objects are fully built by now, yet none may wake before activation.
  EXPECT_EQ(Index("Awake BetaRoot"), -1);
  EXPECT_EQ(loaded.size(), 1u);

  op->allowSceneActivation = true;
  Step();
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(op->progress, 1.0f);
  EXPECT_EQ(Object("Player"), nullptr);
  EXPECT_NE(Object("BetaRoot"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Beta");
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(modes[1], LoadSceneMode::Single);
  // Created and enabled, then the notice, then Start.
  EXPECT_LT(Index("OnEnable Second"), Index("sceneLoaded Beta"));
  EXPECT_EQ(Index("Start BetaRoot"), -1);
  // Start waits for the frame after activation, so code that listens to sceneLoaded runs before
  // it.
  Step();
  EXPECT_GT(Index("Start BetaRoot"), Index("sceneLoaded Beta"));
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

TEST_F(SceneLoadingTest, AnAsynchronousLoadNotHeldFinishesByItself) {
  auto op = SceneManager::LoadSceneAsync(0);
  int frames = 0;
  // The limit of 20 turns a load that never finishes into a failed check instead of a hang.
  while (!op->isDone && frames < 20) {
    Step();
    ++frames;
  }
  EXPECT_TRUE(op->isDone);
  EXPECT_LE(frames, 4);
  EXPECT_NE(Object("Player"), nullptr);
  EXPECT_EQ(At<Probe>("Player")->peer.Get(), At<Probe>("Enemy/Body"));
}

TEST_F(SceneLoadingTest, AdditiveLoadsKeepTheSceneAndTheActiveScene) {
  ASSERT_TRUE(loader->LoadSceneNow("Alpha"));
  SceneManager::LoadScene("Beta", LoadSceneMode::Additive);
  Step();
  EXPECT_NE(Object("Player"), nullptr);
  EXPECT_NE(Object("BetaRoot"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Alpha");
  auto op = SceneManager::LoadSceneAsync("Beta", LoadSceneMode::Additive);
  Step(4);
  EXPECT_TRUE(op->isDone);
  int betas = 0;
  // The comparison counts as 0 or 1. Two roots of the same name show that a second additive load
  // adds another copy and does not reuse the first.
  for (GameObject* g : world->Roots()) betas += g->Name() == "BetaRoot";
  EXPECT_EQ(betas, 2);
  ASSERT_EQ(modes.size(), 3u);
  EXPECT_EQ(modes[1], LoadSceneMode::Additive);
  EXPECT_EQ(modes[2], LoadSceneMode::Additive);
}

TEST_F(SceneLoadingTest, ASubscriberRemovesExactlyWhatItAdded) {
  int a = 0, b = 0;
  int ida = SceneManager::sceneLoaded.Add([&](const Scene&, LoadSceneMode) { ++a; });
  SceneManager::sceneLoaded.Add([&](const Scene&, LoadSceneMode) { ++b; });
  // Declared before the callback and captured by reference, because the id is known only after Add
  // returns, while the callback needs it later.
  int idb = 0;
  // A callback that removes itself while the notice is going out.
  idb = SceneManager::sceneLoaded.Add(
      [&](const Scene&, LoadSceneMode) { SceneManager::sceneLoaded.Remove(idb); });
  ASSERT_TRUE(loader->LoadSceneNow("Beta"));
  SceneManager::sceneLoaded.Remove(ida);
  ASSERT_TRUE(loader->LoadSceneNow("Beta"));
  // a was removed between the two loads and counts one. b counts both, so neither that removal nor
  // the one made during the first notice disturbed it.
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  // The id of the b callback was not stored. ida + 1 stands for it because it was the very next
  // one added, which relies on Add giving out consecutive ids.
  SceneManager::sceneLoaded.Remove(ida + 1);
}

}  // namespace
}  // namespace kx::test
