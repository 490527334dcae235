#pragma once
// The content registry: component and record types with their editable fields and the named
// operations content may call, enums, and the value kinds fields are read with.
//
// Registration is explicit; each module offers a RegisterXxxTypes(Registry&):
//
//   registry.Component<PlayerBehaviour>("Korvex.PlayerBehaviour", "Nimbra.Core.Base")
//       .Field("movementSettings", &PlayerBehaviour::movementSettings)
//       .Operation("ReceiveDamage", &PlayerBehaviour::ReceiveDamage);
//   registry.Record<PlayerMovementSettings>("PlayerMovementSettings").Field("speed", ...);
//   registry.Enum<DriveType>("DriveType", {{"RearWheelDrive", DriveType::RearWheelDrive}});
//   registry.ValueKind<TexturePtr>("texture", fromJson, toJson);
//
// A file that registers types includes engine/content/ValueKinds.h, which reads and writes each
// kind of field; code that only looks types up or loads content needs this header alone.
//
// Types are found by their C++ type (std::type_index of the most derived class), so components
// need not override TypeName(). Fields and operations are inherited from the named base type.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Operations.h"
#include "engine/scene/Transform.h"

namespace kx {

// A set of collision layers. Content writes it as a list of layer names.
struct LayerMask {
  uint32_t value = 0;
  constexpr LayerMask() = default;
  constexpr LayerMask(uint32_t v) : value(v) {}
  constexpr operator uint32_t() const { return value; }
  constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
  constexpr bool operator==(const LayerMask&) const = default;
};

namespace content {

using Json = nlohmann::json;
class Registry;
struct TypeDesc;

// One problem found in content. file is relative to the content folder.
struct ContentError {
  std::string file;
  int line = 0;  // 0 when unknown
  int column = 0;
  std::string objectPath;
  std::string component;
  std::string field;
  std::string message;
  std::string ToString() const;
};

// What a value kind may ask of the loader while reading.
class ReadContext {
 public:
  explicit ReadContext(Registry& r) : registry(r) {}
  virtual ~ReadContext() = default;
  Registry& registry;

  // Reports a problem with the value at `at` (its line is looked up), naming the current field.
  virtual void Error(const Json& at, std::string message) = 0;
  // Binds a reference by path once every object of the scene or template exists. `bind` gets the
  // object the path names and returns false with a reason when it is the wrong kind.
  virtual void DeferReference(const Json& at, std::string path,
                              std::function<bool(GameObject*, std::string& why)> bind) = 0;
  // The stored object of a template file; null after reporting the problem.
  virtual GameObject* Template(const Json& at, const std::string& path) = 0;
  // A shared data record loaded once per file; null after reporting the problem.
  virtual std::shared_ptr<void> SharedRecord(const Json& at, const std::string& path,
                                             const TypeDesc& type) = 0;

  // A content path ("animators/Player.json") as a file path.
  virtual std::string FullPath(const std::string& relative) const { return relative; }

  // The dotted field name used in messages ("movementSettings.speed", "guns[2]").
  void PushField(std::string_view name);
  void PushIndex(size_t index);
  void PopField();
  const std::string& FieldPath() const { return fieldPath_; }

