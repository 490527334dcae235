/*
 * Holds type descriptors that map names and C++ types to fields, operations and enums, and uses
 * them to move component and record values between memory and JSON. Builders append to a
 * descriptor made by Add; lookups then follow base names through Find on demand, so a base may be
 * registered after its derived type. ReadFields, WriteFields and CopyFields run over the resolved
 * fields and hand each value to its kind or to the field's own functions. The ReadValue and
 * WriteValue overloads convert the built-in types. Install has to run before named operations and
 * cloning reach a registry. Registration should be finished before fields are listed, because
 * AllFields caches its result.
 */
#include "engine/content/Registry.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/content/ValueKinds.h"
#include "engine/core/Log.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace kx::content {

namespace {
// Not owned. Install sets it, and the destructor clears it only when it still points at the
// registry being destroyed.
Registry* active = nullptr;

// A plain function, so it can be handed over as a function pointer; it looks up the active
// registry on each call and returns false when none is installed.
bool InvokeThroughActive(kx::Component* c, std::string_view operation, const OperationArg& arg) {
  return active && active->Invoke(c, operation, arg);
}
}  // namespace

GameObject* CloneWithActiveRegistry(World& w, GameObject* original, Transform* parent);  // Clone.cpp

// With every part set the result reads: a.json:12:5: object "/Root", component "Door", field
// "speed": message. The column is printed only when the line is known.
std::string ContentError::ToString() const {
  std::string s = file.empty() ? std::string("<content>") : file;
  if (line > 0) {
    s += ":" + std::to_string(line);
    if (column > 0) s += ":" + std::to_string(column);
  }
  s += ":";
  if (!objectPath.empty()) s += " object \"" + objectPath + "\"";
  if (!component.empty()) s += (objectPath.empty() ? " component \"" : ", component \"") + component + "\"";
  if (!field.empty()) s += ", field \"" + field + "\"";
  if (!objectPath.empty() || !component.empty()) s += ":";
  s += " " + message;
  return s;
}

// Remembers the path length before appending, so PopField can cut back to it without parsing the
// path. Each push needs one matching pop.
void ReadContext::PushField(std::string_view name) {
  marks_.push_back(fieldPath_.size());
  if (!fieldPath_.empty()) fieldPath_ += '.';
  fieldPath_ += name;
}

// Adds no dot: after "guns" an index of 2 gives "guns[2]", and the saved mark is 4, so the pop
// restores "guns".
void ReadContext::PushIndex(size_t index) {
  marks_.push_back(fieldPath_.size());
  fieldPath_ += '[' + std::to_string(index) + ']';
}

void ReadContext::PopField() {
  if (marks_.empty()) return;
  fieldPath_.resize(marks_.back());
  marks_.pop_back();
}

// Registry

Registry::Registry() { RegisterCoreTypes(*this); }

// Unhooks the global callbacks only if this registry is the active one. If another was installed
// later, the hooks now serve that one and must stay.
Registry::~Registry() {
  if (active == this) {
    active = nullptr;
    SetOperationInvoker(nullptr);
    SetObjectCloner(nullptr);
  }
}

void Registry::Install() {
  active = this;
  SetOperationInvoker(&InvokeThroughActive);
  SetObjectCloner(&CloneWithActiveRegistry);
}

Registry* Registry::Active() { return active; }

// Creates the descriptor that a builder then fills. The returned reference stays valid as more
// types are added, because types_ holds each descriptor through its own allocation.
TypeDesc& Registry::Add(std::string name, std::string baseName, std::type_index type, bool isComponent) {
  if (auto it = byName_.find(name); it != byName_.end()) {
    Log::Error("Content registry: type \"" + name + "\" is registered twice; the later registration wins.");
    // The replaced descriptor stays in types_, so pointers and builders that refer to it do not
    // dangle; it only stops being found by name.
    TypeDesc* old = it->second;
    byName_.erase(it);
    // The C++ type may since have been registered under another name. Its entry is removed only if
    // it still leads to the old descriptor.
    if (byType_[old->type] == old) byType_.erase(old->type);
  }
  auto d = std::make_unique<TypeDesc>();
  d->name = std::move(name);
  d->baseName = std::move(baseName);
  d->type = type;
  d->isComponent = isComponent;
  TypeDesc* raw = d.get();
  types_.push_back(std::move(d));
  byName_[raw->name] = raw;
  byType_[type] = raw;
  // A new type can be the base of, or replace a base of, types already listed, so every cached
  // field list is dropped. References returned earlier by AllFields end here.
  allFields_.clear();
  return *raw;
}

