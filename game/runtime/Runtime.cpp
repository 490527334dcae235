/*
 * Assembles the running game around one World, steps it, starts scenes and reports its state. The
 * constructor installs the content types, attaches the engine's subsystems, sets the screen size
 * and last creates the auto-loaded objects. After StartScene has loaded a scene, Step carries
 * changed key bindings to the input system and advances the world by one frame. The random
 * generator, the tween engine and the auto-loader are shared by the whole process, so the
 * destructor has to clear up after the last two as well as release its own services in a fixed
 * order.
 */
#include "game/runtime/Runtime.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/animation/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/RegisterEngine.h"
#include "engine/content/Registry.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Random.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputPointers.h"
#include "engine/ui/UISystem.h"
#include "game/core/AutoLoader.h"
#include "game/core/Registration.h"
#include "game/input/KeyBindings.h"
#include "game/runtime/GameTypes.h"

namespace Korvex {

namespace fs = std::filesystem;

std::string Runtime::ResolveContentDir() {
  // A set variable wins over the search and is returned without a check that the directory exists;
  // an empty one counts as unset.
  if (const char* env = std::getenv("KORVEX_CONTENT_DIR"); env && *env) return env;
  std::error_code ec;
  // The error code overload does not throw, so where this link cannot be read the function goes on
  // to the compiled-in directory.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // For a program in /a/b/bin this looks for content/build.json under /a/b/bin, /a/b and /a; the
    // root directory itself is not tried.
    for (fs::path p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path()) {
      if (fs::exists(p / "content" / "build.json", ec)) return (p / "content").string();
    }
  }
  return KX_SOURCE_CONTENT_DIR;
}

Runtime::Runtime(const RuntimeOptions& options)
    : contentDir_(options.contentDir.empty() ? ResolveContentDir() : options.contentDir) {
  // Seeded before the world and its objects exist, so random draws made while they are set up
  // already follow the seed.
  kx::Random::Global().Seed(options.seed);
  world_ = std::make_unique<kx::World>();
  registry_ = std::make_unique<kx::content::Registry>();
  RegisterAllTypes(*registry_);
  registry_->Install();

  // Subsystems run in the order added within each phase of the frame.
  input_ = std::make_unique<kx::InputSystem>();
  world_->AddSubsystem(input_.get());
  world_->SetService<kx::InputSystem>(input_.get());
  ui_ = std::make_unique<kx::UISystem>();
  events_ = std::make_unique<kx::EventSystem>();
  events_->Attach(*world_, *ui_);
  // The callback keeps a bare pointer to the input system, which is why the destructor drops
  // events_ before input_.
  events_->SetPointerSource([input = input_.get()](std::vector<kx::PointerInput>& out) {
    kx::PointersFromInput(input->Pointers(), out);
  });
  scenes_ = std::make_unique<kx::SceneLoader>(*world_, *registry_, contentDir_);
  physics_ = std::make_unique<kx::PhysicsWorld>();
  physics_->Attach(*world_);
  world_->AddSubsystem(&kx::TweenEngine::Global());
  nav_ = std::make_unique<kx::NavSystem>();
  nav_->Attach(*world_);
  animation_ = std::make_unique<kx::AnimationSystem>();
  animation_->Attach(*world_);
  ui_->Attach(*world_);
  render_ = std::make_unique<kx::RenderSystem>();
  world_->AddSubsystem(render_.get());
  world_->SetService<kx::RenderSystem>(render_.get());
  world_->SetCostGroup(physics_.get(), kx::FrameCost::Physics);
  world_->SetCostGroup(nav_.get(), kx::FrameCost::AI);
  world_->SetCostGroup(render_.get(), kx::FrameCost::Render);
  // The renderer borrows the UI's draw list through a bare pointer, so render_ must go before ui_
  // at shutdown.
  render_->SetOverlayProvider([ui = ui_.get()] { return &ui->DrawList(); });
  // 3D labels are drawn screen-facing where the main camera sees them.
  // The main camera is looked up once a frame: world-space canvases project every vertex.
  ui_->SetLabelProjector([w = world_.get(), frame = -1, camera = kx::Handle<kx::Camera>()](
                             kx::Vec3 world, kx::Vec2& screen, float& pixelsPerUnit) mutable {
    // Starting at frame -1 forces a lookup on the first call. A camera that is gone is looked up
    // again within the same frame.
    if (frame != w->time().frameCount || !camera) {
      frame = w->time().frameCount;
      camera = kx::Camera::Main();
    }
    const kx::Camera* cam = camera.Get();
    if (!cam || !cam->isActiveAndEnabled()) return false;
    kx::Vec3 p = cam->WorldToScreenPoint(world);
    // Points at or before the near plane have no usable place on the screen, and refusing them
    // also keeps the depth used as a divisor below above a positive near plane.
    if (p.z <= cam->nearClipPlane) return false;
    screen = {p.x, p.y};
    // Half the height the camera sees at this depth. With a 60 degree view at depth 10 it is about
    // 5.77, so 1080 pixels of height give about 93.5 pixels per unit.
    float halfHeight = p.z * std::tan(cam->fieldOfView * 0.5f * kx::Mathf::Deg2Rad);
    pixelsPerUnit = static_cast<float>(cam->pixelHeight()) / (2.0f * halfHeight);
    return true;
  });
  kx::AudioSettings audio;
  audio.openDevice = options.openAudioDevice;
  // Exactly one of the two flags is set: without a device the system mixes by itself.
  audio.autoMix = !options.openAudioDevice;
  audio_ = std::make_unique<kx::AudioSystem>(audio);
  audio_->Attach(*world_);

  // Needs input_ and ui_, and comes before the auto-loaded objects so that they wake with the size
  // already set.
  SetScreenSize(options.screenWidth, options.screenHeight);
  Nimbra::Core::AutoLoader::LoadAutoLoadableObjects(*world_);
}

