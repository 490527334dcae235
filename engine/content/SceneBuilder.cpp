/*
 * Turns the JSON text of a scene or template file into live game objects and gathers every problem
 * as an error that carries file, line and object path. Text is parsed into a document, a second
 * pass over the same text maps each document node to its line, and a stack of pending nodes is
 * then worked off in budgeted steps. References between objects are only queued while reading,
 * because a target may come later in the file. The order is therefore Parse or ParseText, then
 * Build until it returns true, then Finish to bind references and validate components, and
 * Activate to move scene roots out of their holder. Handles guard against objects destroyed
 * between these steps.
 */
#include "engine/content/SceneBuilder.h"

#include <cstring>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/TextFile.h"

namespace kx::content {

// Line index

namespace {
// Walks the JSON text in step with the already parsed document, since the parsed nodes are looked
// up here by address and get their line from the text position. It runs after a successful parse,
// so it skips tokens without checking them, and each read is still bounded by end.
struct Scanner {
  const char* p;
  const char* end;
  int line = 1;
  std::unordered_map<const Json*, int>& out;

  // Newlines are counted here and nowhere else, which is enough because valid JSON allows raw
  // newlines only between tokens.
  void Ws() {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) {
      if (*p == '\n') ++line;
      ++p;
    }
  }
  // Appends one code point in one to four bytes, with six payload bits in each trailing byte. For
  // example 0xE9 takes the second branch: 0xC0 | 3 gives 0xC3, and 0x80 | 0x29 gives 0xA9.
  static void Utf8(std::string& s, uint32_t cp) {
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (cp >> 18));
      s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  // Reads up to four hex digits and leaves p just past them. The tests go from high to low
  // character codes, so lowercase is tried before uppercase and digits come last. "00e9" gives 14
  // * 16 + 9 = 233.
  uint32_t Hex4() {
    uint32_t v = 0;
    for (int i = 0; i < 4 && p < end; ++i, ++p) {
      char c = *p;
      v = v * 16 + static_cast<uint32_t>(c >= 'a' ? c - 'a' + 10 : (c >= 'A' ? c - 'A' + 10 : c - '0'));
    }
    return v;
  }
  std::string String() {
    std::string s;
    if (p < end && *p == '"') ++p;
    while (p < end && *p != '"') {
      if (*p != '\\') {
        s += *p++;
        continue;
      }
      if (++p >= end) break;
      char c = *p++;
      switch (c) {
        case 'n':
          s += '\n';
          break;
        case 't':
          s += '\t';
          break;
        case 'r':
          s += '\r';
          break;
        case 'b':
          s += '\b';
          break;
        case 'f':
          s += '\f';
          break;
        case 'u': {
          uint32_t cp = Hex4();
          if (cp >= 0xD800 && cp < 0xDC00 && p + 1 < end && p[0] == '\\' && p[1] == 'u') {
            p += 2;
            uint32_t lo = Hex4();
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          }
          Utf8(s, cp);
          break;
        }
        // Covers the quote, backslash and slash escapes, which stand for themselves.
        default:
          s += c;
      }
    }
    if (p < end) ++p;
    return s;
  }
  // Records the line on which the node's first character stands, then consumes the whole value. A
  // null node is allowed: nothing is recorded for it, but its text must still be consumed so that
  // the siblings after it stay aligned.
  void Value(const Json* node) {
    Ws();
    if (p >= end) return;
    if (node) out[node] = line;
    if (*p == '{') {
      ++p;
      Ws();
      if (p < end && *p == '}') {
        ++p;
        return;
      }
      while (p < end) {
        Ws();
        std::string key = String();
        Ws();
        if (p < end && *p == ':') ++p;
        const Json* child = nullptr;
        // The child is found by key and not by position, so the order in which the document stores
        // its members does not matter. A repeated key finds the same node again, and the later
        // line replaces the earlier one.
        if (node && node->is_object()) {
          auto it = node->find(key);
          if (it != node->end()) child = &*it;
        }
        Value(child);
        Ws();
        if (p < end && *p == ',') {
          ++p;
          continue;
        }
        if (p < end && *p == '}') ++p;
        return;
      }
    } else if (*p == '[') {
      ++p;
      Ws();
      if (p < end && *p == ']') {
        ++p;
        return;
      }
      size_t i = 0;
      while (p < end) {
        // Array elements are paired by index, which holds because text and document list them in
        // the same order.
        const Json* child = node && node->is_array() && i < node->size() ? &(*node)[i] : nullptr;
        Value(child);
        ++i;
        Ws();
        if (p < end && *p == ',') {
          ++p;
          continue;
        }
        if (p < end && *p == ']') ++p;
        return;
      }
    } else if (*p == '"') {
      // The text of a string value is of no interest here; the call only moves p past the closing
      // quote.
      String();
    } else {
      while (p < end && !std::strchr(",]} \t\r\n", *p)) ++p;
    }
  }
};
}  // namespace

