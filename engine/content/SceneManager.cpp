/*
 * Turns a scene name or build index into live objects, in one go or a few per frame, and tells
 * subscribers when a scene is in. Requests are checked by Lookup against the build list, then run
 * at once, as a queued scene switch, or as an operation that BeginFrame moves through its stages.
 * These routes meet in Complete, which activates the built objects, records the active scene and
 * raises the event. Parsing comes before unloading, so a malformed file leaves the current scene
 * in place.
 */
#include "engine/content/SceneManager.h"

#include <climits>

#include "engine/content/SceneBuilder.h"
#include "engine/core/Log.h"

namespace kx {

using content::ContentError;
using content::SceneBuilder;

// Defined here, where SceneBuilder is a complete type, because destroying the unique_ptr to it
// needs the full definition.
AsyncOperation::AsyncOperation() = default;
AsyncOperation::~AsyncOperation() = default;

int SceneLoadedEvent::Add(Fn fn) {
  int id = next_++;
  callbacks_.emplace_back(id, std::move(fn));
  return id;
}

void SceneLoadedEvent::Remove(int id) {
  std::erase_if(callbacks_, [id](const auto& c) { return c.first == id; });
}

void SceneLoadedEvent::Invoke(const Scene& s, LoadSceneMode mode) {
  // A callback may add or remove callbacks; call those present when the scene loaded.
  std::vector<int> ids;
  ids.reserve(callbacks_.size());
  for (auto& c : callbacks_) ids.push_back(c.first);
  // Each id is looked up again, so a callback removed by an earlier one is skipped. With ids 1, 2,
  // 3, if 1 removes 2 and adds 4, then 1 and 3 run.
  for (int id : ids)
    for (auto& c : callbacks_)
      if (c.first == id) {
        // Copied because the callback may remove itself or grow the vector, which would destroy or
        // move the function while it runs. For the same reason c is not touched after the call and
        // the loop breaks.
        Fn fn = c.second;
        fn(s, mode);
        break;
      }
}

SceneLoadedEvent SceneManager::sceneLoaded;

SceneLoader::SceneLoader(World& world, content::Registry& registry, std::string contentDir)
    : world_(world), library_(world, registry, std::move(contentDir)) {
  world_.AddSubsystem(this);
  world_.SetService<SceneLoader>(this);
  LoadBuildList();
}

SceneLoader::~SceneLoader() {
  world_.RemoveSubsystem(this);
  // Another loader may have taken over the service since; clear it only if it still points here.
  if (world_.Service<SceneLoader>() == this) world_.SetService<SceneLoader>(nullptr);
}

// Fills buildList_ so that a scene's position equals its build index, which the lookups rely on.
// An unreadable file, malformed JSON or a wrong outer shape keeps the previous list; bad entries
// are skipped and the accepted ones replace it.
std::vector<ContentError> SceneLoader::LoadBuildList() {
  std::vector<ContentError> errors;
  auto fail = [&](int line, std::string message) {
    ContentError e;
    e.file = "build.json";
    e.line = line;
    e.message = std::move(message);
    Log::Error(e.ToString());
    errors.push_back(std::move(e));
  };
  std::string text, why;
  if (!content::ReadTextFile(library_.FullPath("build.json"), text, why)) {
    fail(0, why);
    return errors;
  }
  content::Json doc;
  ContentError perr;
  if (!content::ParseJson(text, "build.json", doc, perr)) {
    Log::Error(perr.ToString());
    errors.push_back(perr);
    return errors;
  }
  content::LineIndex lines;
  lines.Build(text, doc);
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
    fail(1, "the build list is {\"scenes\": [{\"index\": 0, \"name\": ...}, ...]}");
    return errors;
  }
  std::vector<std::string> names;
  for (const content::Json& e : doc["scenes"]) {
    int line = lines.LineOf(e);
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("index") ||
        !e["index"].is_number_integer()) {
      fail(line, "a build list entry needs a \"name\" string and an \"index\" number");
      continue;
    }
    std::string name = e["name"].get<std::string>();
    const content::Json& rawIndex = e["index"];
    // Checked in the number's stored signedness before narrowing to int: 4294967296 could
    // otherwise wrap to 0 and pass as the first entry.
    if (rawIndex.is_number_unsigned() ? rawIndex.get<uint64_t>() > static_cast<uint64_t>(INT_MAX)
                                      : (rawIndex.get<int64_t>() < 0 || rawIndex.get<int64_t>() > INT_MAX)) {
      fail(line, "scene \"" + name + "\" has build index " + rawIndex.dump() +
                     ", which is not a whole number from 0 to " + std::to_string(INT_MAX));
      continue;
    }
    int index = rawIndex.get<int>();
    // A rejected entry takes no slot, so the ones after it fail here too. With indices 0, 5, 2,
    // the 5 fails against slot 1, and then the 2 fails against slot 1 as well.
    if (index != static_cast<int>(names.size())) {
      fail(line, "scene \"" + name + "\" has build index " + std::to_string(index) + " but is entry " +
                     std::to_string(names.size()) + "; indices must run 0, 1, 2... in order");
      continue;
    }
    if (std::find(names.begin(), names.end(), name) != names.end()) {
      fail(line, "scene \"" + name + "\" is listed twice");
      continue;
    }
    names.push_back(std::move(name));
  }
  if (names.empty() && errors.empty()) fail(lines.LineOf(doc["scenes"]), "the build list names no scenes");
  buildList_ = std::move(names);
  return errors;
}

