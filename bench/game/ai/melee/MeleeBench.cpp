// The melee AI's perception and blows under a crowd. Heap allocations are counted by replacing the
// global operator new in this program.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/content/RegisterEngine.h"
#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/World.h"
#include "game/ai/melee/BasicAIController.h"
#include "game/ai/melee/Registration.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Animators.h"

namespace {

// The comma expression runs the call while globals are initialised, before the benchmarks start;
// the value itself is just true.
const bool countingFromStart = (kx::test::StartCountingAllocations(), true);

using Orvane::AI::BasicAIController;

// A receiver of blows that only counts them.
struct Anvil : kx::Component {
  long blows = 0;
  // Ignores the amount, so a receiver has no health to lose and can be struck without end.
  void ReceiveDamage(float) { ++blows; }
};

std::shared_ptr<kx::AnimatorController> QuietGraph() {
  std::string error;
  return kx::test::QuietAnimator("quiet-melee", kx::test::kMeleeParameters, error);
}

// Member order matters: anim is built from world, so world comes first. Members are destroyed in
// reverse, so the world goes before the registry and the physics.
struct Arena {
  kx::PhysicsWorld physics;
  kx::content::Registry registry;
  kx::World world;
  kx::AnimationSystem anim{world};
  std::shared_ptr<kx::AnimatorController> graph = QuietGraph();

  Arena() {
    // Physics is attached and the types are registered before any object is made.
    physics.Attach(world);
    kx::content::RegisterEngineTypes(registry);
    Korvex::RegisterMeleeTypes(registry);
    registry.Component<Anvil>("Bench.Anvil").Operation("ReceiveDamage", &Anvil::ReceiveDamage);
    registry.Install();
    kx::GameObject* floor = world.CreateGameObject("Floor");
    // The box is 1 thick and centred at -0.5, so its top lies at y = 0, the height at which the
    // bodies are placed.
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<kx::BoxCollider>()->size = {200, 1, 200};
  }
  kx::GameObject* Body(const char* name, kx::Vec3 at, const char* tag) {
    kx::GameObject* go = world.CreateGameObject(name);
    go->SetTag(tag);
    go->transform()->SetPosition(at);
    auto* cc = go->AddComponent<kx::CharacterController>();
    // The position passed in marks the feet; the controller's centre sits 1 above it.
    cc->center = {0, 1, 0};
    cc->radius = 0.4f;
    return go;
  }
  BasicAIController* Hunter(kx::Vec3 at, bool canAttack) {
    kx::GameObject* go = Body("Hunter", at, "Hunter");
    go->AddComponent<kx::Animator>()->SetController(graph);
    auto* ai = go->AddComponent<BasicAIController>();
    // Hunters carry a different tag from the one they seek, so they do not pick each other.
    ai->enemyTags = {"Player"};
    ai->canAttack = canAttack;
    ai->m_AttackRange = 1.5f;
    ai->m_DetectionRadius = 10;
    return ai;
  }
};

// 24 hunters walk up to 24 targets and stand by them; the steady frame is their scans and steps.
void BM_MeleeCrowdFrame(benchmark::State& state) {
  kx::Log::SetEcho(false);
  Arena a;
  for (int i = 0; i < 24; ++i) {
    // Pairs stand 8 apart in six columns and four rows. Each target starts about 4.2 from its
    // hunter, inside the detection radius of 10 but beyond the attack range of 1.5, so the hunter
    // has to walk.
    float x = static_cast<float>(i % 6) * 8.0f, z = static_cast<float>(i / 6) * 8.0f;
    a.Hunter({x, 0, z}, false);
    a.Body("Target", {x + 3, 0, z + 3}, "Player");
  }
  // Four seconds of game time pass untimed, so the walk up is over before measuring.
  for (int i = 0; i < 240; ++i) a.world.Step(1.0f / 60.0f);
  // Read after the warm-up, so setup allocations are left out; the counter divides the difference
  // by the iterations.
  long before = kx::test::CountedAllocations();
  for (auto _ : state) a.world.Step(1.0f / 60.0f);
  state.counters["allocs/frame"] = benchmark::Counter(
      static_cast<double>(kx::test::CountedAllocations() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MeleeCrowdFrame)->Unit(benchmark::kMicrosecond);

// One blow into a cone holding three receivers, as the attack animation calls it.
void BM_MeleeBlow(benchmark::State& state) {
  kx::Log::SetEcho(false);
  Arena a;
  BasicAIController* hunter = a.Hunter({}, true);
  kx::GameObject* first = nullptr;
  for (int i = 0; i < 3; ++i) {
    // The three stand at x = -1, 0 and 1, all 1.2 ahead of the hunter at the origin.
    kx::GameObject* go = a.Body("Anvil", {static_cast<float>(i) - 1.0f, 0, 1.2f}, "Player");
    go->AddComponent<Anvil>();
    if (!first) first = go;
  }
  a.world.Step(1.0f / 60.0f);
  // Ten untimed blows let allocations made only on early calls happen before counting begins.
  for (int i = 0; i < 10; ++i) {
    hunter->Target = first;
    hunter->CURRENT_STATE = Orvane::CharacterStates::STATE_ATTACK;
    hunter->Attack();
  }
  long before = kx::test::CountedAllocations();
  for (auto _ : state) {
    // Target and state are set again before each blow, so every one starts alike whatever the last
    // one left behind.
    hunter->Target = first;
    hunter->CURRENT_STATE = Orvane::CharacterStates::STATE_ATTACK;
    hunter->Attack();
  }
  state.counters["allocs/blow"] = benchmark::Counter(
      static_cast<double>(kx::test::CountedAllocations() - before), benchmark::Counter::kAvgIterations);
  benchmark::DoNotOptimize(first->GetComponent<Anvil>()->blows);
}
BENCHMARK(BM_MeleeBlow)->Unit(benchmark::kMicrosecond);

}  // namespace