// The map is keyed by node address, so root has to be the document that is queried later and must
// not be moved, copied over or restructured after this call. Old entries are dropped first, as
// their addresses may belong to an earlier document.
void LineIndex::Build(const std::string& text, const Json& root) {
  lines_.clear();
  Scanner s{text.data(), text.data() + text.size(), 1, lines_};
  s.Value(&root);
}

// On success error is left untouched; on failure it is reset before filling, so no object path or
// field from earlier use remains in it.
bool ParseJson(const std::string& text, const std::string& file, Json& out, ContentError& error) {
  JsonTextError e;
  if (ParseJsonText(text, out, e)) return true;
  error = {};
  error.file = file;
  error.line = e.line;
  error.column = e.column;
  error.message = std::move(e.message);
  return false;
}

// Reading context

class SceneBuilder::Context final : public ReadContext {
 public:
  Context(SceneBuilder& b, std::string objectPath, std::string component, kx::Component* owner,
          GameObject* from)
      : ReadContext(b.lib_.registry()),
        b_(b),
        objectPath_(std::move(objectPath)),
        component_(std::move(component)),
        owner_(owner),
        from_(from) {}

  void Error(const Json& at, std::string message) override {
    b_.AddError(&at, objectPath_, component_, FieldPath(), std::move(message));
  }
  // Stores the reference for Finish instead of resolving it, since the target may not have been
  // built yet. Line, object path and field path are captured now because the field path belongs to
  // the current position of the reader.
  void DeferReference(const Json& at, std::string path,
                      std::function<bool(GameObject*, std::string&)> bind) override {
    // Without a referring object there is no starting point for a relative path, so the reference
    // is refused here.
    if (!from_) {
      Error(at, "a shared data record can refer only to templates, not to \"" + path + "\"");
      return;
    }
    PendingRef r;
    r.where.file = b_.file_;
    r.where.line = b_.lines_.LineOf(at);
    r.where.objectPath = objectPath_;
    r.where.component = component_;
    r.where.field = FieldPath();
    r.path = std::move(path);
    r.from = from_;
    r.owner = owner_;
    r.bind = std::move(bind);
    b_.pending_.push_back(std::move(r));
  }
  GameObject* Template(const Json& at, const std::string& path) override {
    // The library adds its own errors to the builder's list; the error below is added as well, so
    // the report also names the line and field that asked for the template.
    GameObject* t = b_.lib_.Template(path, &b_.errors_);
    if (!t) Error(at, "template \"" + path + "\" could not be loaded" + b_.lib_.MissingNote(path));
    return t;
  }
  std::string FullPath(const std::string& relative) const override { return b_.lib_.FullPath(relative); }
  std::shared_ptr<void> SharedRecord(const Json& at, const std::string& path, const TypeDesc& type) override {
    std::shared_ptr<void> r = b_.lib_.Record(path, type, b_.errors_);
    if (!r)
      Error(at,
            "data record \"" + path + "\" could not be loaded as a " + type.name + b_.lib_.MissingNote(path));
    return r;
  }

 private:
  SceneBuilder& b_;
  std::string objectPath_;
  std::string component_;
  kx::Component* owner_;
  GameObject* from_;
};

// Builder

SceneBuilder::SceneBuilder(ContentLibrary& library, std::string file, Kind kind)
    : lib_(library), file_(std::move(file)), kind_(kind) {}

SceneBuilder::~SceneBuilder() = default;

void SceneBuilder::AddError(const Json* at, std::string objectPath, std::string component, std::string field,
                            std::string message) {
  ContentError e;
  e.file = file_;
  e.line = at ? lines_.LineOf(*at) : 0;
  e.objectPath = std::move(objectPath);
  e.component = std::move(component);
  e.field = std::move(field);
  e.message = std::move(message);
  errors_.push_back(std::move(e));
}

