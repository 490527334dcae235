/*
 * Gives each test a new world with a quiet, emptied log and a fixed random seed, so that runs
 * repeat exactly, and deletes the world afterwards.
 */
#include "tests/support/TestWorld.h"

#include "engine/math/Random.h"

void KxTestEnvironmentAnchor();

namespace kx::test {

void TestWorld::SetUp() {
  KxTestEnvironmentAnchor();
  Log::SetEcho(false);
  Log::Clear();
  Random::Global().Seed(1234);
  world = new World();
  world->time().fixedDeltaTime = 0.02f;
}

void TestWorld::TearDown() {
  delete world;
  world = nullptr;
}

void TestWorld::Step(int frames, float dt) {
  for (int i = 0; i < frames; ++i) world->Step(dt);
}

void TestWorld::Simulate(float seconds, float dt) {
  // Measures unscaled time, so the loop also ends while timeScale is 0. The small slack keeps
  // rounding in the summed time from adding an extra frame.
  float start = world->time().unscaledTime;
  while (world->time().unscaledTime - start < seconds - 1e-6f) world->Step(dt);
}

GameObject* TestWorld::Create(const std::string& name, bool rect) {
  return world->CreateGameObject(name, rect);
}

std::vector<std::string> TestWorld::Errors() const {
  std::vector<std::string> out;
  for (auto& e : Log::Entries())
    if (e.level == LogLevel::Error || e.level == LogLevel::Exception) out.push_back(e.message);
  return out;
}

}  // namespace kx::test