void SceneLoader::SetBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }

int SceneLoader::BuildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == name) return static_cast<int>(i);
  return -1;
}

std::string SceneLoader::SceneNameOf(int buildIndex) const {
  if (buildIndex < 0 || buildIndex >= SceneCount()) return {};
  return buildList_[static_cast<size_t>(buildIndex)];
}

// An index out of range gives a default Scene, whose buildIndex of -1 makes IsValid() false.
Scene SceneLoader::GetSceneByBuildIndex(int buildIndex) const {
  Scene s;
  if (buildIndex >= 0 && buildIndex < SceneCount())
    s = {buildList_[static_cast<size_t>(buildIndex)], buildIndex};
  return s;
}

std::string SceneLoader::SceneFile(const Scene& s) const { return "scenes/" + s.name + ".json"; }

bool SceneLoader::Lookup(std::string_view name, Scene& out) const {
  int index = BuildIndexOf(name);
  if (index < 0) {
    Log::Error("Scene '" + std::string(name) +
               "' couldn't be loaded because it is not in the build list; the current scene stays.");
    return false;
  }
  out = {std::string(name), index};
  return true;
}

bool SceneLoader::Lookup(int index, Scene& out) const {
  if (index < 0 || index >= SceneCount()) {
    Log::Error("Scene with build index " + std::to_string(index) +
               " couldn't be loaded: the build list has " + std::to_string(SceneCount()) +
               " scenes; the current scene stays.");
    return false;
  }
  out = GetSceneByBuildIndex(index);
  return true;
}

// Replaces lastErrors_, so problems from an earlier load do not linger. The list passed in stays
// intact, as BeginFrame still reads its first entry afterwards.
void SceneLoader::Report(std::vector<ContentError>& errors) {
  lastErrors_ = errors;
  for (const ContentError& e : errors) Log::Error(e.ToString());
  // Already in the log under their own fixed texts; the report adds where they come from.
  for (ContentError& e : library_.TakeValidationReport()) lastErrors_.push_back(std::move(e));
}

// The last step of both the immediate and the asynchronous route. active_ and lastErrors_ are set
// before the event, so callbacks already see the new state; an additive load leaves active_ as it
// was.
void SceneLoader::Complete(const Scene& s, LoadSceneMode mode, SceneBuilder& b) {
  b.Activate();
  if (mode == LoadSceneMode::Single) active_ = s;
  Report(b.Errors());
  SceneManager::sceneLoaded.Invoke(s, mode);
}

// The unlimited budget makes Build create every object in one call. Finish must follow it, since a
// reference may name any object in the file.
bool SceneLoader::LoadNow(const Scene& s, LoadSceneMode mode) {
  SceneBuilder b(library_, SceneFile(s), SceneBuilder::Kind::Scene);
  if (!b.Parse()) {
    Report(b.Errors());
    Log::Error("Scene '" + s.name + "' was not loaded; the current scene stays.");
    return false;
  }
  if (mode == LoadSceneMode::Single) world_.UnloadSceneObjects();
  b.Build(SIZE_MAX);
  b.Finish();
  Complete(s, mode, b);
  return true;
}

void SceneLoader::LoadScene(std::string_view name, LoadSceneMode mode) {
  Scene s;
  if (!Lookup(name, s)) return;
  world_.QueueSceneSwitch([this, s, mode] { LoadNow(s, mode); });
}

void SceneLoader::LoadScene(int buildIndex, LoadSceneMode mode) {
  Scene s;
  if (!Lookup(buildIndex, s)) return;
  world_.QueueSceneSwitch([this, s, mode] { LoadNow(s, mode); });
}

bool SceneLoader::LoadSceneNow(std::string_view name, LoadSceneMode mode) {
  Scene s;
  if (!Lookup(name, s)) return false;
  return LoadNow(s, mode);
}

// An unknown scene gets an operation that is already done and carries the error. It never enters
// async_, and the caller can poll it like any other.
std::shared_ptr<AsyncOperation> SceneLoader::Queue(const Scene& s, LoadSceneMode mode, bool known,
                                                   std::string error) {
  auto op = std::make_shared<AsyncOperation>();
  op->scene_ = s;
  op->mode_ = mode;
  if (!known) {
    op->error = std::move(error);
    op->isDone = true;
    op->stage_ = AsyncOperation::Stage::Done;
    return op;
  }
  async_.push_back(op);
  return op;
}