// If the file can't be read, the error has only file and reason, since no text exists to take a
// line from.
bool SceneBuilder::Parse() {
  std::string text, why;
  if (!ReadTextFile(lib_.FullPath(file_), text, why)) {
    ContentError e;
    e.file = file_;
    e.message = why;
    errors_.push_back(std::move(e));
    return false;
  }
  return ParseText(text);
}

// Counts an entry plus everything under its "children", so a node with two children, one of which
// has a child, gives 4. A value that is not an object counts as 1, which matches what BuildOne
// adds for it. Objects that come from inside a template are not counted.
size_t SceneBuilder::CountObjects(const Json& node) const {
  size_t n = 1;
  if (node.is_object())
    if (auto it = node.find("children"); it != node.end() && it->is_array())
      for (const Json& c : *it) n += CountObjects(c);
  return n;
}

bool SceneBuilder::ParseText(const std::string& text) {
  ContentError err;
  if (!ParseJson(text, file_, doc_, err)) {
    errors_.push_back(std::move(err));
    return false;
  }
  // Must follow the parse into doc_, because the recorded addresses are those of its nodes. The
  // work stack points into doc_ too, so it has to stay unchanged until Build is done.
  lines_.Build(text, doc_);
  if (!doc_.is_object()) {
    AddError(&doc_, "", "", "",
             kind_ == Kind::Scene ? "a scene file holds an object with an \"objects\" list"
                                  : "a template file holds one object");
    return false;
  }
  if (kind_ == Kind::Scene) {
    // An unknown top-level key is reported but does not stop the load.
    for (auto it = doc_.begin(); it != doc_.end(); ++it)
      if (it.key() != "objects")
        AddError(&it.value(), "", "", "", "unknown key \"" + it.key() + "\" in a scene file");
    auto objs = doc_.find("objects");
    if (objs == doc_.end() || !objs->is_array()) {
      AddError(objs == doc_.end() ? &doc_ : &*objs, "", "", "", "a scene file needs an \"objects\" list");
      return false;
    }
    // Pushed from last to first, so that popping from the back builds the objects in file order.
    for (size_t i = objs->size(); i-- > 0;) stack_.push_back({&(*objs)[i], {}, ""});
    for (const Json& o : *objs) total_ += CountObjects(o);
  } else {
    stack_.push_back({&doc_, {}, ""});
    total_ = CountObjects(doc_);
  }
  parsed_ = true;
  return true;
}

// Spends one unit of budget per entry taken from the stack and returns true once none are left, so
// the work can be spread over many calls. A template copy costs one unit however large it is, and
// a budget of 0 only reports whether work remains.
bool SceneBuilder::Build(size_t budget) {
  while (budget > 0 && !stack_.empty()) {
    // The entry is moved out before BuildOne runs, because that call pushes children onto the same
    // stack and may reallocate it.
    Work w = std::move(stack_.back());
    stack_.pop_back();
    BuildOne(w);
    --budget;
  }
  return stack_.empty();
}

namespace {
const char* const kObjectKeys[] = {"name",  "tag",  "layer",      "active",   "position", "rotation",
                                   "scale", "rect", "components", "children", "template", "overrides"};
bool IsObjectKey(const std::string& k) {
  for (const char* o : kObjectKeys)
    if (k == o) return true;
  return false;
}
}  // namespace