const TypeDesc* Registry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const TypeDesc* Registry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

// Uses the dynamic class of the object and needs an exact match: a subclass that was not
// registered gives null even if its C++ base was.
const TypeDesc* Registry::Of(const kx::Component* c) const {
  return c ? Find(std::type_index(typeid(*c))) : nullptr;
}

// Null means either that there is no base or that the base name is not registered; Verify tells
// the two apart.
const TypeDesc* Registry::Base(const TypeDesc& t) const {
  return t.baseName.empty() ? nullptr : Find(t.baseName);
}

const EnumDesc* Registry::FindEnum(std::type_index type) const {
  auto it = enums_.find(type);
  return it == enums_.end() ? nullptr : &it->second;
}

// Starts at the type itself, so a derived field wins over a base field of the same name. The guard
// stops after 32 types, which ends the walk when base names form a loop.
const FieldDesc* Registry::FindField(const TypeDesc& t, std::string_view name) const {
  int guard = 0;
  for (const TypeDesc* d = &t; d && guard < 32; d = Base(*d), ++guard)
    for (const FieldDesc& f : d->fields)
      if (f.name == name) return &f;
  return nullptr;
}

const OperationDesc* Registry::FindOperation(const TypeDesc& t, std::string_view name) const {
  int guard = 0;
  for (const TypeDesc* d = &t; d && guard < 32; d = Base(*d), ++guard)
    for (const OperationDesc& op : d->operations)
      if (op.name == name) return &op;
  return nullptr;
}

// Builds the list once per descriptor and caches it, even though the method is const. The entries
// point into the descriptors' field vectors, so appending a field after this call can move them,
// and the cached list would not include the new field.
const std::vector<const FieldDesc*>& Registry::AllFields(const TypeDesc& t) const {
  auto it = allFields_.find(&t);
  if (it != allFields_.end()) return it->second;
  std::vector<const TypeDesc*> chain;
  for (const TypeDesc* d = &t; d && chain.size() < 32; d = Base(*d)) chain.push_back(d);
  std::vector<const FieldDesc*> out;
  // The chain was collected from derived to base, so it is walked backwards to put base fields
  // first.
  for (auto c = chain.rbegin(); c != chain.rend(); ++c)
    for (const FieldDesc& f : (*c)->fields) {
      // A derived type may shadow a base field of the same name.
      auto same = std::find_if(out.begin(), out.end(), [&](const FieldDesc* o) { return o->name == f.name; });
      // The derived field takes over the base field's position. A base with a, b and a derived
      // type with b, c yield a, derived b, c, which agrees with what FindField returns.
      if (same != out.end())
        *same = &f;
      else
        out.push_back(&f);
    }
  return allFields_.emplace(&t, std::move(out)).first->second;
}

std::string_view Registry::TypeNameOf(const kx::Component* c) const {
  if (const TypeDesc* d = Of(c)) return d->name;
  return c ? c->TypeName() : std::string_view("none");
}

// Returns null for types without a factory: abstract classes, classes without a default
// constructor, records and the Transform family.
std::unique_ptr<kx::Component> Registry::Create(const TypeDesc& t) const {
  if (!t.createComponent) return nullptr;
  return t.createComponent();
}

// An operation without a parameter accepts any argument because it ignores it. Float, int and bool
// convert into each other in ArgValue; strings and objects must match exactly.
bool detail::ArgCompatible(OperationArg::Kind wanted, OperationArg::Kind given) {
  using K = OperationArg::Kind;
  if (wanted == K::None) return true;
  if (wanted == given) return true;
  bool numericWanted = wanted == K::Float || wanted == K::Int || wanted == K::Bool;
  bool numericGiven = given == K::Float || given == K::Int || given == K::Bool;
  return numericWanted && numericGiven;
}

// Returns true once the operation is found and the argument kind fits. A missing type or operation
// returns false silently, while a wrong argument kind is also logged.
bool Registry::Invoke(kx::Component* c, std::string_view operation, const OperationArg& arg) const {
  const TypeDesc* t = Of(c);
  // The object's class may be unregistered while the name it reports is known, so the lookup is
  // tried again by that name.
  if (!t) t = Find(c->TypeName());
  if (!t) return false;
  const OperationDesc* op = FindOperation(*t, operation);
  if (!op) return false;
  if (!detail::ArgCompatible(op->arg, arg.kind)) {
    Log::Error(std::string(t->name) + "." + std::string(operation) +
               " was called with the wrong kind of argument.");
    return false;
  }
  op->call(c, arg);
  return true;
}

