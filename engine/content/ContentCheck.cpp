/*
 * Builds a whole content folder in a throwaway world and gathers what goes wrong as lines of text.
 * The registry is verified first, then the build list, then each .json file by its top folder:
 * scenes and templates become objects, data records are read by their declared type, and other
 * files are parsed and given to a registered checker. One loader serves the whole run, so
 * templates and records read for one file are reused by later ones. Problems come from per-file
 * error lists, the library's validation report and the log, with repeats dropped.
 */
#include "engine/content/ContentCheck.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/content/Library.h"
#include "engine/content/SceneBuilder.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/ui/Graphics.h"

namespace kx::content {

namespace fs = std::filesystem;

namespace {

// Screen-space interface trees belong on the "UI" layer: their sequences run in unscaled time
// there, so screens keep animating while the game is paused. Every object of such a tree that is
// on another layer is named.
void CheckScreenSpaceLayers(const GameObject* go, const std::string& file, const std::string& parentPath,
                            bool inScreenSpace, std::vector<ContentError>& errors) {
  // Roots are passed an empty parent path, so a Panel under a root HUD is named "/HUD/Panel".
  std::string path = parentPath + "/" + go->Name();
  // Once a canvas above has put the tree in screen space, the flag is handed down and no further
  // canvas is looked at, so a world-space canvas nested inside still counts as screen space.
  if (!inScreenSpace) {
    const auto* canvas = go->GetComponent<Canvas>();
    inScreenSpace = canvas && canvas->renderMode != Canvas::RenderMode::WorldSpace;
  }
  if (inScreenSpace && go->Layer() != Layers::UI) {
    // A layer without a name is shown by its number.
    std::string layer(Layers::LayerToName(go->Layer()));
    errors.push_back({file, 0, 0, path, "", "",
                      "screen-space UI is on layer \"" +
                          (layer.empty() ? std::to_string(go->Layer()) : layer) +
                          "\", not \"UI\" (its animations would stop while the game is paused)"});
  }
  for (const Transform* child : go->transform()->Children())
    CheckScreenSpaceLayers(child->gameObject(), file, path, inScreenSpace, errors);
}

}  // namespace

std::vector<std::string> CheckAllContent(const std::string& contentDir) {
  Registry* r = Registry::Active();
  // Without a registry no type could be looked up, so this one line is the whole result.
  if (!r) return {"no content registry is installed"};
  return CheckAllContent(contentDir, *r);
}

std::vector<std::string> CheckAllContent(const std::string& contentDir, Registry& registry) {
  std::vector<std::string> problems;
  std::set<std::string> seen;
  auto add = [&](const std::string& p) {
    // The set drops repeated texts while the vector keeps the order in which problems were found.
    if (seen.insert(p).second) problems.push_back(p);
  };
  for (const std::string& v : registry.Verify()) add("content registry: " + v);

  std::error_code ec;
  if (!fs::is_directory(contentDir, ec)) {
    add("content folder not found: " + contentDir);
    return problems;
  }
  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(contentDir, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // A failed step also turns the iterator into the end iterator, so ec is reported after the
    // loop and the files found so far are still checked. The entry test uses its own error code,
    // so that a bad entry is not taken for a failed listing.
    if (ec) break;
    // Every .json entry that is not a folder is checked; reading it names what else it is.
    std::error_code kind;
    if (it->path().extension() == ".json" && !it->is_directory(kind))
      files.push_back(it->path().lexically_relative(contentDir).generic_string());
  }
  if (ec) add("content folder " + contentDir + ": cannot be listed: " + ec.message());
  // Directory order is unspecified; sorting makes the report the same from run to run.
  std::sort(files.begin(), files.end());

  // A scratch world: nothing checked here wakes, and the game's world is untouched.
  World scratch;
  std::set<std::string> validated;  // log texts already reported with their file
  // Log entries from before this point belong to the caller and are not counted.
  size_t logStart = Log::Entries().size();
  {
    // The loader goes away at the end of this block, before the log is read, so messages logged
    // while it is torn down count too.
    SceneLoader loader(scratch, registry, contentDir);
    for (const ContentError& e : loader.LoadBuildList()) add(e.ToString());
    for (int i = 0; i < loader.SceneCount(); ++i) {
      std::string file = loader.SceneFile(loader.GetSceneByBuildIndex(i));
      if (!fs::is_regular_file(fs::path(contentDir) / file, ec))
        add("build.json: scene \"" + loader.SceneNameOf(i) + "\" has no file " + file);
    }
    ContentLibrary& lib = loader.Library();
    for (const std::string& file : files) {
      // "scenes/a/b.json" gives "scenes"; a file directly in the content folder gives an empty
      // string, which is why build.json is matched by its full name further down.
      std::string folder = file.find('/') == std::string::npos ? "" : file.substr(0, file.find('/'));
      std::vector<ContentError> errors;
      if (folder == "scenes") {
        SceneBuilder b(lib, file, SceneBuilder::Kind::Scene);
        if (b.Parse()) {
          // SIZE_MAX builds everything in one call. Activate() is left out on purpose of waking
          // nothing, unlike in an additive load.
          b.Build(SIZE_MAX);
          b.Finish();
        }
        errors = std::move(b.Errors());
        for (const GameObject* root : b.Roots()) CheckScreenSpaceLayers(root, file, "", false, errors);
        if (b.parsed()) {
          std::vector<GameObject*> roots = b.Roots();
          for (const SceneCheck& check : registry.SceneChecks()) check(file, roots, errors);
        }
        // Staged objects are thrown away, last first (each is then its holder's last child); the
        // scratch world never runs.
        std::vector<GameObject*> staged = b.Roots();
        for (auto it = staged.rbegin(); it != staged.rend(); ++it) scratch.DestroyImmediate(*it);
      } else if (folder == "templates") {
        if (const GameObject* t = lib.Template(file, &errors))
          CheckScreenSpaceLayers(t, file, "", false, errors);
      } else if (folder == "data") {
        std::string text, why;
        Json doc;
        ContentError perr;
        if (!ReadTextFile(lib.FullPath(file), text, why)) {
          errors.push_back({file, 0, 0, "", "", "", why});
        } else if (!ParseJson(text, file, doc, perr)) {
          errors.push_back(perr);
        } else {
          // The file itself says which type to read it as, so it is parsed here once to learn the
          // type before Record() reads it in full.
          const TypeDesc* t = doc.is_object() && doc.contains("type") && doc["type"].is_string()
                                  ? registry.Find(doc["type"].get<std::string>())
                                  : nullptr;
          if (!t || t->isComponent)
            errors.push_back({file, 1, 0, "", "", "",
                              "a data record file is {\"type\": record type name, \"fields\": {...}}"});
          else
            lib.Record(file, *t, errors);
        }
      } else if (file == "build.json") {
        continue;  // checked above
      } else {
        std::string text, why;
        Json doc;
        ContentError perr;
        if (!ReadTextFile(lib.FullPath(file), text, why))
          errors.push_back({file, 0, 0, "", "", "", why});
        else if (!ParseJson(text, file, doc, perr))
          errors.push_back(perr);
        else if (const ContentChecker* c = registry.Checker(folder))
          (*c)(file, doc, errors);
      }
      for (const ContentError& e : errors) add(e.ToString());
      // The report is emptied after each file, and the bare messages are kept so that the log pass
      // below can recognise them.
      for (const ContentError& e : lib.TakeValidationReport()) {
        validated.insert(e.message);
        add(e.ToString());
      }
    }
  }
  // Whatever the validation steps logged is a problem of the content too.
  const auto& entries = Log::Entries();
  for (size_t i = logStart; i < entries.size(); ++i)
    if (entries[i].level == LogLevel::Error || entries[i].level == LogLevel::Exception) {
      const std::string& m = entries[i].message;
      bool dup = validated.count(m) > 0;
      // Problems that were also logged have the same text there, but add() would see them as new
      // because of the "log: " prefix, so the bare text is compared first.
      for (const std::string& p : problems)
        if (p == m) dup = true;
      if (!dup) add("log: " + m);
    }
  return problems;
}

}  // namespace kx::content