// Builds one entry and queues its children, which are popped before any later sibling, so a parent
// exists before its children. Each way out adds to built_ what the entry contributed to total_: a
// skipped subtree adds all its objects at once, so progress still reaches the total.
void SceneBuilder::BuildOne(const Work& w) {
  const Json& n = *w.node;
  World& world = lib_.world();
  Transform* parent = nullptr;
  // An empty parent path marks a root, as every path made below starts with "/". Roots are put
  // under a holder and not directly at the top level; scene roots stay there until Activate.
  if (w.parentPath.empty()) {
    parent = kind_ == Kind::Template ? lib_.TemplateRoot() : lib_.StagingRoot();
  } else {
    // The parent is held by handle because it may have been destroyed between two Build calls.
    parent = w.parent.Get();
    if (!parent) {
      AddError(&n, w.parentPath, "", "", "the parent was destroyed while loading");
      built_ += CountObjects(n);
      return;
    }
  }
  if (!n.is_object()) {
    AddError(&n, w.parentPath + "/?", "", "", "expected an object, got " + detail::JsonTypeName(n));
    ++built_;
    return;
  }
  // Used when "name" is absent or not a string; a wrong type is reported, but the object is still
  // built.
  std::string name = "GameObject";
  bool named = false;
  if (auto it = n.find("name"); it != n.end()) {
    if (it->is_string()) {
      name = it->get<std::string>();
      named = true;
    } else {
      AddError(&*it, w.parentPath + "/" + name, "", "",
               "\"name\" must be a string, got " + detail::JsonTypeName(*it));
    }
  }
  GameObject* go = nullptr;
  bool instance = false;
  if (auto t = n.find("template"); t != n.end()) {
    std::string tpath = t->is_string() ? t->get<std::string>() : std::string();
    GameObject* tpl = tpath.empty() ? nullptr : lib_.Template(tpath, &errors_);
    if (!tpl) {
      AddError(&*t, w.parentPath + "/" + name, "", "",
               t->is_string() ? "template \"" + tpath + "\" could not be loaded" + lib_.MissingNote(tpath)
                              : "\"template\" must be a file path string");
      built_ += CountObjects(n);
      return;
    }
    go = CloneTree(world, lib_.registry(), tpl, parent, &errors_);
    // A copy keeps the template's own name unless the entry gives one. The name is read back
    // afterwards so that path, and the paths of all children, use the name the object really has.
    if (named) go->SetName(name);
    name = go->Name();
    instance = true;
  } else {
    // The rectangle must be asked for at creation, because ReadRect only fills one that already
    // exists.
    go = world.CreateGameObject(name, n.contains("rect"));
    go->transform()->SetParent(parent, false);
  }
  std::string path = w.parentPath + "/" + name;
  if (w.parentPath.empty()) roots_.emplace_back(go);
  ReadObjectKeys(n, go, path, instance);
  ++built_;
  if (auto ch = n.find("children"); ch != n.end()) {
    if (!ch->is_array()) {
      AddError(&*ch, path, "", "", "\"children\" must be a list of objects");
      return;
    }
    // Reversed for the same reason as the root list: the first child has to end up on top of the
    // stack.
    for (size_t i = ch->size(); i-- > 0;)
      stack_.push_back({&(*ch)[i], Handle<Transform>(go->transform()), path});
  }
}

// Each key is handled on its own, so a bad value is reported and the remaining keys still apply.
// "name", "template" and "children" pass the key check but match no branch below, as BuildOne
// deals with them.
void SceneBuilder::ReadObjectKeys(const Json& n, GameObject* go, const std::string& path, bool isInstance) {
  Transform* t = go->transform();
  auto bad = [&](const Json& at, const std::string& key, const std::string& why) {
    AddError(&at, path, "", "", "\"" + key + "\": " + why);
  };
  std::string why;
  for (auto it = n.begin(); it != n.end(); ++it) {
    const std::string& key = it.key();
    const Json& v = it.value();
    if (!IsObjectKey(key)) {
      AddError(&v, path, "", "", "unknown key \"" + key + "\"");
    } else if (key == "tag") {
      if (v.is_string())
        go->SetTag(v.get<std::string>());
      else
        bad(v, key, "expected a string, got " + detail::JsonTypeName(v));
    } else if (key == "layer") {
      // Starts at -1 so that a value that is neither a string nor an integer fails the range check
      // below. Valid layers are 0 to 31.
      int layer = -1;
      if (v.is_string()) layer = Layers::NameToLayer(v.get<std::string>());
      if (v.is_number_integer()) layer = v.get<int>();
      if (layer < 0 || layer > 31)
        bad(v, key, "unknown layer " + detail::JsonTypeName(v));
      else
        go->SetLayer(layer);
    } else if (key == "active") {
      if (v.is_boolean())
        go->SetActive(v.get<bool>());
      else
        bad(v, key, "expected true or false, got " + detail::JsonTypeName(v));
    } else if (key == "position") {
      Vec3 p;
      if (detail::ReadValue(v, p, why))
        t->SetLocalPosition(p);
      else
        bad(v, key, why);
    } else if (key == "rotation") {
      Quat q;
      if (detail::ReadValue(v, q, why))
        t->SetLocalRotation(q);
      else
        bad(v, key, why);
    } else if (key == "scale") {
      Vec3 s;
      if (detail::ReadValue(v, s, why))
        t->SetLocalScale(s);
      else
        bad(v, key, why);
    } else if (key == "rect") {
      ReadRect(v, go, path);
    } else if (key == "components") {
      ReadComponents(v, go, path);
    } else if (key == "overrides") {
      if (isInstance)
        ApplyOverrides(v, go, path);
      else
        bad(v, key, "only a template copy can have overrides");
    }
  }
}

