#pragma once
// Loaded content of one world: stored templates, shared data records, and scene files read into
// objects. Paths are relative to the content folder ("templates/Soldier.json").
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/content/Registry.h"
#include "engine/scene/World.h"

namespace kx::content {

class SceneBuilder;

// What one load produced.
struct LoadResult {
  bool ok = false;  // false when the file could not be read or parsed; nothing was created then
  std::vector<GameObject*> roots;
  std::vector<ContentError> errors;
};

class ContentLibrary {
 public:
  ContentLibrary(World& world, Registry& registry, std::string contentDir);
  ~ContentLibrary();
  ContentLibrary(const ContentLibrary&) = delete;
  ContentLibrary& operator=(const ContentLibrary&) = delete;

  World& world() const { return world_; }
  Registry& registry() const { return registry_; }
  const std::string& ContentDir() const { return contentDir_; }
  std::string FullPath(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  // Why a file that failed to load could not even be read (": there is no such file", a folder, a
  // path that leaves the content folder), or empty when it can be read.
  std::string MissingNote(const std::string& relative) const;
  // A template or data record path names a file inside the content folder: relative, no "..".
  static bool InsideContent(const std::string& relative);

  // The stored object of a template file, read on first use. Problems go to `errors` (or the log).
  GameObject* Template(const std::string& path, std::vector<ContentError>* errors = nullptr);
  // A copy of a template in the scene, awake and active.
  GameObject* Instantiate(const std::string& templatePath);
  // A shared data record file ({"type": ..., "fields": {...}}), read once.
  std::shared_ptr<void> Record(const std::string& path, const TypeDesc& type,
                               std::vector<ContentError>& errors);
  template <class T>
  std::shared_ptr<T> Record(const std::string& path, std::vector<ContentError>& errors) {
    const TypeDesc* d = registry_.Find(typeid(T));
    if (!d) return nullptr;
    return std::static_pointer_cast<T>(Record(path, *d, errors));
  }

  // Reads a scene file and creates its objects now, woken together, in addition to what exists.
  LoadResult LoadAdditive(const std::string& scenePath);
  // The same from text, for tools and tests; `file` names it in messages.
  LoadResult LoadAdditiveFromText(const std::string& text, const std::string& file);

  // What the validation steps of newly read objects logged since the last call, each with its file.
  std::vector<ContentError> TakeValidationReport() { return std::exchange(validation_, {}); }

  // The hidden, inactive, persistent roots where templates and half-loaded scenes wait.
  Transform* TemplateRoot();
  Transform* StagingRoot();

 private:
  friend class SceneBuilder;
  World& world_;
  Registry& registry_;
  std::string contentDir_;
  Handle<GameObject> templateRoot_;
  Handle<GameObject> stagingRoot_;
  std::unordered_map<std::string, Handle<GameObject>> templates_;
  std::set<std::string> failedTemplates_;
  // Templates and data records being read, outermost first: a file met again here is a cycle.
  std::vector<std::string> loading_;
  bool ReportCycle(const std::string& path, std::vector<ContentError>* errors);
  struct RecordEntry {
    const TypeDesc* type;
    std::shared_ptr<void> record;
  };
  std::unordered_map<std::string, RecordEntry> records_;
  std::vector<ContentError> validation_;
};

// Reads a file under the content folder; false with a message when it cannot.
bool ReadTextFile(const std::string& fullPath, std::string& out, std::string& why);

// The content folder: $KORVEX_CONTENT_DIR, else <exe dir>/../content, else ./content.
std::string FindContentDir(const char* argv0);

// Copies an object tree with every registered field; references inside the tree point to the copy.
// The copy is made under `parent` (a root when null) and is not woken here.
GameObject* CloneTree(World& world, const Registry& registry, GameObject* original, Transform* parent,
                      std::vector<ContentError>* errors = nullptr);

}  // namespace kx::content