 private:
  std::string fieldPath_;
  std::vector<size_t> marks_;
};

// Maps objects of the copied tree to their copies; anything outside the tree maps to itself.
class CloneContext {
 public:
  virtual ~CloneContext() = default;
  virtual Object* Remap(Object* original) const = 0;
};

// How one C++ value type is read from and written to JSON, and copied.
class ValueKind {
 public:
  virtual ~ValueKind() = default;
  virtual std::string Name() const = 0;
  virtual void Read(void* value, const Json& json, ReadContext& ctx) const = 0;
  virtual Json Write(const void* value) const = 0;
  virtual void Copy(void* dst, const void* src, const CloneContext& ctx) const = 0;
};

// A stable place for a type's kind, so a kind registered later still reaches fields made earlier.
struct KindSlot {
  std::unique_ptr<ValueKind> kind;
};

struct FieldDesc {
  std::string name;
  KindSlot* kind = nullptr;
  // The field's address inside an instance (a kx::Component* for components, the record itself
  // otherwise); null when the instance is not of the declaring type.
  std::function<void*(void*)> address;
  // Fields reached through a getter and setter instead (address is null then).
  std::function<void(void*, const Json&, ReadContext&)> read;
  std::function<Json(void*)> write;
  std::function<void(void*, const void*)> copy;
};

struct OperationDesc {
  std::string name;
  OperationArg::Kind arg = OperationArg::Kind::None;
  std::function<void(kx::Component*, const OperationArg&)> call;
};

struct TypeDesc {
  std::string name;
  std::string baseName;
  std::type_index type = typeid(void);
  bool isComponent = false;
  std::function<std::unique_ptr<kx::Component>()> createComponent;  // null for abstract types
  std::function<std::shared_ptr<void>()> createRecord;
  std::vector<FieldDesc> fields;
  std::vector<OperationDesc> operations;
};

struct EnumDesc {
  std::string name;
  std::vector<std::pair<std::string, int64_t>> values;
};

// Checks the files of one content folder that another module owns (e.g. "animators").
using ContentChecker =
    std::function<void(const std::string& file, const Json& json, std::vector<ContentError>& out)>;

// Checks a whole scene once its objects exist (the content check only; nothing has woken).
using SceneCheck = std::function<void(const std::string& file, const std::vector<GameObject*>& roots,
                                      std::vector<ContentError>& out)>;

namespace detail {
template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Element = T;
};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {
  using Element = T;
};
// Defined in engine/content/ValueKinds.h, which every file that registers types includes. The
// deduced return type makes forgetting it a compile error here rather than a link error.
template <class T>
auto MakeKind(Registry& r);
}  // namespace detail

template <class T>
class ComponentBuilder;
template <class T>
class RecordBuilder;

class Registry {
 public:
  // Registers the engine core types (Transform, RectTransform) and the built-in value kinds.
  Registry();
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  template <class T>
  ComponentBuilder<T> Component(std::string name, std::string baseName = "");
  template <class T>
  RecordBuilder<T> Record(std::string name);
  template <class E>
  void Enum(std::string name, std::initializer_list<std::pair<std::string_view, E>> values) {
    static_assert(std::is_enum_v<E>);
    EnumDesc d{std::move(name), {}};
    for (auto& [n, v] : values) d.values.emplace_back(std::string(n), static_cast<int64_t>(v));
    enums_[std::type_index(typeid(E))] = std::move(d);
  }
  // A value kind of another module's own type. fromJson returns false with a reason in `error`.
  template <class T>
  auto ValueKind(std::string name, std::function<bool(const Json&, T&, std::string& error)> fromJson,
                 std::function<Json(const T&)> toJson);

  // The slot holding T's kind; made on first use.
  template <class T>
  KindSlot* Kind() {
    auto key = std::type_index(typeid(T));
    auto it = kinds_.find(key);
    if (it != kinds_.end()) return it->second.get();
    auto slot = std::make_unique<KindSlot>();
    KindSlot* raw = slot.get();
    kinds_.emplace(key, std::move(slot));
    raw->kind = detail::MakeKind<T>(*this);
    return raw;
  }

  const TypeDesc* Find(std::string_view name) const;
  const TypeDesc* Find(std::type_index type) const;
  // The descriptor of a live component's own class.
  const TypeDesc* Of(const kx::Component* c) const;
  const TypeDesc* Base(const TypeDesc& t) const;
  const EnumDesc* FindEnum(std::type_index type) const;
  // Looks through the base chain.
  const FieldDesc* FindField(const TypeDesc& t, std::string_view name) const;
  const OperationDesc* FindOperation(const TypeDesc& t, std::string_view name) const;
  // Every field, base types first.
  const std::vector<const FieldDesc*>& AllFields(const TypeDesc& t) const;
  std::string_view TypeNameOf(const kx::Component* c) const;

