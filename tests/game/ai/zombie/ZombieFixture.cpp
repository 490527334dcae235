/*
 * Sets up the yard for the zombie tests: process-wide state is cleared, the physics, animation and
 * navigation systems are attached, the types registered, a floor and a wall built and baked, and a
 * player placed. MakePlayer and MakeZombie then assemble characters by hand while waking is held,
 * so that their components wake complete. TearDown undoes this in an order that matters, because
 * some systems refer to the world and the static state outlives it.
 */
#include "tests/game/ai/zombie/ZombieFixture.h"

#include "engine/content/RegisterEngine.h"
#include "engine/tween/Tween.h"
#include "game/ai/zombie/Registration.h"
#include "game/core/InputController.h"
#include "game/core/Registration.h"
#include "game/player/Registration.h"
#include "game/projectiles/BulletReceivers.h"
#include "tests/support/Animators.h"

namespace Korvex::test {

namespace {

const char* const kZombieParameters = R"([
  {"name": "Walk", "type": "bool"}, {"name": "Run", "type": "bool"},
  {"name": "Attack", "type": "bool"}, {"name": "Death", "type": "trigger"}
])";

// With content set, the graph is loaded from file and the name and parameters go unused; otherwise
// file goes unused, which is why the player can pass nullptr for it. A failure is reported with
// its message and returns null.
std::shared_ptr<kx::AnimatorController> Graph(bool content, const char* name, const char* parameters,
                                              const char* file) {
  std::string error;
  auto c =
      content ? kx::test::ContentAnimator(file, error) : kx::test::QuietAnimator(name, parameters, error);
  EXPECT_TRUE(c) << error;
  return c;
}

}  // namespace

void ZombieYard::SetUp() {
  TestWorld::SetUp();
  world->time().fixedDeltaTime = kDt;  // one physics step a frame
  // Events, input, bullet receivers and the tween engine are shared by the whole process, so
  // leftovers of an earlier test would otherwise leak into this one.
  Events::ResetAllForTests();
  InputController::Reset();
  BulletReceivers::Reset();
  kx::TweenEngine::Global().KillAll(false);
  kx::TweenEngine::Global().PlayAll();
  world->AddSubsystem(&kx::TweenEngine::Global());
  physics = std::make_unique<kx::PhysicsWorld>();
  physics->Attach(*world);
  anim = std::make_unique<kx::AnimationSystem>(*world);
  nav = std::make_unique<kx::NavSystem>(*world);
  registry = std::make_unique<kx::content::Registry>();
  kx::content::RegisterEngineTypes(*registry);
  Nimbra::Core::RegisterCoreTypes(*registry);
  RegisterPlayerTypes(*registry);
  RegisterZombieTypes(*registry);
  registry->Install();

  kx::NavGeometry g;
  // One call feeds both the collider and the navigation geometry, so physics and pathfinding
  // cannot disagree about where a box stands.
  auto box = [&](const char* name, Vec3 centre, Vec3 size) {
    GameObject* go = Create(name);
    go->transform()->SetPosition(centre);
    go->AddComponent<kx::BoxCollider>()->size = size;
    g.AddBox(centre, size);
  };
  // Centred half a metre down and 1 m thick, so its top lies at y = 0, where feet are placed.
  box("Floor", {0, -0.5f, 0}, {40, 1, 40});
  box("Wall", {0, 1.5f, 8}, {10, 3, 0.5f});
  kx::NavBuildSettings s;
  // The same radius and height as the agent in MakeZombie; change them together, or paths will not
  // fit the body.
  s.agentRadius = 0.4f;
  s.agentHeight = 1.9f;
  s.cellSize = 0.25f;
  std::string error;
  // A failed bake is fatal, so googletest skips the test body, which would otherwise use a null
  // player.
  ASSERT_TRUE(nav->Bake(g, s, error)) << error;
  MakePlayer({0, 0, -15});
}

void ZombieYard::TearDown() {
  kx::TweenEngine::Global().KillAll(false);
  world->RemoveSubsystem(&kx::TweenEngine::Global());
  Events::ResetAllForTests();
  // Navigation and animation were built on the world and go before it; the registry and physics
  // stay until the base class has finished its teardown.
  nav.reset();
  anim.reset();
  TestWorld::TearDown();
  registry.reset();
  physics.reset();
  BulletReceivers::Reset();
  InputController::Reset();
}

PlayerBehaviour* ZombieYard::MakePlayer(Vec3 feet) {
  world->HoldAwake();
  GameObject* go = Create("Player");
  go->SetLayer(kx::Layers::Player);
  go->SetTag("Player");
  go->transform()->SetPosition(feet);
  auto* cc = go->AddComponent<kx::CharacterController>();
  cc->center = {0, 1, 0};
  cc->height = 2.0f;
  cc->radius = 0.4f;
  go->AddComponent<kx::Animator>()->SetController(
      Graph(false, "quiet-player", kx::test::kPlayerParameters, nullptr));
  // A second call points player at the new object and leaves the earlier one in the world.
  player = go->AddComponent<PlayerBehaviour>();
  GameObject* look = Create("LookAt");
  look->transform()->SetParent(go->transform(), false);
  look->transform()->SetLocalPosition({0, 1.5f, 20});
  player->IkSettings.LookAt = look->transform();
  world->ReleaseAwake();
  return player;
}

ZombieBehaviour* ZombieYard::MakeZombie(Vec3 feet, float yaw,
                                        const std::function<void(ZombieBehaviour*)>& configure,
                                        bool contentGraph) {
  world->HoldAwake();
  GameObject* go = Create("Zombie");
  go->SetLayer(kx::Layers::IgnoreRaycast);
  go->transform()->SetPosition(feet);
  go->transform()->SetEulerAngles({0, yaw, 0});
  auto* cc = go->AddComponent<kx::CharacterController>();
  cc->center = {0, 0.95f, 0};
  cc->height = 1.9f;
  cc->radius = 0.38f;
  go->AddComponent<kx::Animator>()->SetController(
      Graph(contentGraph, "quiet-zombie", kZombieParameters, "zombie.json"));
  auto* agent = go->AddComponent<kx::NavMeshAgent>();
  agent->radius = 0.4f;
  agent->height = 1.9f;
  agent->acceleration = 8.0f;
  agent->angularSpeed = 240.0f;
  auto* z = go->AddComponent<ZombieBehaviour>();
  GameObject* eye = Create("Eye");
  eye->transform()->SetParent(go->transform(), false);
  eye->transform()->SetLocalPosition({0, 1.7f, 0.15f});
  z->visionPosition = eye->transform();
  // The zombie's own capsule is on IgnoreRaycast, outside this mask, so it does not block the view
  // from its eye.
  z->visionLayers = kx::Layers::GetMask({"Default", "Player"});
  // Runs last, so a test can override any value set above, yet still before the zombie wakes.
  if (configure) configure(z);
  world->ReleaseAwake();
  return z;
}

kx::Transform* ZombieYard::Point(Vec3 at) {
  GameObject* go = Create("Waypoint");
  go->transform()->SetPosition(at);
  return go->transform();
}

}  // namespace Korvex::test
