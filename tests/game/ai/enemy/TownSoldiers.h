#pragma once
// For tests that run in the real town but want no fight, or only soldiers of their own.
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/ai/enemy/EnemyBehaviour.h"

namespace Korvex::test {

// Takes the town's placed soldiers and its wave generator out before they start; fails the test if
// the town has moved them, so that a renamed group cannot leave soldiers fighting a test's player.
inline void RemoveTheTownsSoldiers(kx::World& world) {
  for (const char* name : {"Soldiers", "Enemy Generator"}) {
    kx::GameObject* group = world.Find(name);
    ASSERT_NE(group, nullptr) << "the town has no \"" << name << "\"";
    world.DestroyImmediate(group);
  }
  ASSERT_TRUE(world.FindObjectsOfType<EnemyBehaviour>().empty()) << "soldiers outside \"Soldiers\"";
}

}  // namespace Korvex::test
