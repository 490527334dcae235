/*
 * Loads templates, data records and additive scenes for one world and keeps the first two for
 * reuse. Template() and Record() look in their caches, refuse a file that is already being read,
 * and read the rest from disk; the two can call each other through RecordContext while fields are
 * read, and loading_ is the shared stack that exposes cycles. Templates are cached as handles,
 * because the world can destroy the objects, and records as shared pointers. Scenes are not
 * cached: they are parsed, built, finished and then activated.
 */
#include "engine/content/Library.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/content/SceneBuilder.h"
#include "engine/core/Log.h"
#include "engine/core/TextFile.h"

namespace kx::content {

bool ReadTextFile(const std::string& fullPath, std::string& out, std::string& why) {
  return ReadRegularFile(fullPath, out, why);
}

// The environment variable is taken as it is, without a check that the folder exists, and an empty
// value counts as unset. For /opt/game/bin/app the two parent steps give /opt/game, so
// /opt/game/content is tried; if that is no folder, the result is relative to the working
// directory.
std::string FindContentDir(const char* argv0) {
  if (const char* env = std::getenv("KORVEX_CONTENT_DIR"); env && *env) return env;
  std::error_code ec;
  char buf[PATH_MAX];
  // readlink() does not end the text with a zero, so one byte is kept back for it. It returns -1
  // on failure, which leads to the argv0 branch.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  std::filesystem::path exe;
  if (n > 0) {
    buf[n] = '\0';
    exe = buf;
  } else if (argv0) {
    exe = std::filesystem::absolute(argv0, ec);
  }
  if (!exe.empty()) {
    auto beside = exe.parent_path().parent_path() / "content";
    if (std::filesystem::is_directory(beside, ec)) return beside.string();
  }
  return "content";
}

namespace {
// Reads the fields of a shared data record file.
class RecordContext final : public ReadContext {
 public:
  // Keeps references to the caller's line index and error list, so it must not outlive the
  // Record() call that creates it.
  RecordContext(ContentLibrary& lib, std::string file, const LineIndex& lines, std::string type,
                std::vector<ContentError>& errors)
      : ReadContext(lib.registry()),
        lib_(lib),
        file_(std::move(file)),
        lines_(lines),
        type_(std::move(type)),
        errors_(errors) {}
  // Adds the error and returns, so reading can go on and one pass can report several bad fields.
  void Error(const Json& at, std::string message) override {
    ContentError e;
    e.file = file_;
    e.line = lines_.LineOf(at);
    e.component = type_;
    e.field = FieldPath();
    e.message = std::move(message);
    errors_.push_back(std::move(e));
  }
  // References to scene objects are refused at once and the resolver is dropped: a record is
  // shared and belongs to no object tree in which the path could be looked up.
  void DeferReference(const Json& at, std::string path,
                      std::function<bool(GameObject*, std::string&)>) override {
    Error(at, "a shared data record can refer only to templates, not to \"" + path + "\"");
  }
  // What is wrong inside the template goes to the same list, followed by one error at the field
  // that asked for it, so both places are named.
  GameObject* Template(const Json& at, const std::string& path) override {
    GameObject* t = lib_.Template(path, &errors_);
    if (!t) Error(at, "template \"" + path + "\" could not be loaded" + lib_.MissingNote(path));
    return t;
  }
  std::string FullPath(const std::string& relative) const override { return lib_.FullPath(relative); }
  // A nested record is read through the same library, so a cycle is found there and comes back as
  // null; the list then holds the cycle error and this one.
  std::shared_ptr<void> SharedRecord(const Json& at, const std::string& path, const TypeDesc& type) override {
    std::shared_ptr<void> r = lib_.Record(path, type, errors_);
    if (!r)
      Error(at,
            "data record \"" + path + "\" could not be loaded as a " + type.name + lib_.MissingNote(path));
    return r;
  }

