#pragma once
// A headless world at a fixed frame time, with log capture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace kx::test {

class TestWorld : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override;
  void TearDown() override;

  void Step(int frames = 1, float dt = kFrame);
  // Runs whole frames until at least `seconds` of unscaled time have passed.
  void Simulate(float seconds, float dt = kFrame);
  GameObject* Create(const std::string& name = "Object", bool rect = false);

  // Errors logged since the fixture started.
  std::vector<std::string> Errors() const;
  bool Logged(const std::string& fragment) const { return Log::Contains(fragment); }

  World* world = nullptr;
};

}  // namespace kx::test
