#pragma once
// Turns one parsed scene or template file into objects, a few at a time, under a hidden inactive
// root so that nothing wakes until the whole tree is wired.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/Library.h"

namespace kx::content {

// The line of every value in a JSON text, found by walking the text beside the parsed tree.
class LineIndex {
 public:
  void Build(const std::string& text, const Json& root);
  int LineOf(const Json& node) const {
    auto it = lines_.find(&node);
    return it == lines_.end() ? 0 : it->second;
  }

 private:
  std::unordered_map<const Json*, int> lines_;
};

// Parses text; on failure fills `error` with the line and column.
bool ParseJson(const std::string& text, const std::string& file, Json& out, ContentError& error);

class SceneBuilder {
 public:
  enum class Kind { Scene, Template };
  SceneBuilder(ContentLibrary& library, std::string file, Kind kind);
  ~SceneBuilder();

  // Reads and parses the file. False when it cannot be read or is malformed (see Errors()).
  bool Parse();
  bool ParseText(const std::string& text);
  // Creates up to `budget` objects; true once every object exists.
  bool Build(size_t budget);
  // Binds references and runs the validation step of every new component.
  void Finish();
  // Moves the new roots into the scene and wakes them together.
  void Activate();

  bool parsed() const { return parsed_; }
  size_t Total() const { return total_; }
  size_t Built() const { return built_; }
  const std::vector<GameObject*> Roots() const;
  std::vector<ContentError>& Errors() { return errors_; }
  const std::string& File() const { return file_; }

 private:
  class Context;
  struct Work {
    const Json* node;
    Handle<Transform> parent;  // empty: a root of this file
    std::string parentPath;
  };
  struct PendingRef {
    ContentError where;
    std::string path;
    Handle<GameObject> from;
    Handle<kx::Component> owner;
    std::function<bool(GameObject*, std::string&)> bind;
  };

  void BuildOne(const Work& w);
  void ReadObjectKeys(const Json& node, GameObject* go, const std::string& path, bool isInstance);
  void ReadComponents(const Json& list, GameObject* go, const std::string& path);
  void ReadRect(const Json& rect, GameObject* go, const std::string& path);
  void ApplyOverrides(const Json& overrides, GameObject* instance, const std::string& path);
  void ReadComponentFields(kx::Component* c, const TypeDesc& t, const Json& fields, const std::string& path,
                           GameObject* go);
  GameObject* Resolve(const PendingRef& ref, std::string& why) const;
  void AddError(const Json* at, std::string objectPath, std::string component, std::string field,
                std::string message);
  size_t CountObjects(const Json& node) const;
  std::string ObjectPath(GameObject* go) const;

  ContentLibrary& lib_;
  std::string file_;
  Kind kind_;
  Json doc_;
  LineIndex lines_;
  bool parsed_ = false;
  std::vector<Work> stack_;
  std::vector<Handle<GameObject>> roots_;
  std::vector<Handle<kx::Component>> toValidate_;
  std::vector<PendingRef> pending_;
  std::vector<ContentError> errors_;
  size_t total_ = 0;
  size_t built_ = 0;
  friend class ContentLibrary;
};

}  // namespace kx::content
