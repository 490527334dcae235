/*
 * Runs a fixed table of start-up functions once and holds the set-up of two of them.
 * LoadAutoLoadableObjects walks the table with the given world; the application manager entry
 * creates the object that raises the pause and resume events, and the tween entry subscribes to
 * those events and hooks the tween engine into the world. The one piece of state here is the
 * loaded flag.
 */
#include "game/core/AutoLoader.h"

#include <array>
#include <string>

#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "game/core/ApplicationManager.h"
#include "game/core/Events.h"
#include "game/core/Pools.h"
#include "game/core/ScriptableManager.h"

namespace Nimbra::Core {

namespace {
bool loaded = false;

// The table's order is the order of start-up. The lambdas capture nothing, so they convert to the
// plain function pointers that Entry holds; they drop the world, which their services do not take.
constexpr std::array<AutoLoader::Entry, 4> kEntries = {{
    {"ScriptableManager", [](kx::World&) { Scriptable::ScriptableManager::Initialize(); }},
    {"PoolsManager", [](kx::World&) { Pool::PoolsManager::CreatePools(); }},
    {"ApplicationManagerLoader", &ApplicationManagerLoader::Initialize},
    {"TweenManager", &TweenManager::Initialize},
}};
}  // namespace

void ApplicationManagerLoader::Initialize(kx::World& world) {
  kx::GameObject* go = world.CreateGameObject(std::string(ApplicationManager::kObjectName));
  go->AddComponent<ApplicationManager>();
}

void TweenManager::Initialize(kx::World& world) {
  // Its handlers live as long as the process; a second start-up (a new game world) must not add
  // them twice.
  Events::ApplicationResumed.Unsubscribe(&TweenManager::OnApplicationResumed);
  Events::ApplicationPaused.Unsubscribe(&TweenManager::OnApplicationPaused);
  Events::ApplicationResumed.Subscribe(&TweenManager::OnApplicationResumed);
  Events::ApplicationPaused.Subscribe(&TweenManager::OnApplicationPaused);
  kx::TweenEngine& tweens = kx::TweenEngine::Global();
  tweens.Init(/*recycle=*/false, /*safeMode=*/false, kx::LogLevel::Error, /*tweenCapacity=*/500,
              /*sequenceCapacity=*/100);
  tweens.SetDefaultEase(kx::Ease::Linear);
  tweens.SetDefaultUnscaled(false);
  // Removing first keeps a second world set-up from driving the tweens twice a frame.
  world.RemoveSubsystem(&tweens);
  world.AddSubsystem(&tweens);
}

void TweenManager::OnApplicationPaused() { kx::TweenEngine::Global().PauseAll(); }
void TweenManager::OnApplicationResumed() { kx::TweenEngine::Global().PlayAll(); }

std::span<const AutoLoader::Entry> AutoLoader::Entries() { return kEntries; }

void AutoLoader::LoadAutoLoadableObjects(kx::World& world) {
  if (loaded) return;
  // Set before the loop, so a service that calls back in here does not start the list again.
  loaded = true;
  for (const Entry& e : kEntries) e.initialize(world);
}

bool AutoLoader::Loaded() { return loaded; }
void AutoLoader::ResetForTests() { loaded = false; }

}  // namespace Nimbra::Core
