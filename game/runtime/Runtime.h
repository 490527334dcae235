#pragma once
// The running game: one world with every engine service, every component type known to content,
// and the scenes of the build list. The executable adds a window; tests and headless runs use it
// as it is.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace kx {
class World;
class PhysicsWorld;
class NavSystem;
class AnimationSystem;
class AudioSystem;
class InputSystem;
class RenderSystem;
class UISystem;
class EventSystem;
class SceneLoader;
namespace content {
class Registry;
}
}  // namespace kx

namespace Korvex {

struct RuntimeOptions {
  std::string contentDir;  // empty: found as ResolveContentDir() says
  uint64_t seed = 1;
  bool openAudioDevice = false;
  int screenWidth = 1280;
  int screenHeight = 720;
};

class Runtime {
 public:
  explicit Runtime(const RuntimeOptions& options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  kx::World& World() { return *world_; }
  kx::content::Registry& Registry() { return *registry_; }
  kx::SceneLoader& Scenes() { return *scenes_; }
  kx::InputSystem& Input() { return *input_; }
  kx::PhysicsWorld& Physics() { return *physics_; }
  kx::RenderSystem& Render() { return *render_; }
  kx::UISystem& UI() { return *ui_; }
  kx::AudioSystem& Audio() { return *audio_; }
  const std::string& ContentDir() const { return contentDir_; }

  // Loads a scene by name or build index now. False, with the reason, when it cannot.
  bool StartScene(const std::string& nameOrIndex, std::string& error);
  void SetScreenSize(int width, int height);
  void Step(float dt);

  // The state a run leaves behind, for --dump-state and replays.
  nlohmann::json DumpState() const;

  // $KORVEX_CONTENT_DIR, else a content folder beside or above the executable, else the source tree's.
  static std::string ResolveContentDir();

 private:
  std::string contentDir_;
  std::unique_ptr<kx::World> world_;
  std::unique_ptr<kx::content::Registry> registry_;
  std::unique_ptr<kx::InputSystem> input_;
  std::unique_ptr<kx::UISystem> ui_;
  std::unique_ptr<kx::EventSystem> events_;
  std::unique_ptr<kx::SceneLoader> scenes_;
  std::unique_ptr<kx::PhysicsWorld> physics_;
  std::unique_ptr<kx::NavSystem> nav_;
  std::unique_ptr<kx::AnimationSystem> animation_;
  std::unique_ptr<kx::RenderSystem> render_;
  std::unique_ptr<kx::AudioSystem> audio_;
  // The key bindings the engine's virtual buttons were last given; 0 before the first (versions
  // start at 1).
  uint32_t bindingsVersion_ = 0;
  void ApplyKeyBindings();
};

// Every component type of the engine and the game, for the content registry.
void RegisterAllTypes(kx::content::Registry& registry);

}  // namespace Korvex