Json Registry::WriteFields(const kx::Component* c) const {
  const TypeDesc* t = Of(c);
  if (!t) return Json::object();
  // The instance must travel as a kx::Component pointer, since the field accessors cast the void
  // pointer back to exactly that type before casting down.
  return detail::WriteFields(*this, *t, const_cast<kx::Component*>(c));
}

std::vector<std::string> Registry::Verify() const {
  std::vector<std::string> out;
  for (auto& t : types_) {
    // Skips descriptors that a later registration of the same name has replaced.
    if (byName_.count(t->name) == 0 || byName_.at(t->name) != t.get()) continue;
    int depth = 0;
    for (const TypeDesc* d = t.get(); d && !d->baseName.empty(); d = Base(*d)) {
      if (!Find(d->baseName)) {
        out.push_back("type \"" + d->name + "\" names an unknown base type \"" + d->baseName + "\"");
        break;
      }
      // Matches the limit of 32 types used by the lookups: a chain of 32 types has 31 base steps
      // and passes, while one step more is reported, as a loop would be.
      if (++depth > 31) {
        out.push_back("type \"" + t->name + "\" has a base chain that loops");
        break;
      }
    }
  }
  return out;
}

// Field reading shared by components and records.

namespace detail {

// Visits the keys present in the JSON, so fields that are not mentioned keep their current values.
// A bad field is reported and reading goes on with the next, which lets one pass collect several
// errors.
void ReadFields(const Registry& r, const TypeDesc& t, void* instance, const Json& fields, ReadContext& ctx) {
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    const FieldDesc* f = r.FindField(t, it.key());
    ctx.PushField(it.key());
    if (!f) {
      ctx.Error(it.value(), "unknown field of " + t.name);
    } else if (f->read) {
      f->read(instance, it.value(), ctx);
    } else if (void* addr = f->address(instance)) {
      f->kind->kind->Read(addr, it.value(), ctx);
    } else {
      ctx.Error(it.value(), "the field's declaring type is not a base of " + t.name);
    }
    ctx.PopField();
  }
}

// Includes inherited fields through AllFields. A field whose address is null for this instance is
// left out of the object.
Json WriteFields(const Registry& r, const TypeDesc& t, const void* instance) {
  Json out = Json::object();
  for (const FieldDesc* f : r.AllFields(t)) {
    if (f->write)
      out[f->name] = f->write(const_cast<void*>(instance));
    else if (void* addr = f->address(const_cast<void*>(instance)))
      out[f->name] = f->kind->kind->Write(addr);
  }
  return out;
}

// Fields with their own copy function take no clone context. The others pass it to their kind,
// which can use it to remap references to objects inside the copied tree.
void CopyFields(const Registry& r, const TypeDesc& t, void* dst, const void* src, const CloneContext& ctx) {
  for (const FieldDesc* f : r.AllFields(t)) {
    if (f->copy) {
      f->copy(dst, src);
      continue;
    }
    void* d = f->address(dst);
    void* s = f->address(const_cast<void*>(src));
    if (d && s) f->kind->kind->Copy(d, s, ctx);
  }
}

// Phrases the value so that it fits after "got " in the messages below.
std::string JsonTypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::string:
      return "the string \"" + j.get<std::string>() + "\"";
    case Json::value_t::boolean:
      return j.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "the number " + j.dump();
    default:
      return "an unsupported value";
  }
}

bool ReadValue(const Json& j, double& out, std::string& why) {
  if (!j.is_number()) {
    why = "expected a number, got " + JsonTypeName(j);
    return false;
  }
  out = j.get<double>();
  return true;
}

bool ReadValue(const Json& j, float& out, std::string& why) {
  double d = 0;
  if (!ReadValue(j, d, why)) return false;
  out = static_cast<float>(d);
  return true;
}

// Accepts a float that holds a whole value, so 4.0 reads as 4 and 4.5 is refused.
bool ReadValue(const Json& j, int64_t& out, std::string& why) {
  if (j.is_number_integer()) {
    out = j.get<int64_t>();
    return true;
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    if (d == static_cast<double>(static_cast<int64_t>(d))) {
      out = static_cast<int64_t>(d);
      return true;
    }
    why = "expected a whole number, got " + JsonTypeName(j);
    return false;
  }
  why = "expected a whole number, got " + JsonTypeName(j);
  return false;
}