std::shared_ptr<AsyncOperation> SceneLoader::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  Scene s;
  bool known = Lookup(name, s);
  return Queue(s, mode, known, "scene '" + std::string(name) + "' is not in the build list");
}

std::shared_ptr<AsyncOperation> SceneLoader::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  Scene s;
  bool known = Lookup(buildIndex, s);
  return Queue(s, mode, known, "no scene has build index " + std::to_string(buildIndex));
}

// Advances only the oldest operation, one step per frame: parsing, then up to objectsPerFrame_
// objects at a time, then activation. Later operations wait until it leaves async_.
void SceneLoader::BeginFrame(World&) {
  if (async_.empty()) return;
  std::shared_ptr<AsyncOperation> op = async_.front();
  using Stage = AsyncOperation::Stage;
  switch (op->stage_) {
    case Stage::Queued: {
      op->builder_ =
          std::make_unique<SceneBuilder>(library_, SceneFile(op->scene_), SceneBuilder::Kind::Scene);
      if (!op->builder_->Parse()) {
        Report(op->builder_->Errors());
        Log::Error("Scene '" + op->scene_.name + "' was not loaded; the current scene stays.");
        op->error = op->builder_->Errors().empty() ? "the scene file could not be read"
                                                   : op->builder_->Errors().front().ToString();
        op->builder_.reset();
        op->isDone = true;
        op->stage_ = Stage::Done;
        async_.erase(async_.begin());
        return;
      }
      op->stage_ = Stage::Building;
      op->progress = 0.1f;
      return;
    }
    case Stage::Building: {
      SceneBuilder& b = *op->builder_;
      bool done = b.Build(objectsPerFrame_);
      // Parsing counts as the first 0.1 and building as the next 0.8: with 32 of 100 objects
      // built, progress is 0.1 + 0.8 * 0.32 = 0.356. An empty scene counts as fully built, which
      // avoids dividing by zero.
      op->progress =
          0.1f +
          0.8f * (b.Total() > 0 ? static_cast<float>(b.Built()) / static_cast<float>(b.Total()) : 1.0f);
      if (!done) return;
      // Reached once, when the last object exists; the fall-through lets activation be queued in
      // the same frame.
      b.Finish();
      op->progress = 0.9f;
      op->stage_ = Stage::Ready;
      [[fallthrough]];
    }
    case Stage::Ready: {
      // Checked again each frame. A held operation stays at the front and so holds back the loads
      // queued behind it.
      if (!op->allowSceneActivation) return;
      // Set before queueing: if BeginFrame runs again before the switch does, the default case
      // ignores the operation and no second switch is queued.
      op->stage_ = Stage::Activating;
      world_.QueueSceneSwitch([this, op] {
        if (op->mode_ == LoadSceneMode::Single) world_.UnloadSceneObjects();
        Complete(op->scene_, op->mode_, *op->builder_);
        op->builder_.reset();
        op->progress = 1.0f;
        op->isDone = true;
        op->stage_ = Stage::Done;
        // Removed by value, not by position, and only after Complete, whose callbacks may have
        // added loads to async_.
        std::erase(async_, op);
      });
      return;
    }
    default:
      return;
  }
}

// The static view

SceneLoader* SceneManager::Loader() {
  // Null comes back when there is no current world or it has no loader, so callers must test the
  // result.
  World* w = World::Current();
  SceneLoader* l = w ? w->Service<SceneLoader>() : nullptr;
  if (!l) Log::Error("No scene loader is set up for the current world.");
  return l;
}

void SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  if (SceneLoader* l = Loader()) l->LoadScene(name, mode);
}

void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
  if (SceneLoader* l = Loader()) l->LoadScene(buildIndex, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  if (SceneLoader* l = Loader()) return l->LoadSceneAsync(name, mode);
  // Without a loader the caller still gets a finished operation with an error, so the result need
  // not be tested for null.
  auto op = std::make_shared<AsyncOperation>();
  op->isDone = true;
  op->error = "no scene loader";
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  if (SceneLoader* l = Loader()) return l->LoadSceneAsync(buildIndex, mode);
  auto op = std::make_shared<AsyncOperation>();
  op->isDone = true;
  op->error = "no scene loader";
  return op;
}

Scene SceneManager::GetActiveScene() {
  SceneLoader* l = Loader();
  return l ? l->GetActiveScene() : Scene{};
}

int SceneManager::sceneCountInBuildSettings() {
  SceneLoader* l = Loader();
  return l ? l->SceneCount() : 0;
}

Scene SceneManager::GetSceneByBuildIndex(int buildIndex) {
  SceneLoader* l = Loader();
  return l ? l->GetSceneByBuildIndex(buildIndex) : Scene{};
}

int SceneManager::BuildIndexOf(std::string_view name) {
  SceneLoader* l = Loader();
  return l ? l->BuildIndexOf(name) : -1;
}

std::string SceneManager::SceneNameOf(int buildIndex) {
  SceneLoader* l = Loader();
  return l ? l->SceneNameOf(buildIndex) : std::string();
}

}  // namespace kx
