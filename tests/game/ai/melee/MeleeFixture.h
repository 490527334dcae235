#pragma once
// A headless world with physics, animators and the melee types registered, and builders for melee
// characters, patrol points and receivers of blows.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/content/RegisterEngine.h"
#include "engine/content/Registry.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "game/ai/melee/BasicAIController.h"
#include "game/ai/melee/Registration.h"
#include "tests/support/TestWorld.h"

namespace Korvex::test {

using kx::GameObject;
using kx::Vec3;
using Orvane::CharacterStates;
using Orvane::AI::BasicAIController;

class MeleeWorld : public kx::test::TestWorld {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The game's melee graph, whose clips call Attack, ResumeFromDamage and CharacterDead.
  static std::shared_ptr<kx::AnimatorController> ContentGraph();
  // The same parameters with one still state: events come only when a test calls them.
  static std::shared_ptr<kx::AnimatorController> QuietGraph();

  void Floor();
  // A character standing at `at`, facing +z unless `yaw` says otherwise, with a capsule mover and
  // an animator. `configure` runs before it wakes, as level data would.
  BasicAIController* MakeCharacter(const std::string& name, Vec3 at, const std::string& tag = "Untagged",
                                   const std::function<void(BasicAIController*)>& configure = {},
                                   float yaw = 0.0f, bool contentGraph = false);
  // A hunter of "Player"-tagged objects.
  BasicAIController* MakeHunter(Vec3 at, const std::function<void(BasicAIController*)>& configure = {},
                                float yaw = 0.0f, bool contentGraph = false);
  // A "PatrolPoint" with a kinematic body and a solid box, as the arena's points are built.
  GameObject* MakePatrolPoint(const std::string& name, Vec3 at);
  // A "Player"-tagged capsule with no receiver of blows.
  GameObject* MakeDummy(Vec3 at, const std::string& tag = "Player");

  std::unique_ptr<kx::PhysicsWorld> physics;
  std::unique_ptr<kx::AnimationSystem> anim;
  std::unique_ptr<kx::content::Registry> registry;
};

}  // namespace Korvex::test
