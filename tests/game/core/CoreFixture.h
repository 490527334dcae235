#pragma once
// A headless world with the tween engine driven by it, an empty event bus, and a recorder of
// handler calls.
#include <string>
#include <vector>

#include "engine/tween/Tween.h"
#include "game/core/Events.h"
#include "tests/support/TestWorld.h"

namespace Korvex::test {

// Each Recorder appends its name to a shared call log when one of its handlers runs.
struct CallLog {
  std::vector<std::string> calls;
  std::vector<int> ints;
};

struct Recorder {
  std::string name;
  CallLog* log = nullptr;

  void On() { log->calls.push_back(name); }
  void Other() { log->calls.push_back(name + ".other"); }
  void OnInt(int v) {
    log->calls.push_back(name);
    log->ints.push_back(v);
  }
  void OnConst() const { log->calls.push_back(name + ".const"); }
  void OnZombie(ZombieBehaviour*) { log->calls.push_back(name); }
};

class CoreFixture : public kx::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    Nimbra::Events::ResetAllForTests();
    kx::TweenEngine::Global().KillAll(false);
    kx::TweenEngine::Global().PlayAll();
    world->AddSubsystem(&kx::TweenEngine::Global());
  }
  void TearDown() override {
    kx::TweenEngine::Global().KillAll(false);
    Nimbra::Events::ResetAllForTests();
    TestWorld::TearDown();
  }

  // Exception records logged since the fixture started.
  std::vector<std::string> Exceptions() const {
    std::vector<std::string> out;
    for (auto& e : kx::Log::Entries())
      if (e.level == kx::LogLevel::Exception) out.push_back(e.message);
    return out;
  }

  CallLog log;
};

}  // namespace Korvex::test