bool ReadValue(const Json& j, int& out, std::string& why) {
  int64_t v = 0;
  if (!ReadValue(j, v, why)) return false;
  // Going through 64 bits lets a value such as 3000000000 be reported instead of wrapping into a
  // negative int.
  if (v < INT32_MIN || v > INT32_MAX) {
    why = "the number " + j.dump() + " is out of range for a whole number field";
    return false;
  }
  out = static_cast<int>(v);
  return true;
}

bool ReadValue(const Json& j, uint32_t& out, std::string& why) {
  int64_t v = 0;
  if (!ReadValue(j, v, why)) return false;
  if (v < 0 || v > UINT32_MAX) {
    why = "the number " + j.dump() + " is out of range for an unsigned field";
    return false;
  }
  out = static_cast<uint32_t>(v);
  return true;
}

bool ReadValue(const Json& j, bool& out, std::string& why) {
  if (!j.is_boolean()) {
    why = "expected true or false, got " + JsonTypeName(j);
    return false;
  }
  out = j.get<bool>();
  return true;
}

bool ReadValue(const Json& j, std::string& out, std::string& why) {
  if (!j.is_string()) {
    why = "expected a string, got " + JsonTypeName(j);
    return false;
  }
  out = j.get<std::string>();
  return true;
}

namespace {
// Reads [a, b, ...] or {"x": a, ...} into `n` floats.
bool ReadFloats(const Json& j, float* out, size_t n, size_t minimum, const char* keys, const char* what,
                std::string& why) {
  // The minimum applies to lists only; an object may name any subset of the keys, and the floats
  // it leaves out keep what the caller put in them. The array can be partly written when this
  // fails, so callers pass a scratch copy and assign it only on success.
  if (j.is_array()) {
    if (j.size() < minimum || j.size() > n) {
      why = std::string("expected ") + what + " as a list of " + std::to_string(minimum) +
            (minimum == n ? "" : "-" + std::to_string(n)) + " numbers, got " + std::to_string(j.size());
      return false;
    }
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) {
        why = std::string("expected ") + what + ": item " + std::to_string(i) + " is " + JsonTypeName(j[i]);
        return false;
      }
      out[i] = j[i].get<float>();
    }
    return true;
  }
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      // The position of the key letter is the index of the float: in "xyz", "z" gives 2. strchr
      // also matches the terminating zero, at position n, and the range check below refuses that.
      const char* k = it.key().size() == 1 ? std::strchr(keys, it.key()[0]) : nullptr;
      if (!k || static_cast<size_t>(k - keys) >= n) {
        why = std::string("unknown key \"") + it.key() + "\" in " + what;
        return false;
      }
      if (!it.value().is_number()) {
        why = std::string("expected ") + what + ": \"" + it.key() + "\" is " + JsonTypeName(it.value());
        return false;
      }
      out[k - keys] = it.value().get<float>();
    }
    return true;
  }
  why = std::string("expected ") + what + " as a list of numbers, got " + JsonTypeName(j);
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Json Floats(std::initializer_list<float> v) {
  Json a = Json::array();
  for (float f : v) a.push_back(f);
  return a;
}
}  // namespace

bool ReadValue(const Json& j, Vec2& out, std::string& why) {
  // Starting from the current value lets an object such as {"y": 3} change y and keep x; a list
  // must give both numbers.
  float f[2] = {out.x, out.y};
  if (!ReadFloats(j, f, 2, 2, "xy", "a Vec2", why)) return false;
  out = {f[0], f[1]};
  return true;
}

bool ReadValue(const Json& j, Vec3& out, std::string& why) {
  float f[3] = {out.x, out.y, out.z};
  if (!ReadFloats(j, f, 3, 3, "xyz", "a Vec3", why)) return false;
  out = {f[0], f[1], f[2]};
  return true;
}