// Used for an object's own "rect" key and for one inside an override. Only the keys present are
// written, so a template copy keeps its other rectangle values.
void SceneBuilder::ReadRect(const Json& v, GameObject* go, const std::string& path) {
  RectTransform* r = go->rectTransform();
  if (!r) {
    AddError(&v, path, "", "", "\"rect\": the template's object has no rectangle");
    return;
  }
  if (!v.is_object()) {
    AddError(&v, path, "", "",
             "\"rect\": expected an object with anchorMin, anchorMax, pivot, size and anchoredPosition");
    return;
  }
  std::string why;
  for (auto f = v.begin(); f != v.end(); ++f) {
    Vec2 value;
    // The value is read before the key is matched, so an entry that is not a Vec2 is reported as
    // such whatever its key is.
    if (!detail::ReadValue(f.value(), value, why)) {
      AddError(&f.value(), path, "", "rect." + f.key(), why);
      continue;
    }
    if (f.key() == "anchorMin")
      r->anchorMin = value;
    else if (f.key() == "anchorMax")
      r->anchorMax = value;
    else if (f.key() == "pivot")
      r->pivot = value;
    else if (f.key() == "size")
      r->sizeDelta = value;
    else if (f.key() == "anchoredPosition")
      r->SetAnchoredPosition(value);
    else
      AddError(&f.value(), path, "", "rect." + f.key(), "unknown rectangle key");
  }
}

// A faulty entry is reported and skipped without affecting the others in the list.
void SceneBuilder::ReadComponents(const Json& list, GameObject* go, const std::string& path) {
  if (!list.is_array()) {
    AddError(&list, path, "", "", "\"components\" must be a list");
    return;
  }
  Registry& reg = lib_.registry();
  for (const Json& entry : list) {
    if (!entry.is_object()) {
      AddError(&entry, path, "", "",
               "a component entry must be an object, got " + detail::JsonTypeName(entry));
      continue;
    }
    auto type = entry.find("type");
    if (type == entry.end() || !type->is_string()) {
      AddError(&entry, path, "", "", "a component entry needs a \"type\" name");
      continue;
    }
    std::string typeName = type->get<std::string>();
    const TypeDesc* t = reg.Find(typeName);
    if (!t) {
      AddError(&*type, path, typeName, "", "unknown component type");
      continue;
    }
    if (!t->isComponent) {
      AddError(&*type, path, typeName, "", "is a record type, not a component");
      continue;
    }
    // Null means the registry will not make this type: either a transform, which each object
    // already has, or an abstract type. The message below tells the two apart.
    std::unique_ptr<kx::Component> c = reg.Create(*t);
    if (!c) {
      AddError(&*type, path, typeName, "",
               t->type == typeid(Transform) || t->type == typeid(RectTransform)
                   ? "the transform is set by the object's position, rotation, scale and rect keys"
                   : "is an abstract type and cannot be added");
      continue;
    }
    // Fields and the enabled flag are set while the component is still held by c, so it already
    // has its file values when it is attached. References are the exception and are bound in
    // Finish.
    for (auto it = entry.begin(); it != entry.end(); ++it) {
      if (it.key() == "type") continue;
      if (it.key() == "enabled") {
        if (it.value().is_boolean())
          c->SetEnabled(it.value().get<bool>());
        else
          AddError(&it.value(), path, typeName, "", "\"enabled\" must be true or false");
      } else if (it.key() == "fields") {
        ReadComponentFields(c.get(), *t, it.value(), path, go);
      } else {
        AddError(&it.value(), path, typeName, "", "unknown key \"" + it.key() + "\" in a component entry");
      }
    }
    kx::Component* raw = go->AddComponent(std::move(c));
    // Validation waits for Finish, when the references are bound too.
    toValidate_.emplace_back(raw);
  }
}