 private:
  ContentLibrary& lib_;
  std::string file_;
  const LineIndex& lines_;
  std::string type_;
  std::vector<ContentError>& errors_;
};

void LogErrors(const std::vector<ContentError>& errors) {
  for (const ContentError& e : errors) Log::Error(e.ToString());
}
}  // namespace

ContentLibrary::ContentLibrary(World& world, Registry& registry, std::string contentDir)
    : world_(world), registry_(registry), contentDir_(std::move(contentDir)) {}

ContentLibrary::~ContentLibrary() {
  // The world may already be gone; the handles say so.
  if (GameObject* g = templateRoot_.Get()) world_.DestroyImmediate(g);
  if (GameObject* g = stagingRoot_.Get()) world_.DestroyImmediate(g);
}

// An absolute path is returned unchanged; keeping such paths out of templates and records is the
// task of InsideContent().
std::string ContentLibrary::FullPath(const std::string& relative) const {
  if (!relative.empty() && relative[0] == '/') return relative;
  return (std::filesystem::path(contentDir_) / relative).string();
}

bool ContentLibrary::Exists(const std::string& relative) const {
  std::error_code ec;
  return std::filesystem::is_regular_file(FullPath(relative), ec);
}

// Compares whole path parts, so "a..b/x.json" passes while "a/../b.json" is refused, even though
// it would end up inside. The test looks at the text alone and does not touch the disk.
bool ContentLibrary::InsideContent(const std::string& relative) {
  if (relative.empty() || relative[0] == '/') return false;
  for (const auto& part : std::filesystem::path(relative))
    if (part == "..") return false;
  return true;
}

std::string ContentLibrary::MissingNote(const std::string& relative) const {
  if (!relative.empty() && relative[0] == '/')
    return ": a content path is relative to the content folder, not absolute";
  if (!InsideContent(relative)) return ": a content path may not climb out of the content folder with \"..\"";
  std::string problem = RegularFileProblem(FullPath(relative));
  if (problem.empty()) return "";
  // A match at position 0 is a prefix test. The shorter note is used because the callers have
  // already named the path.
  if (problem.rfind("file not found: ", 0) == 0) return ": there is no such file";
  return ": " + problem;
}

// Returns true when the caller must stop. With "data/a.json", "templates/b.json" and "data/c.json"
// being read, a request for "templates/b.json" gives the chain b, c, b; a is left out because it
// leads to the cycle but is not part of it.
bool ContentLibrary::ReportCycle(const std::string& path, std::vector<ContentError>* errors) {
  auto at = std::find(loading_.begin(), loading_.end(), path);
  if (at == loading_.end()) return false;
  std::string chain;
  for (auto it = at; it != loading_.end(); ++it) chain += "\"" + *it + "\" -> ";
  chain += "\"" + path + "\"";
  ContentError e;
  e.file = path;
  // The shorter message is for a template asked for while it is itself the innermost file being
  // read.
  e.message = (at + 1 == loading_.end() && path.rfind("templates/", 0) == 0)
                  ? "the template contains a copy of itself"
                  : "these files refer to each other in a cycle: " + chain;
  if (errors)
    errors->push_back(std::move(e));
  else
    Log::Error(e.ToString());
  return true;
}

// The holder is made on first use, and made again if the handle shows that the old one was
// destroyed. It is switched off before its transform is handed out, so nothing is ever put under
// an active holder here.
static Transform* MakeHolder(World& w, Handle<GameObject>& slot, const char* name) {
  if (!slot) {
    GameObject* g = w.CreateGameObject(name);
    g->SetActive(false);
    w.DontDestroyOnLoad(g);
    slot = g;
  }
  return slot->transform();
}

Transform* ContentLibrary::TemplateRoot() { return MakeHolder(world_, templateRoot_, "[Templates]"); }
Transform* ContentLibrary::StagingRoot() { return MakeHolder(world_, stagingRoot_, "[Loading]"); }

GameObject* ContentLibrary::Template(const std::string& path, std::vector<ContentError>* errors) {
  if (auto it = templates_.find(path); it != templates_.end()) {
    if (it->second) return it->second.Get();
    templates_.erase(it);  // destroyed by someone; read it again
  }
  // A file that was read but gave no root is remembered and not tried again. A path that does not
  // exist is not remembered, so a file added later can still be loaded.
  if (failedTemplates_.count(path) || !InsideContent(path) || !Exists(path))
    return nullptr;  // the caller names the file
  if (ReportCycle(path, errors)) return nullptr;
  // Stays on the stack until building is finished, since templates and records named inside are
  // loaded during that time.
  loading_.push_back(path);
  SceneBuilder b(*this, path, SceneBuilder::Kind::Template);
  GameObject* root = nullptr;
  if (b.Parse()) {
    b.Build(SIZE_MAX);
    b.Finish();
    auto roots = b.Roots();
    // The first root becomes the template.
    if (!roots.empty()) root = roots.front();
  }
  loading_.pop_back();
  // Errors do not stop the template from being stored; having a root decides that. Later requests
  // then find it in the cache and do not repeat these errors.
  if (errors)
    errors->insert(errors->end(), b.Errors().begin(), b.Errors().end());
  else
    LogErrors(b.Errors());
  if (!root) {
    failedTemplates_.insert(path);
    return nullptr;
  }
  templates_[path] = root;
  return root;
}

GameObject* ContentLibrary::Instantiate(const std::string& templatePath) {
  GameObject* t = Template(templatePath);
  if (!t) return nullptr;
  std::vector<ContentError> errors;
  // Holding back waking lets the copy be completed, with its inner references pointing at the
  // copy, before any of its objects wakes.
  world_.HoldAwake();
  GameObject* copy = CloneTree(world_, registry_, t, nullptr, &errors);
  world_.ReleaseAwake();
  LogErrors(errors);
  return copy;
}

std::shared_ptr<void> ContentLibrary::Record(const std::string& path, const TypeDesc& type,
                                             std::vector<ContentError>& errors) {
  if (!InsideContent(path)) return nullptr;  // the caller names the file
  // Must come before the cache lookup: a record still being read has a null entry there, which
  // would be returned without any word about the cycle.
  if (ReportCycle(path, &errors)) return nullptr;
  if (auto it = records_.find(path); it != records_.end()) {
    // Two requests for one file must agree on the type, because the result is an untyped pointer
    // that callers cast. An entry that failed earlier skips this test and returns its null.
    if (it->second.record && it->second.type != &type) {
      ContentError e;
      e.file = path;
      e.message = "holds a " + it->second.type->name + " record, not a " + type.name;
      errors.push_back(std::move(e));
      return nullptr;
    }
    return it->second.record;
  }
  // The early returns below leave this null entry in place, so a later request gets null without a
  // second read.
  records_[path] = {&type, nullptr};  // also stops a record from containing itself
  auto fail = [&](int line, std::string message) -> std::shared_ptr<void> {
    ContentError e;
    e.file = path;
    e.line = line;
    e.message = std::move(message);
    errors.push_back(std::move(e));
    return nullptr;
  };
  std::string text, why;
  if (!Exists(path)) return nullptr;  // the caller names the file
  if (!ReadTextFile(FullPath(path), text, why)) return fail(0, why);
  Json doc;
  ContentError perr;
  if (!ParseJson(text, path, doc, perr)) {
    errors.push_back(std::move(perr));
    return nullptr;
  }
  LineIndex lines;
  lines.Build(text, doc);
  if (!doc.is_object() || !doc.contains("type") || !doc["type"].is_string())
    return fail(1, "a data record file is {\"type\": record type name, \"fields\": {...}}");
  // Other keys are refused so that a slip such as "field" for "fields" is reported instead of
  // leaving the record at its initial values.
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "type" && it.key() != "fields")
      return fail(lines.LineOf(it.value()), "unknown key \"" + it.key() + "\" in a data record file");
  std::string typeName = doc["type"].get<std::string>();
  const TypeDesc* fileType = registry_.Find(typeName);
  if (!fileType || fileType->isComponent)
    return fail(lines.LineOf(doc["type"]), "unknown record type \"" + typeName + "\"");
  if (fileType != &type)
    return fail(lines.LineOf(doc["type"]),
                "holds a " + typeName + " record where a " + type.name + " is wanted");
  // A file without "fields" is valid and gives the record just as createRecord() made it.
  std::shared_ptr<void> rec = type.createRecord();
  if (auto f = doc.find("fields"); f != doc.end()) {
    RecordContext ctx(*this, path, lines, typeName, errors);
    if (!f->is_object())
      ctx.Error(*f, "\"fields\" must be an object of field values");
    else {
      // Other files can be loaded only while the fields are read, so the path is on the stack just
      // for this call.
      loading_.push_back(path);
      detail::ReadFields(registry_, type, rec.get(), *f, ctx);
      loading_.pop_back();
    }
  }
  // The record is stored even if some fields had errors; those are in the caller's list.
  records_[path] = {&type, rec};
  return rec;
}

namespace {
// Builds a parsed additive scene in one go and wakes it; a scene that did not parse builds nothing.
LoadResult FinishAdditiveLoad(SceneBuilder& b, bool parsed) {
  LoadResult r;
  // ok speaks of parsing alone: a parsed scene with bad fields still has ok true and its problems
  // in errors.
  r.ok = parsed;
  if (r.ok) {
    b.Build(SIZE_MAX);
    b.Finish();
    b.Activate();
    r.roots = b.Roots();
  }
  r.errors = std::move(b.Errors());
  return r;
}
}  // namespace

LoadResult ContentLibrary::LoadAdditive(const std::string& scenePath) {
  SceneBuilder b(*this, scenePath, SceneBuilder::Kind::Scene);
  return FinishAdditiveLoad(b, b.Parse());
}

LoadResult ContentLibrary::LoadAdditiveFromText(const std::string& text, const std::string& file) {
  SceneBuilder b(*this, file, SceneBuilder::Kind::Scene);
  return FinishAdditiveLoad(b, b.ParseText(text));
}

}  // namespace kx::content