  std::unique_ptr<kx::Component> Create(const TypeDesc& t) const;
  // Calls a named operation; false when the component's type has none by that name.
  bool Invoke(kx::Component* c, std::string_view operation, const OperationArg& arg) const;
  // The registered fields of a component as JSON, for inspection and tests.
  Json WriteFields(const kx::Component* c) const;

  // Problems in the registrations themselves (unknown or looping base names).
  std::vector<std::string> Verify() const;

  void AddContentChecker(std::string folder, ContentChecker checker) {
    checkers_[std::move(folder)] = std::move(checker);
  }
  const ContentChecker* Checker(const std::string& folder) const {
    auto it = checkers_.find(folder);
    return it == checkers_.end() ? nullptr : &it->second;
  }
  void AddSceneCheck(SceneCheck check) { sceneChecks_.push_back(std::move(check)); }
  const std::vector<SceneCheck>& SceneChecks() const { return sceneChecks_; }

  // Makes this registry the one that named operations and Instantiate use.
  void Install();
  static Registry* Active();

 private:
  template <class T>
  friend class ComponentBuilder;
  template <class T>
  friend class RecordBuilder;
  TypeDesc& Add(std::string name, std::string baseName, std::type_index type, bool isComponent);

  std::vector<std::unique_ptr<TypeDesc>> types_;
  std::unordered_map<std::string, TypeDesc*> byName_;
  std::unordered_map<std::type_index, TypeDesc*> byType_;
  std::unordered_map<std::type_index, EnumDesc> enums_;
  std::unordered_map<std::type_index, std::unique_ptr<KindSlot>> kinds_;
  std::unordered_map<std::string, ContentChecker> checkers_;
  std::vector<SceneCheck> sceneChecks_;
  mutable std::unordered_map<const TypeDesc*, std::vector<const FieldDesc*>> allFields_;
};

namespace detail {
template <class Fn>
struct MethodTraits;
template <class C, class A>
struct MethodTraits<void (C::*)(A)> {
  using Class = C;
  using Arg = std::remove_cvref_t<A>;
};
template <class C>
struct MethodTraits<void (C::*)()> {
  using Class = C;
  using Arg = void;
};

template <class A>
constexpr OperationArg::Kind ArgKindOf() {
  if constexpr (std::is_void_v<A>)
    return OperationArg::Kind::None;
  else if constexpr (std::is_same_v<A, bool>)
    return OperationArg::Kind::Bool;
  else if constexpr (std::is_floating_point_v<A>)
    return OperationArg::Kind::Float;
  else if constexpr (std::is_integral_v<A>)
    return OperationArg::Kind::Int;
  else if constexpr (std::is_same_v<A, std::string>)
    return OperationArg::Kind::String;
  else {
    static_assert(std::is_pointer_v<A>,
                  "operation arguments are float, int, bool, string or an object pointer");
    return OperationArg::Kind::Object;
  }
}

template <class A>
A ArgValue(const OperationArg& a) {
  using K = OperationArg::Kind;
  if constexpr (std::is_same_v<A, bool>)
    return a.kind == K::Bool ? a.b : (a.kind == K::Int ? a.i != 0 : a.f != 0.0f);
  else if constexpr (std::is_floating_point_v<A>)
    return static_cast<A>(a.kind == K::Int ? static_cast<float>(a.i) : a.f);
  else if constexpr (std::is_integral_v<A>)
    return static_cast<A>(a.kind == K::Float ? static_cast<int>(a.f) : a.i);
  else if constexpr (std::is_same_v<A, std::string>)
    return a.s;
  else
    return dynamic_cast<A>(a.object);
}

// Whether an argument of kind `given` can reach an operation taking `wanted`.
bool ArgCompatible(OperationArg::Kind wanted, OperationArg::Kind given);
}  // namespace detail

template <class T>
inline constexpr bool IsHandleValue = detail::IsHandle<T>::value;

template <class T>
class ComponentBuilder {
 public:
  ComponentBuilder(Registry& r, TypeDesc& d) : registry_(r), desc_(d) {}

