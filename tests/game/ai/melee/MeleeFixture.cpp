#include "tests/game/ai/melee/MeleeFixture.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

namespace Korvex::test {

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

void MeleeWorld::TearDown() {
  anim.reset();
  TestWorld::TearDown();
  registry.reset();
  physics.reset();
}

std::shared_ptr<kx::AnimatorController> MeleeWorld::ContentGraph() {
  const char* dir = std::getenv("KORVEX_CONTENT_DIR");
  std::string path = std::string(dir && *dir ? dir : KX_CONTENT_DIR) + "/animators/melee.json";
  std::string error;
  auto c = kx::AnimatorController::Load(path, error);
  EXPECT_TRUE(c) << error;
  return c;
}

std::shared_ptr<kx::AnimatorController> MeleeWorld::QuietGraph() {
  auto j = nlohmann::json::parse(R"({
    "name": "quiet-melee",
    "parameters": [
      {"name": "isWalking", "type": "bool"}, {"name": "isRunning", "type": "bool"},
      {"name": "isAttacking", "type": "bool"}, {"name": "isDead", "type": "bool"},
      {"name": "isDamaged", "type": "trigger"}
    ],
    "clips": {"still": {"length": 1.0, "loop": true}},
    "layers": [{"name": "Base", "ikPass": true, "defaultState": "Idle",
                "states": [{"name": "Idle", "clip": "still"}]}]
  })");
  std::string error;
  auto c = kx::AnimatorController::FromJson(j, error);
  EXPECT_TRUE(c) << error;
  return c;
}

void MeleeWorld::Floor() {
  GameObject* go = Create("Floor");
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
        ai->enemyTags = {"Player"};
        if (configure) configure(ai);
      },
      yaw, contentGraph);
}

GameObject* MeleeWorld::MakePatrolPoint(const std::string& name, Vec3 at) {
  GameObject* go = Create(name);
  go->SetTag("PatrolPoint");
  go->transform()->SetPosition(at);
  go->AddComponent<kx::Rigidbody>()->SetKinematic(true);
  auto* box = go->AddComponent<kx::BoxCollider>();
  box->center = {0, 0.25f, 0};
  box->size = {0.5f, 0.5f, 0.5f};
  return go;
}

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
