#pragma once
// Scenes: the build list, loading by name or build index at the end of the frame, asynchronous
// loads spread over frames with progress and held activation, and the scene-loaded notification.
//
// One SceneLoader serves a world (it registers itself as the world's service and subsystem);
// SceneManager's static calls act on the loader of World::Current().
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Library.h"

namespace kx {

enum class LoadSceneMode { Single, Additive };

struct Scene {
  std::string name;
  int buildIndex = -1;
  bool IsValid() const { return buildIndex >= 0; }
  bool operator==(const Scene&) const = default;
};

// A running asynchronous load. While allowSceneActivation is false, progress stops at 0.9.
class AsyncOperation {
 public:
  AsyncOperation();
  ~AsyncOperation();
  AsyncOperation(const AsyncOperation&) = delete;
  AsyncOperation& operator=(const AsyncOperation&) = delete;

  float progress = 0.0f;
  bool allowSceneActivation = true;
  bool isDone = false;
  // Why the load failed (unknown scene, unreadable or malformed file); the current scene stays.
  std::string error;

 private:
  friend class SceneLoader;
  enum class Stage { Queued, Building, Ready, Activating, Done } stage_ = Stage::Queued;
  Scene scene_;
  LoadSceneMode mode_ = LoadSceneMode::Single;
  std::unique_ptr<content::SceneBuilder> builder_;
};

// Callbacks kept by id so a subscriber removes exactly what it added.
class SceneLoadedEvent {
 public:
  using Fn = std::function<void(const Scene&, LoadSceneMode)>;
  int Add(Fn fn);
  void Remove(int id);
  void Invoke(const Scene& s, LoadSceneMode mode);
  size_t Count() const { return callbacks_.size(); }

 private:
  std::vector<std::pair<int, Fn>> callbacks_;
  int next_ = 1;
};

class SceneLoader final : public Subsystem {
 public:
  // Reads build.json from the content folder. Destroy the loader before its world.
  SceneLoader(World& world, content::Registry& registry, std::string contentDir);
  ~SceneLoader() override;

  content::ContentLibrary& Library() { return library_; }

  // The build list: scene names by build index. Problems are logged and returned.
  std::vector<content::ContentError> LoadBuildList();
  void SetBuildList(std::vector<std::string> names);
  int SceneCount() const { return static_cast<int>(buildList_.size()); }
  int BuildIndexOf(std::string_view name) const;
  std::string SceneNameOf(int buildIndex) const;
  Scene GetSceneByBuildIndex(int buildIndex) const;
  Scene GetActiveScene() const { return active_; }
  // The file a scene is read from, relative to the content folder.
  std::string SceneFile(const Scene& s) const;

  // Replaces (or adds to) the scene at the end of this frame.
  void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                 LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  // Loads at once, outside the frame loop (start-up, tools, tests). False when nothing was loaded.
  bool LoadSceneNow(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);

  // How many objects an asynchronous load creates per frame.
  void SetObjectsPerFrame(size_t n) { objectsPerFrame_ = n > 0 ? n : 1; }
  // Problems found by the most recent load.
  const std::vector<content::ContentError>& LastErrors() const { return lastErrors_; }

  void BeginFrame(World&) override;

 private:
  bool Lookup(std::string_view name, Scene& out) const;
  bool Lookup(int index, Scene& out) const;
  bool LoadNow(const Scene& s, LoadSceneMode mode);
  std::shared_ptr<AsyncOperation> Queue(const Scene& s, LoadSceneMode mode, bool known, std::string error);
  void Complete(const Scene& s, LoadSceneMode mode, content::SceneBuilder& b);
  void Report(std::vector<content::ContentError>& errors);

  World& world_;
  content::ContentLibrary library_;
  std::vector<std::string> buildList_;
  Scene active_;
  std::vector<std::shared_ptr<AsyncOperation>> async_;
  std::vector<content::ContentError> lastErrors_;
  size_t objectsPerFrame_ = 32;
};

// The game's view of scenes, acting on the current world's loader.
class SceneManager {
 public:
  // Raised after a loaded scene's objects are awake and enabled, before their Start calls.
  static SceneLoadedEvent sceneLoaded;

  static SceneLoader* Loader();
  static void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  static void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  static Scene GetActiveScene();
  static int sceneCountInBuildSettings();
  static Scene GetSceneByBuildIndex(int buildIndex);
  static int BuildIndexOf(std::string_view name);
  static std::string SceneNameOf(int buildIndex);
};

}  // namespace kx