  template <class C, class M>
  ComponentBuilder& Field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    FieldDesc f;
    f.name = std::move(name);
    f.kind = registry_.Kind<M>();
    f.address = [member](void* obj) -> void* {
      auto* t = dynamic_cast<T*>(static_cast<kx::Component*>(obj));
      return t ? &(t->*member) : nullptr;
    };
    desc_.fields.push_back(std::move(f));
    return *this;
  }

  // A value set through the component's own setter (for state it must react to, like a mass).
  // References are not allowed here: they are bound after the whole tree exists.
  template <class C, class V, class S>
  ComponentBuilder& Property(std::string name, V (C::*getter)() const, void (C::*setter)(S)) {
    using Value = std::remove_cvref_t<V>;
    static_assert(!IsHandleValue<Value>, "references are fields, not properties");
    FieldDesc f;
    f.name = std::move(name);
    f.kind = registry_.Kind<Value>();
    KindSlot* slot = f.kind;
    auto cast = [](void* obj) { return dynamic_cast<T*>(static_cast<kx::Component*>(obj)); };
    f.read = [=](void* obj, const Json& j, ReadContext& ctx) {
      if (T* t = cast(obj)) {
        Value v = (t->*getter)();
        slot->kind->Read(&v, j, ctx);
        (t->*setter)(v);
      }
    };
    f.write = [=](void* obj) -> Json {
      T* t = cast(obj);
      if (!t) return nullptr;
      Value v = (t->*getter)();
      return slot->kind->Write(&v);
    };
    f.copy = [=](void* dst, const void* src) {
      T* d = cast(dst);
      T* s = cast(const_cast<void*>(src));
      if (d && s) (d->*setter)((s->*getter)());
    };
    desc_.fields.push_back(std::move(f));
    return *this;
  }

  // A field with its own reading, writing and copying (see FieldDesc).
  ComponentBuilder& Custom(FieldDesc field) {
    desc_.fields.push_back(std::move(field));
    return *this;
  }

  template <class Method>
  ComponentBuilder& Operation(std::string name, Method method) {
    using Traits = detail::MethodTraits<Method>;
    using Arg = typename Traits::Arg;
    static_assert(std::is_base_of_v<typename Traits::Class, T>);
    OperationDesc op;
    op.name = std::move(name);
    op.arg = detail::ArgKindOf<Arg>();
    op.call = [method](kx::Component* c, const OperationArg& a) {
      auto* t = dynamic_cast<T*>(c);
      if (!t) return;
      if constexpr (std::is_void_v<Arg>) {
        (void)a;
        (t->*method)();
      } else {
        (t->*method)(detail::ArgValue<Arg>(a));
      }
    };
    desc_.operations.push_back(std::move(op));
    return *this;
  }

 private:
  Registry& registry_;
  TypeDesc& desc_;
};

template <class T>
class RecordBuilder {
 public:
  RecordBuilder(Registry& r, TypeDesc& d) : registry_(r), desc_(d) {}

  template <class C, class M>
  RecordBuilder& Field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    FieldDesc f;
    f.name = std::move(name);
    f.kind = registry_.Kind<M>();
    f.address = [member](void* obj) -> void* { return &(static_cast<T*>(obj)->*member); };
    desc_.fields.push_back(std::move(f));
    return *this;
  }

 private:
  Registry& registry_;
  TypeDesc& desc_;
};