void SceneBuilder::ReadComponentFields(kx::Component* c, const TypeDesc& t, const Json& fields,
                                       const std::string& path, GameObject* go) {
  if (!fields.is_object()) {
    AddError(&fields, path, t.name, "", "\"fields\" must be an object of field values");
    return;
  }
  Context ctx(*this, path, t.name, c, go);
  detail::ReadFields(lib_.registry(), t, static_cast<void*>(c), fields, ctx);
}

// Changes the objects of a template copy. Outer keys are child paths within the copy, with "" or
// "." for the copy itself, and inner keys are component types. For a copy at "/Player" the key
// "Arm/Hand" is reported as "/Player/Arm/Hand".
void SceneBuilder::ApplyOverrides(const Json& overrides, GameObject* instance, const std::string& path) {
  if (!overrides.is_object()) {
    AddError(&overrides, path, "", "", "\"overrides\" must be an object keyed by child path");
    return;
  }
  Registry& reg = lib_.registry();
  for (auto it = overrides.begin(); it != overrides.end(); ++it) {
    const std::string& sub = it.key();
    GameObject* target = instance;
    if (!sub.empty() && sub != ".") {
      Transform* t = instance->transform()->Find(sub);
      target = t ? t->gameObject() : nullptr;
    }
    std::string targetPath = sub.empty() || sub == "." ? path : path + "/" + sub;
    if (!target) {
      AddError(&it.value(), targetPath, "", "", "the template has no object at \"" + sub + "\"");
      continue;
    }
    if (!it.value().is_object()) {
      AddError(&it.value(), targetPath, "", "", "an override is an object keyed by component type");
      continue;
    }
    for (auto ct = it.value().begin(); ct != it.value().end(); ++ct) {
      // A copy can move a screen element of its template: {"rect": {...}} beside the components.
      if (ct.key() == "rect") {
        ReadRect(ct.value(), target, targetPath);
        continue;
      }
      const TypeDesc* t = reg.Find(ct.key());
      if (!t) {
        AddError(&ct.value(), targetPath, ct.key(), "", "unknown component type");
        continue;
      }
      kx::Component* found = nullptr;
      for (auto& comp : target->Components()) {
        // Climbs from the component's own type through its bases, so an override may name a base
        // type and still match a derived component. The first match in component order wins, which
        // means a second component of the same type can't be reached.
        for (const TypeDesc* d = reg.Of(comp.get()); d && !found; d = reg.Base(*d))
          if (d == t) found = comp.get();
        if (found) break;
      }
      if (!found) {
        AddError(&ct.value(), targetPath, ct.key(), "", "the object has no such component to override");
        continue;
      }
      // Fields are read with the component's actual type and not the type named in the file, so
      // fields declared in the derived type can be set as well.
      const TypeDesc* own = reg.Of(found);
      Context ctx(*this, targetPath, ct.key(), found, target);
      if (!ct.value().is_object()) {
        ctx.Error(ct.value(), "an override holds field values");
        continue;
      }
      detail::ReadFields(reg, *own, static_cast<void*>(found), ct.value(), ctx);
      // The same component can be queued more than once, for instance through both "" and ".";
      // Finish filters out the repeats.
      toValidate_.emplace_back(found);
    }
  }
}

// Follows a path name by name and returns null with the reason in why. A leading "/" starts at
// this file's roots; otherwise the walk starts at the referring object itself, so "Arm" is its
// child and "../Door" its sibling. Where siblings share a name, the first one is taken.
GameObject* SceneBuilder::Resolve(const PendingRef& ref, std::string& why) const {
  std::string_view p = ref.path;
  if (p.empty()) {
    why = "the path is empty";
    return nullptr;
  }
  GameObject* cur = nullptr;
  if (p[0] == '/') {
    p.remove_prefix(1);
    size_t slash = p.find('/');
    std::string_view first = p.substr(0, slash);
    for (const Handle<GameObject>& r : roots_)
      if (r && r->Name() == first) {
        cur = r.Get();
        break;
      }
    if (!cur) {
      why = "no root object is named \"" + std::string(first) + "\"";
      return nullptr;
    }
    // After "/Player/Arm" matches the root "Player", p holds "Arm"; for "/Player" alone it is
    // empty and the loop below does not run.
    p = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
  } else {
    cur = ref.from.Get();
    if (!cur) {
      why = "the referring object is gone";
      return nullptr;
    }
  }
  Transform* holderA = lib_.templateRoot_ ? lib_.templateRoot_->transform() : nullptr;
  Transform* holderB = lib_.stagingRoot_ ? lib_.stagingRoot_->transform() : nullptr;
  while (!p.empty()) {
    size_t slash = p.find('/');
    std::string_view part = p.substr(0, slash);
    p = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
    // Empty parts and "." stay on the current object, so "Arm//Hand" equals "Arm/Hand" and "."
    // names the referring object.
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      Transform* up = cur->transform()->Parent();
      // The holders are not part of the file, so a path must not climb into them and reach other
      // content kept there.
      if (!up || up == holderA || up == holderB) {
        why = "\"..\" leads above the top of the file";
        return nullptr;
      }
      cur = up->gameObject();
      continue;
    }
    GameObject* next = nullptr;
    for (Transform* c : cur->transform()->Children())
      if (c->gameObject()->Name() == part) {
        next = c->gameObject();
        break;
      }
    if (!next) {
      why = "\"" + cur->Name() + "\" has no child named \"" + std::string(part) + "\"";
      return nullptr;
    }
    cur = next;
  }
  return cur;
}