// Takes an object with "euler", four numbers as a quaternion in x, y, z, w order, or three numbers
// as Euler angles. WriteValue stores four numbers, so saved rotations come back through the
// quaternion branch.
bool ReadValue(const Json& j, Quat& out, std::string& why) {
  if (j.is_object() && j.contains("euler")) {
    if (j.size() != 1) {
      why = "a rotation object holds only \"euler\"";
      return false;
    }
    Vec3 e;
    if (!ReadValue(j["euler"], e, why)) return false;
    out = Quat::Euler(e);
    return true;
  }
  if (j.is_array() && j.size() == 4) {
    float f[4];
    if (!ReadFloats(j, f, 4, 4, "xyzw", "a quaternion", why)) return false;
    Quat q{f[0], f[1], f[2], f[3]};
    // The dot product is the squared length, so this refuses lengths below 0.0001, where
    // normalizing has no usable direction to work from.
    if (Quat::Dot(q, q) < 1e-8f) {
      why = "a quaternion of length zero is not a rotation";
      return false;
    }
    out = q.Normalized();
    return true;
  }
  // Starts from zero, not from the current rotation, so an object that names only "y" leaves the
  // other two angles at 0. Lists of a wrong size also arrive here and are reported by ReadFloats.
  float f[3] = {0, 0, 0};
  if (!ReadFloats(j, f, 3, 3, "xyz", "a rotation (Euler angles [x, y, z])", why)) return false;
  out = Quat::Euler(f[0], f[1], f[2]);
  return true;
}

bool ReadValue(const Json& j, Color& out, std::string& why) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      // Alpha begins at 255, so the seven-character form is opaque. "#ff8000" fills the channels
      // with 255, 128, 0 and leaves 255 in the last.
      uint8_t ch[4] = {0, 0, 0, 255};
      for (size_t i = 1; i < s.size(); i += 2) {
        int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) {
          why = "the colour \"" + s + "\" has a character that is not a hex digit";
          return false;
        }
        // Digit pairs start at 1, 3, 5 and 7, which this maps to channels 0 to 3. The length check
        // above guarantees that each pair has its second digit.
        ch[(i - 1) / 2] = static_cast<uint8_t>(hi * 16 + lo);
      }
      out = Color::FromBytes(ch[0], ch[1], ch[2], ch[3]);
      return true;
    }
    why = "expected a colour as \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a], got " + JsonTypeName(j);
    return false;
  }
  // Red, green and blue fall back to the current colour when an object omits them, but alpha falls
  // back to 1, whatever it was before.
  float f[4] = {out.r, out.g, out.b, 1.0f};
  if (j.is_object()) {
    if (!ReadFloats(j, f, 4, 1, "rgba", "a colour", why)) return false;
  } else if (!ReadFloats(j, f, 4, 3, "rgba", "a colour", why)) {
    return false;
  }
  out = {f[0], f[1], f[2], f[3]};
  return true;
}

bool ReadValue(const Json& j, Rect& out, std::string& why) {
  // Checked here because ReadFloats would also take an object, which rectangles do not allow.
  if (!j.is_array() || j.size() != 4) {
    why = "expected a rectangle as [x, y, width, height], got " + JsonTypeName(j);
    return false;
  }
  float f[4];
  if (!ReadFloats(j, f, 4, 4, "xywh", "a rectangle", why)) return false;
  out = {f[0], f[1], f[2], f[3]};
  return true;
}

bool ReadValue(const Json& j, LayerMask& out, std::string& why) {
  // A whole number is taken as the raw bits; the unsigned reader refuses negative or oversized
  // ones.
  if (j.is_number_integer()) {
    uint32_t v = 0;
    if (!ReadValue(j, v, why)) return false;
    out.value = v;
    return true;
  }
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // These two words work only as a single string. Inside a list each entry is looked up as a
    // layer name.
    if (s == "Everything") {
      out.value = ~0u;
      return true;
    }
    if (s == "Nothing") {
      out.value = 0;
      return true;
    }
    int layer = Layers::NameToLayer(s);
    if (layer < 0) {
      why = "unknown layer \"" + s + "\"";
      return false;
    }
    out.value = 1u << layer;
    return true;
  }
  if (!j.is_array()) {
    why = "expected a layer mask as a list of layer names, got " + JsonTypeName(j);
    return false;
  }
  // Built separately so that an unknown name leaves the old mask untouched. Layers 0 and 3 give 1
  // | 8 = 9, repeating a name changes nothing, and an empty list gives 0.
  uint32_t mask = 0;
  for (const Json& e : j) {
    if (!e.is_string()) {
      why = "expected a layer name, got " + JsonTypeName(e);
      return false;
    }
    int layer = Layers::NameToLayer(e.get<std::string>());
    if (layer < 0) {
      why = "unknown layer \"" + e.get<std::string>() + "\"";
      return false;
    }
    mask |= 1u << layer;
  }
  out.value = mask;
  return true;
}

