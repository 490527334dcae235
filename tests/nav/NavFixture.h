#pragma once
// A world with a nav system and small level builders for the agent tests.
#include <memory>
#include <string>

#include "engine/nav/NavSystem.h"
#include "tests/support/TestWorld.h"

namespace kx::test {

class NavWorld : public TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    nav = std::make_unique<NavSystem>(*world);
  }
  void TearDown() override {
    nav.reset();  // before the world it is attached to
    TestWorld::TearDown();
  }

  // A 20 x 20 floor with a wall across the middle (x -6..6 at z = 0), open at both ends.
  static NavGeometry WallLevel() {
    NavGeometry g;
    g.AddBox(Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    g.AddBox(Vec3(0, 1, 0), Vec3(12, 2, 1));
    return g;
  }
  void Bake(const NavGeometry& g, NavBuildSettings s = {}) {
    std::string error;
    ASSERT_TRUE(nav->Bake(g, s, error)) << error;
  }
  NavMeshAgent* Agent(Vec3 at, const std::string& name = "Agent") {
    GameObject* go = Create(name);
    go->transform()->SetPosition(at);
    auto* a = go->AddComponent<NavMeshAgent>();
    a->speed = 5.0f;
    a->acceleration = 20.0f;
    a->autoBraking = false;
    return a;
  }
  // Steps until the agent has no path or `seconds` ran out; returns the time taken.
  float RunUntilArrived(NavMeshAgent* a, float seconds) {
    float t = 0.0f;
    while (a->hasPath() && t < seconds) {
      Step();
      t += kFrame;
    }
    return t;
  }

  std::unique_ptr<NavSystem> nav;
};

}  // namespace kx::test