Runtime::~Runtime() {
  // Objects go first, while the services their components talk to still exist.
  world_->DestroyAllObjects();
  audio_->Detach(*world_);
  audio_.reset();
  // The tween engine outlives this world, so it is unhooked and emptied; otherwise leftover tweens
  // could run on in the next Runtime.
  world_->RemoveSubsystem(&kx::TweenEngine::Global());
  kx::TweenEngine::Global().KillAll(false);
  scenes_.reset();
  events_.reset();
  render_.reset();
  ui_.reset();
  animation_.reset();
  nav_.reset();
  physics_.reset();
  input_.reset();
  // The world goes after the subsystems that were attached to it.
  world_.reset();
  Nimbra::Core::AutoLoader::ResetForTests();
}

void Runtime::SetScreenSize(int width, int height) {
  kx::Screen::SetHeadlessSize(width, height);
  input_->SetScreenSize(width, height);
  ui_->SetScreenSize(width, height);
}

bool Runtime::StartScene(const std::string& nameOrIndex, std::string& error) {
  std::string name = nameOrIndex;
  int index = -1;
  // Only text that is a number to its last character counts as a build index: "3" does, while "3b"
  // and "Level3" stay names. A scene named with digits alone can therefore be reached by index
  // only.
  auto r = std::from_chars(nameOrIndex.data(), nameOrIndex.data() + nameOrIndex.size(), index);
  if (!nameOrIndex.empty() && r.ec == std::errc() && r.ptr == nameOrIndex.data() + nameOrIndex.size()) {
    name = scenes_->SceneNameOf(index);
    if (name.empty()) {
      error = "there is no scene with build index " + nameOrIndex + " (the build list has " +
              std::to_string(scenes_->SceneCount()) + " scenes)";
      return false;
    }
  }
  if (scenes_->BuildIndexOf(name) < 0) {
    error = "there is no scene named '" + name + "' in the build list";
    return false;
  }
  if (!scenes_->LoadSceneNow(name)) {
    error = "scene '" + name + "' could not be loaded";
    for (auto& e : scenes_->LastErrors()) error += "\n  " + e.ToString();
    return false;
  }
  return true;
}

void Runtime::Step(float dt) {
  // Comes before the world's step so that a changed key already counts in this frame.
  ApplyKeyBindings();
  world_->Step(dt);
}

// The engine's virtual "Jump", "Run" and "Fire1" buttons, which the first-person and runner levels
// read, follow the player's bindings as the shooter levels' own input does.
void Runtime::ApplyKeyBindings() {
  if (bindingsVersion_ == KeyBindings::Version()) return;
  bindingsVersion_ = KeyBindings::Version();
  // Works on a copy of the current settings, so those other than the three keys are kept.
  kx::InputSettings settings = input_->Settings();
  settings.jumpKey = KeyBindings::Get("Jump");
  settings.runKey = KeyBindings::Get("Run");
  settings.fireKey = KeyBindings::Get("Fire");
  input_->SetSettings(settings);
}

nlohmann::json Runtime::DumpState() const {
  nlohmann::json j;
  kx::Scene s = scenes_->GetActiveScene();
  j["scene"] = {{"name", s.name}, {"buildIndex", s.buildIndex}};
  const kx::TimeState& t = world_->time();
  j["frame"] = t.frameCount;
  j["time"] = t.time;
  j["unscaledTime"] = t.unscaledTime;
  j["timeScale"] = t.timeScale;
  j["objects"] = world_->ObjectCount();
  DumpGameState(*world_, j);
  // Only messages of errors and exceptions are listed, and a run without them gives [] and not
  // null.
  nlohmann::json errors = nlohmann::json::array();
  for (auto& e : kx::Log::Entries())
    if (e.level == kx::LogLevel::Error || e.level == kx::LogLevel::Exception) errors.push_back(e.message);
  j["errors"] = errors;
  return j;
}

// Goes from the engine through the core to the game, whose components derive from the core's Base.
void RegisterAllTypes(kx::content::Registry& registry) {
  kx::content::RegisterEngineTypes(registry);
  Nimbra::Core::RegisterCoreTypes(registry);
  RegisterGameTypes(registry);
}

}  // namespace Korvex