// Call after Build has returned true; before that, a reference to an object still on the stack
// would be reported as dangling. All references are bound before the first OnValidate, so a
// component is checked with its references in place. Both queues are emptied as they are finished.
void SceneBuilder::Finish() {
  for (PendingRef& r : pending_) {
    if (!r.owner) continue;
    std::string why;
    GameObject* target = Resolve(r, why);
    // A copy of the location stored when the field was read; only the message is still missing.
    ContentError e = r.where;
    if (!target) {
      e.message = "dangling reference \"" + r.path + "\": " + why;
      errors_.push_back(std::move(e));
    } else if (!r.bind(target, why)) {
      e.message = "reference \"" + r.path + "\" is the wrong kind: " + why;
      errors_.push_back(std::move(e));
    }
  }
  pending_.clear();
  std::unordered_set<kx::Component*> seen;
  for (Handle<kx::Component>& h : toValidate_) {
    kx::Component* c = h.Get();
    // Skips components destroyed since they were queued and those already validated in this pass.
    if (!c || !seen.insert(c).second) continue;
    // Entries past this count were logged during the OnValidate call below, which is how a message
    // is tied to this component. Only errors and exceptions are copied, and they go to the
    // library's validation list, not to errors_.
    size_t logged = Log::Entries().size();
    c->OnValidate();
    // The validation step logs its own fixed texts; the report names the file beside them.
    const auto& entries = Log::Entries();
    for (size_t i = logged; i < entries.size(); ++i) {
      if (entries[i].level != LogLevel::Error && entries[i].level != LogLevel::Exception) continue;
      ContentError e;
      e.file = file_;
      e.objectPath = ObjectPath(c->gameObject());
      e.message = entries[i].message;
      lib_.validation_.push_back(std::move(e));
    }
  }
  toValidate_.clear();
}

// Builds the path from the object upwards by putting each name in front: "/Hand", "/Arm/Hand",
// "/Player/Arm/Hand". It stops at the holders, so the result has the same form as the paths made
// in BuildOne. A null object gives an empty path.
std::string SceneBuilder::ObjectPath(GameObject* go) const {
  Transform* holderA = lib_.templateRoot_ ? lib_.templateRoot_->transform() : nullptr;
  Transform* holderB = lib_.stagingRoot_ ? lib_.stagingRoot_->transform() : nullptr;
  std::string path;
  for (Transform* t = go ? go->transform() : nullptr; t && t != holderA && t != holderB; t = t->Parent())
    path = "/" + t->gameObject()->Name() + path;
  return path;
}

// Moves all surviving roots out of the holder in one batch. The hold spans the whole move and has
// to be paired with the release, so nothing between the two may return early.
void SceneBuilder::Activate() {
  World& w = lib_.world();
  w.HoldAwake();
  std::vector<Transform*> roots;
  roots.reserve(roots_.size());
  for (Handle<GameObject>& r : roots_)
    if (r) roots.push_back(r->transform());
  Transform::MakeRoots(roots);
  w.ReleaseAwake();
}

// Leaves out roots that have been destroyed, so the list can be shorter than the file's. The
// pointers are plain ones, valid only as long as the objects live.
const std::vector<GameObject*> SceneBuilder::Roots() const {
  std::vector<GameObject*> out;
  for (const Handle<GameObject>& r : roots_)
    if (r) out.push_back(r.Get());
  return out;
}

}  // namespace kx::content