// JSON numbers are held as doubles, so 0.1f is written as about 0.10000000149; reading narrows it
// back to the same float.
Json WriteValue(float v) { return v; }
Json WriteValue(double v) { return v; }
Json WriteValue(int v) { return v; }
Json WriteValue(int64_t v) { return v; }
Json WriteValue(uint32_t v) { return v; }
Json WriteValue(bool v) { return v; }
Json WriteValue(const std::string& v) { return v; }
Json WriteValue(Vec2 v) { return Floats({v.x, v.y}); }
Json WriteValue(Vec3 v) { return Floats({v.x, v.y, v.z}); }
Json WriteValue(Quat v) { return Floats({v.x, v.y, v.z, v.w}); }
Json WriteValue(Color v) { return Floats({v.r, v.g, v.b, v.a}); }
Json WriteValue(Rect v) { return Floats({v.x, v.y, v.width, v.height}); }
Json WriteValue(LayerMask v) {
  Json a = Json::array();
  for (int i = 0; i < 32; ++i)
    if (v.Contains(i)) {
      std::string_view n = Layers::LayerToName(i);
      // Drops the names gathered so far and writes the whole mask as one number, which ReadValue
      // accepts as raw bits.
      if (n.empty()) return v.value;  // unnamed layers only fit a number
      a.push_back(std::string(n));
    }
  return a;
}

// The pointer only selects the overload and is not read, so a null pointer of the right type is
// enough.
const char* BuiltinName(float*) { return "number"; }
const char* BuiltinName(double*) { return "number"; }
const char* BuiltinName(int*) { return "whole number"; }
const char* BuiltinName(int64_t*) { return "whole number"; }
const char* BuiltinName(uint32_t*) { return "unsigned whole number"; }
const char* BuiltinName(bool*) { return "bool"; }
const char* BuiltinName(std::string*) { return "string"; }
const char* BuiltinName(Vec2*) { return "Vec2"; }
const char* BuiltinName(Vec3*) { return "Vec3"; }
const char* BuiltinName(Quat*) { return "rotation"; }
const char* BuiltinName(Color*) { return "colour"; }
const char* BuiltinName(Rect*) { return "rectangle"; }
const char* BuiltinName(LayerMask*) { return "layer mask"; }

// Matches names exactly, including case, and on a miss lists the registered names in the message.
bool ReadEnum(const Registry& r, std::type_index type, const Json& j, int64_t& out, std::string& why) {
  const EnumDesc* d = r.FindEnum(type);
  if (!d) {
    why = "the field's enum type is not registered";
    return false;
  }
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    for (auto& [n, v] : d->values)
      if (n == s) {
        out = v;
        return true;
      }
    std::string names;
    for (auto& [n, v] : d->values) names += (names.empty() ? "" : ", ") + n;
    why = "\"" + s + "\" is not a " + d->name + " (one of: " + names + ")";
    return false;
  }
  if (j.is_number_integer()) {
    int64_t v = j.get<int64_t>();
    // A number has to equal a registered value: with only 1 and 2 registered, 3 is refused even
    // though it combines their bits.
    for (auto& [n, value] : d->values)
      if (value == v) {
        out = v;
        return true;
      }
    why = std::to_string(v) + " is not a value of " + d->name;
    return false;
  }
  why = "expected a " + d->name + " name, got " + JsonTypeName(j);
  return false;
}

// When two names share a value the one registered first is written. An unregistered enum or value
// is written as its number.
Json WriteEnum(const Registry& r, std::type_index type, int64_t v) {
  if (const EnumDesc* d = r.FindEnum(type))
    for (auto& [n, value] : d->values)
      if (value == v) return n;
  return v;
}

// Collects names from the object up to its root, then joins them in reverse, giving for example
// "/Root/Arm/Hand". A null object gives an empty string.
std::string ObjectPath(const GameObject* go) {
  std::vector<const GameObject*> chain;
  for (const GameObject* g = go; g;) {
    chain.push_back(g);
    Transform* p = g->transform()->Parent();
    g = p ? p->gameObject() : nullptr;
  }
  std::string s;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) s += "/" + (*it)->Name();
  return s;
}

// The fallback is worded to fit into a sentence of an error message.
std::string ComponentDisplayName(const Registry& r, std::type_index type) {
  if (const TypeDesc* d = r.Find(type)) return d->name;
  return "that component";
}

}  // namespace detail

// Runs from the Registry constructor, so both names exist before any module registers its own
// types. Neither gets a factory, so Create returns null for them.
void RegisterCoreTypes(Registry& r) {
  r.Component<Transform>("Transform");
  r.Component<RectTransform>("RectTransform", "Transform");
}

}  // namespace kx::content
