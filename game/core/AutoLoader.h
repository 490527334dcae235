#pragma once
// The process-wide services that start before the first scene, in a fixed order: the data-asset
// registry, the pools, the application manager, the tween set-up.
#include <span>
#include <string_view>

namespace kx {
class World;
class GameObject;
}  // namespace kx

namespace Nimbra::Core {

// Marks a service of the start-up list.
struct IAutoLoadable {};

// Creates the persistent "ApplicationManager" object.
class ApplicationManagerLoader : public IAutoLoadable {
 public:
  static void Initialize(kx::World& world);
};

// Configures the tween engine and pauses every tween while the application is away.
class TweenManager : public IAutoLoadable {
 public:
  static void Initialize(kx::World& world);
  static void OnApplicationPaused();
  static void OnApplicationResumed();
};

class AutoLoader {
 public:
  struct Entry {
    std::string_view name;
    void (*initialize)(kx::World&);
  };

  // The start-up list, in the order it runs.
  static std::span<const Entry> Entries();

  // Runs the list once per process, before the first scene's components are created; later calls
  // do nothing.
  static void LoadAutoLoadableObjects(kx::World& world);
  static bool Loaded();
  // Lets a test run the start-up again in a fresh world.
  static void ResetForTests();
};

}  // namespace Nimbra::Core
