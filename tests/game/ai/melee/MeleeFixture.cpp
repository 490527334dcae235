/*
 * Sets up the physics, animation and content types that melee tests need on top of TestWorld, and
 * builds their characters, patrol points and dummies. Characters get either the real animation
 * graph or a quiet one with the same kind of parameters. They are assembled while Awake is held,
 * so a test's settings are in place before components start.
 */
#include "tests/game/ai/melee/MeleeFixture.h"

#include "tests/support/Animators.h"

namespace Korvex::test {

// The base class goes first because physics and animation both take the world it makes. The
// registry is installed once both sets of types are in it.
void MeleeWorld::SetUp() {
  TestWorld::SetUp();
  physics = std::make_unique<kx::PhysicsWorld>();
  physics->Attach(*world);
  anim = std::make_unique<kx::AnimationSystem>(*world);
  registry = std::make_unique<kx::content::Registry>();
  kx::content::RegisterEngineTypes(*registry);
  RegisterMeleeTypes(*registry);
  registry->Install();
}

// The animation system was built on the world, so it goes before the base class tears down; the
// registry and physics stay until that is over.
void MeleeWorld::TearDown() {
  anim.reset();
  TestWorld::TearDown();
  registry.reset();
  physics.reset();
}

std::shared_ptr<kx::AnimatorController> MeleeWorld::ContentGraph() {
  std::string error;
  auto c = kx::test::ContentAnimator("melee.json", error);
  EXPECT_TRUE(c) << error;
  return c;
}

std::shared_ptr<kx::AnimatorController> MeleeWorld::QuietGraph() {
  std::string error;
  auto c = kx::test::QuietAnimator("quiet-melee", kx::test::kMeleeParameters, error);
  EXPECT_TRUE(c) << error;
  return c;
}

void MeleeWorld::Floor() {
  GameObject* go = Create("Floor");
  // Half of the 1 m thickness below zero puts the top surface at y = 0.
  go->transform()->SetPosition({0, -0.5f, 0});
  go->AddComponent<kx::BoxCollider>()->size = {200, 1, 200};
}

BasicAIController* MeleeWorld::MakeCharacter(const std::string& name, Vec3 at, const std::string& tag,
                                             const std::function<void(BasicAIController*)>& configure,
                                             float yaw, bool contentGraph) {
  world->HoldAwake();
  GameObject* go = Create(name);
  go->SetTag(tag);
  go->transform()->SetPosition(at);
  go->transform()->SetEulerAngles({0, yaw, 0});
  auto* cc = go->AddComponent<kx::CharacterController>();
  // With a height of 2 this spans y 0 to 2, so the object's position is at its feet.
  cc->center = {0, 1, 0};
  cc->height = 2.0f;
  cc->radius = 0.4f;
  go->AddComponent<kx::Animator>()->SetController(contentGraph ? ContentGraph() : QuietGraph());
  auto* ai = go->AddComponent<BasicAIController>();
  if (configure) configure(ai);
  world->ReleaseAwake();
  return ai;
}

BasicAIController* MeleeWorld::MakeHunter(Vec3 at, const std::function<void(BasicAIController*)>& configure,
                                          float yaw, bool contentGraph) {
  return MakeCharacter(
      "Hunter", at, "Hunter",
      [&](BasicAIController* ai) {
        // Set before the caller's function runs, so a test can still replace the tags.
        ai->enemyTags = {"Player"};
        if (configure) configure(ai);
      },
      yaw, contentGraph);
}

GameObject* MeleeWorld::MakePatrolPoint(const std::string& name, Vec3 at) {
  GameObject* go = Create(name);
  go->SetTag("PatrolPoint");
  go->transform()->SetPosition(at);
  // Kinematic, so a walker can touch the point without pushing it away.
  go->AddComponent<kx::Rigidbody>()->SetKinematic(true);
  auto* box = go->AddComponent<kx::BoxCollider>();
  box->center = {0, 0.25f, 0};
  box->size = {0.5f, 0.5f, 0.5f};
  return go;
}

// Only a tag and a capsule: it can be noticed, but a blow finds no receiver unless the test adds
// one.
GameObject* MeleeWorld::MakeDummy(Vec3 at, const std::string& tag) {
  GameObject* go = Create("Dummy");
  go->SetTag(tag);
  go->transform()->SetPosition(at);
  auto* capsule = go->AddComponent<kx::CapsuleCollider>();
  capsule->center = {0, 1, 0};
  capsule->radius = 0.4f;
  return go;
}

}  // namespace Korvex::test
