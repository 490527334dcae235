// The arena as content: loaded with every game type, run headless at a fixed frame time.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/World.h"
#include "game/ai/melee/BasicAIController.h"
#include "game/ai/melee/Enemy.h"
#include "game/ai/melee/MeleeArenaTally.h"
#include "game/ai/melee/PlayerController.h"
#include "game/ai/melee/SimpleAIController.h"
#include "game/runtime/Runtime.h"

namespace Korvex {
namespace {

using Orvane::AI::BasicAIController;

// Each match adds 1 through the bool. Objects with the tag but no BasicAIController are left out.
int CountTagged(kx::World& w, const char* tag) {
  int n = 0;
  for (BasicAIController* c : w.FindObjectsOfType<BasicAIController>()) n += c->gameObject()->CompareTag(tag);
  return n;
}

// Counts log entries that begin with the hit text; rfind from position 0 can match only at the
// start. It reads the whole log, so the log must be cleared before a run.
int PlayerHits() {
  int n = 0;
  for (const kx::LogEntry& e : kx::Log::Entries())
    n += e.message.rfind("PLAYER_CONTROLLER: Player hit with ", 0) == 0;
  return n;
}

TEST(MeleeArena, HuntersStrikeDownTheVillagersAndReachThePlayer) {
  kx::Log::SetEcho(false);
  kx::Log::Clear();
  Runtime rt;
  std::string error;
  ASSERT_TRUE(rt.StartScene("MeleeArena", error)) << error;
  rt.Step(1.0f / 60.0f);
  kx::World& w = rt.World();
  EXPECT_EQ(CountTagged(w, "Hunter"), 3);
  int villagers = CountTagged(w, "Player");
  EXPECT_EQ(villagers, 7);
  EXPECT_NE(w.FindObjectOfType<PlayerController>(), nullptr);
  EXPECT_EQ(w.FindObjectsOfType<Enemy>().size(), 2u);  // EnemyHard is an Enemy
  EXPECT_EQ(w.FindObjectsOfType<SimpleAIController>().size(), 2u);
  // Routes: tagged points with a collider and a name of their own along the route.
  int routes = 0;
  for (BasicAIController* c : w.FindObjectsOfType<BasicAIController>()) {
    if (!c->isPatrolling) continue;
    ++routes;
    // A walker knows a point by name and tag, so two points of one name on a route would be taken
    // for each other.
    std::set<std::string> names;
    for (const kx::Handle<kx::GameObject>& h : c->patrolPoints) {
      ASSERT_NE(h.Get(), nullptr) << c->gameObject()->Name();
      EXPECT_TRUE(h.Get()->CompareTag("PatrolPoint")) << h.Get()->Name();
      EXPECT_NE(h.Get()->GetComponent<kx::Collider>(), nullptr) << h.Get()->Name();
      EXPECT_TRUE(names.insert(h.Get()->Name()).second) << h.Get()->Name();
    }
  }
  EXPECT_EQ(routes, 2);
  // Runs at most 3600 frames, one simulated minute, and stops early once three of the seven
  // villagers are gone and the player has been hit. Both goals are checked again below, since the
  // loop may also end by running out of frames.
  for (int f = 0; f < 60 * 60 && (CountTagged(w, "Player") > villagers - 3 || PlayerHits() == 0); ++f)
    rt.Step(1.0f / 60.0f);
  EXPECT_LE(CountTagged(w, "Player"), villagers - 3);
  EXPECT_GT(PlayerHits(), 0);
  // The tally on screen tells the player the same.
  auto* tally = w.FindObjectOfType<Orvane::MeleeArenaTally>();
  ASSERT_NE(tally, nullptr);
  EXPECT_EQ(tally->Blows(), PlayerHits());
  EXPECT_EQ(tally->Standing(), CountTagged(w, "Player"));
  // The list keeps its seven entries after deaths, while Standing falls.
  EXPECT_EQ(tally->quarry.size(), static_cast<size_t>(villagers));
  for (const kx::LogEntry& e : kx::Log::Entries()) EXPECT_NE(e.level, kx::LogLevel::Error) << e.message;
}

// Where every melee character stands after `frames` frames of a fresh arena.
std::vector<float> ArenaAfter(int frames) {
  Runtime rt;
  std::string error;
  // ASSERT_TRUE returns without a value and would not compile in a function that returns a vector.
  EXPECT_TRUE(rt.StartScene("MeleeArena", error)) << error;
  for (int f = 0; f < frames; ++f) rt.Step(1.0f / 60.0f);
  std::vector<float> out;
  for (BasicAIController* c : rt.World().FindObjectsOfType<BasicAIController>()) {
    kx::Vec3 p = c->transform()->Position();
    // Four floats for each character still present: x, z, hit points and state. A character
    // removed in one run only would also change the length.
    out.insert(out.end(), {p.x, p.z, c->HitPoints(), static_cast<float>(c->CURRENT_STATE)});
  }
  return out;
}

// After 360 frames, six simulated seconds, the floats must be equal exactly, with no tolerance.
TEST(MeleeArena, TwoRunsAtTheFixedStepEndAlike) {
  kx::Log::SetEcho(false);
  std::vector<float> first = ArenaAfter(360);
  std::vector<float> second = ArenaAfter(360);
  // Two empty results would compare equal and prove nothing.
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace Korvex