template <class T>
ComponentBuilder<T> Registry::Component(std::string name, std::string baseName) {
  static_assert(std::is_base_of_v<kx::Component, T>, "Component<T> needs a kx::Component");
  TypeDesc& d = Add(std::move(name), std::move(baseName), std::type_index(typeid(T)), true);
  // Transforms come with their object; content sets them through the object's own keys.
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T> &&
                !std::is_base_of_v<Transform, T>)
    d.createComponent = [] { return std::unique_ptr<kx::Component>(std::make_unique<T>()); };
  return ComponentBuilder<T>(*this, d);
}

template <class T>
RecordBuilder<T> Registry::Record(std::string name) {
  static_assert(std::is_default_constructible_v<T>, "records need a default constructor");
  TypeDesc& d = Add(std::move(name), "", std::type_index(typeid(T)), false);
  d.createRecord = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
  return RecordBuilder<T>(*this, d);
}

// Reading, writing and copying values; the kinds built on these are in ValueKinds.h.
namespace detail {

std::string JsonTypeName(const Json& j);

// The built-in codecs: read into `out` or return a reason.
bool ReadValue(const Json& j, float& out, std::string& why);
bool ReadValue(const Json& j, double& out, std::string& why);
bool ReadValue(const Json& j, int& out, std::string& why);
bool ReadValue(const Json& j, int64_t& out, std::string& why);
bool ReadValue(const Json& j, uint32_t& out, std::string& why);
bool ReadValue(const Json& j, bool& out, std::string& why);
bool ReadValue(const Json& j, std::string& out, std::string& why);
bool ReadValue(const Json& j, Vec2& out, std::string& why);
bool ReadValue(const Json& j, Vec3& out, std::string& why);
bool ReadValue(const Json& j, Quat& out, std::string& why);
bool ReadValue(const Json& j, Color& out, std::string& why);
bool ReadValue(const Json& j, Rect& out, std::string& why);
bool ReadValue(const Json& j, LayerMask& out, std::string& why);
Json WriteValue(float v);
Json WriteValue(double v);
Json WriteValue(int v);
Json WriteValue(int64_t v);
Json WriteValue(uint32_t v);
Json WriteValue(bool v);
Json WriteValue(const std::string& v);
Json WriteValue(Vec2 v);
Json WriteValue(Vec3 v);
Json WriteValue(Quat v);
Json WriteValue(Color v);
Json WriteValue(Rect v);
Json WriteValue(LayerMask v);
const char* BuiltinName(float*);
const char* BuiltinName(double*);
const char* BuiltinName(int*);
const char* BuiltinName(int64_t*);
const char* BuiltinName(uint32_t*);
const char* BuiltinName(bool*);
const char* BuiltinName(std::string*);
const char* BuiltinName(Vec2*);
const char* BuiltinName(Vec3*);
const char* BuiltinName(Quat*);
const char* BuiltinName(Color*);
const char* BuiltinName(Rect*);
const char* BuiltinName(LayerMask*);

// Enum helpers that need the registry's tables.
bool ReadEnum(const Registry& r, std::type_index type, const Json& j, int64_t& out, std::string& why);
Json WriteEnum(const Registry& r, std::type_index type, int64_t v);

// Path strings for references, and the checks on the object a path names.
std::string ObjectPath(const GameObject* go);
std::string ComponentDisplayName(const Registry& r, std::type_index type);

// Reads the fields of a JSON object into a record or component instance.
void ReadFields(const Registry& r, const TypeDesc& t, void* instance, const Json& fields, ReadContext& ctx);
Json WriteFields(const Registry& r, const TypeDesc& t, const void* instance);
void CopyFields(const Registry& r, const TypeDesc& t, void* dst, const void* src, const CloneContext& ctx);

}  // namespace detail

// Registers Transform and RectTransform; their values are set by an object's own keys.
void RegisterCoreTypes(Registry& r);

}  // namespace content
}  // namespace kx
