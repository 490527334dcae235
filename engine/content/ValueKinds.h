/*
 * Gives each C++ field type an object that reads, writes and copies it through void pointers, so
 * callers need not know the type. MakeKind picks the class at compile time; lists hand each
 * element to the element type's slot, and records go back to the registry's field descriptions, so
 * nested values recurse through the same interface. Read returns nothing: a value that does not
 * fit is reported through the read context. References given as paths are bound later, so a value
 * being read must keep its address until then.
 */
#pragma once
// The value kinds: how each kind of field (built-in values, enums, references to objects,
// lists, records, shared records, a module's own types) is read from content, written and copied.
// Included by the files that register types; see Registry.h.
#include <concepts>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/content/Registry.h"

namespace kx::content {
namespace detail {

template <class T>
concept Builtin = requires(const Json& j, T& v, std::string& why) {
  { ReadValue(j, v, why) } -> std::same_as<bool>;
  {BuiltinName(static_cast<T*>(nullptr))};
};

template <class T>
class BuiltinKind final : public ValueKind {
 public:
  std::string Name() const override { return BuiltinName(static_cast<T*>(nullptr)); }
  // ReadValue works on a copy, so a read that fails halfway leaves the field exactly as it was.
  void Read(void* value, const Json& json, ReadContext& ctx) const override {
    std::string why;
    T v = *static_cast<T*>(value);  // partial objects ({"y": 1}) keep the other parts
    if (ReadValue(json, v, why))
      *static_cast<T*>(value) = v;
    else
      ctx.Error(json, why);
  }
  Json Write(const void* value) const override { return WriteValue(*static_cast<const T*>(value)); }
  void Copy(void* dst, const void* src, const CloneContext&) const override {
    *static_cast<T*>(dst) = *static_cast<const T*>(src);
  }
};

template <class E>
class EnumKind final : public ValueKind {
 public:
  explicit EnumKind(Registry& r) : registry_(r) {}
  std::string Name() const override {
    const EnumDesc* d = registry_.FindEnum(typeid(E));
    return d ? d->name : std::string("enum");
  }
  // The field is assigned only on success, so a failed read does not turn it into the 0 that v
  // starts with.
  void Read(void* value, const Json& json, ReadContext& ctx) const override {
    int64_t v = 0;
    std::string why;
    if (ReadEnum(registry_, typeid(E), json, v, why))
      *static_cast<E*>(value) = static_cast<E>(v);
    else
      ctx.Error(json, why);
  }
  Json Write(const void* value) const override {
    return WriteEnum(registry_, typeid(E), static_cast<int64_t>(*static_cast<const E*>(value)));
  }
  void Copy(void* dst, const void* src, const CloneContext&) const override {
    *static_cast<E*>(dst) = *static_cast<const E*>(src);
  }

 private:
  Registry& registry_;
};

template <class T>
class HandleKind final : public ValueKind {
 public:
  explicit HandleKind(Registry& r) : registry_(r) {}
  std::string Name() const override {
    if constexpr (std::is_same_v<T, GameObject>)
      return "reference to an object";
    else
      return "reference to " + ComponentDisplayName(registry_, typeid(T));
  }
  // Takes three forms: null clears the handle, {"template": file} binds to the template's root at
  // once, and a string is an object path bound later. Anything else is an error and leaves the
  // handle unchanged.
  void Read(void* value, const Json& json, ReadContext& ctx) const override {
    auto* h = static_cast<Handle<T>*>(value);
    if (json.is_null()) {
      h->Reset();
      return;
    }
    if (json.is_object() && json.contains("template")) {
      const Json& p = json["template"];
      if (!p.is_string()) {
        ctx.Error(p, "a template reference needs a file path string");
        return;
      }
      GameObject* root = ctx.Template(p, p.get<std::string>());
      if (!root) return;
      std::string why;
      if (!Bind(root, *h, why)) ctx.Error(json, "template \"" + p.get<std::string>() + "\": " + why);
      return;
    }
    if (!json.is_string()) {
      ctx.Error(json, "expected a reference path or {\"template\": file}, got " + JsonTypeName(json));
      return;
    }
    // The named object may not exist yet, so a binding function is left behind. It holds the
    // handle's raw address, which must stay valid until the function runs.
    ctx.DeferReference(json, json.get<std::string>(),
                       [h, this](GameObject* go, std::string& why) { return Bind(go, *h, why); });
  }
  // A component is written as the path of its object, which matches Bind looking the component up
  // on that object. An empty handle, or one whose target is destroyed, is written as null.
  Json Write(const void* value) const override {
    const T* t = static_cast<const Handle<T>*>(value)->Get();
    if (!t) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>)
      return ObjectPath(t);
    else
      return ObjectPath(t->gameObject());
  }
  // Asks the clone context for the target instead of copying the handle, so a reference inside a
  // cloned tree can lead to the clone's own object.
  void Copy(void* dst, const void* src, const CloneContext& ctx) const override {
    T* t = static_cast<const Handle<T>*>(src)->Get();
    *static_cast<Handle<T>*>(dst) = t ? static_cast<T*>(ctx.Remap(t)) : nullptr;
  }

 private:
  bool Bind(GameObject* go, Handle<T>& h, std::string& why) const {
    if constexpr (std::is_same_v<T, GameObject>) {
      h = go;
      return true;
    } else {
      T* c = go->GetComponent<T>();
      if (!c) {
        why = "\"" + go->Name() + "\" has no " + ComponentDisplayName(registry_, typeid(T));
        return false;
      }
      h = c;
      return true;
    }
  }
  Registry& registry_;
};

// Keeps the element's slot, not the kind in it, and goes through the slot on each use. A kind put
// there later by Registry::ValueKind therefore applies to existing lists too. The slot must
// outlive this object.
template <class T>
class VectorKind final : public ValueKind {
 public:
  explicit VectorKind(KindSlot* element) : element_(element) {}
  std::string Name() const override { return "list of " + element_->kind->Name(); }
  void Read(void* value, const Json& json, ReadContext& ctx) const override {
    auto* v = static_cast<std::vector<T>*>(value);
    if (!json.is_array()) {
      ctx.Error(json, "expected a list, got " + JsonTypeName(json));
      return;
    }
    // Old entries are dropped first, so each element starts from its default. Sizing once before
    // the loop keeps element addresses fixed for deferred references; growing the list while
    // reading would leave them dangling.
    v->clear();
    v->resize(json.size());
    for (size_t i = 0; i < json.size(); ++i) {
      ctx.PushIndex(i);
      element_->kind->Read(&(*v)[i], json[i], ctx);
      ctx.PopField();
    }
  }
  Json Write(const void* value) const override {
    Json out = Json::array();
    for (const T& e : *static_cast<const std::vector<T>*>(value)) out.push_back(element_->kind->Write(&e));
    return out;
  }
  // Copies element by element instead of assigning the vector, so handles inside the list go
  // through the clone context too.
  void Copy(void* dst, const void* src, const CloneContext& ctx) const override {
    auto& d = *static_cast<std::vector<T>*>(dst);
    auto& s = *static_cast<const std::vector<T>*>(src);
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) element_->kind->Copy(&d[i], &s[i], ctx);
  }

 private:
  KindSlot* element_;
};

// A nested record held by value.
template <class T>
class RecordKind final : public ValueKind {
 public:
  // Only the registry is kept; the description is looked up on each use, so a record type may be
  // registered after this kind is made.
  explicit RecordKind(Registry& r) : registry_(r) {}
  std::string Name() const override {
    const TypeDesc* d = registry_.Find(typeid(T));
    return d ? d->name : std::string("unregistered record");
  }
  void Read(void* value, const Json& json, ReadContext& ctx) const override {
    const TypeDesc* d = registry_.Find(typeid(T));
    if (!d) {
      ctx.Error(json, "the field's record type is not registered");
      return;
    }
    if (!json.is_object()) {
      ctx.Error(json, "expected a " + d->name + " record (an object), got " + JsonTypeName(json));
      return;
    }
    ReadFields(registry_, *d, value, json, ctx);
  }
  Json Write(const void* value) const override {
    const TypeDesc* d = registry_.Find(typeid(T));
    return d ? WriteFields(registry_, *d, value) : Json::object();
  }
  // Registered records are copied through their field descriptions with the clone context. An
  // unregistered one is assigned whole, or, if T cannot be assigned, dst is left alone.
  void Copy(void* dst, const void* src, const CloneContext& ctx) const override {
    const TypeDesc* d = registry_.Find(typeid(T));
    if (d)
      CopyFields(registry_, *d, dst, src, ctx);
    else if constexpr (std::is_copy_assignable_v<T>)
      *static_cast<T*>(dst) = *static_cast<const T*>(src);
  }

 private:
  Registry& registry_;
};

// A data record shared by every holder: a file under data/ loaded once, or an inline object.
template <class T>
class SharedKind final : public ValueKind {
 public:
  explicit SharedKind(Registry& r) : registry_(r) {}
  std::string Name() const override {
    const TypeDesc* d = registry_.Find(typeid(T));
    return "shared " + (d ? d->name : std::string("record"));
  }
  // Null clears the pointer, a string asks the context for the record of that file, and an object
  // makes a new record for this field. Two fields with equal inline objects thus get two records,
  // not one.
  void Read(void* value, const Json& json, ReadContext& ctx) const override {
    auto* p = static_cast<std::shared_ptr<T>*>(value);
    if (json.is_null()) {
      p->reset();
      return;
    }
    const TypeDesc* d = registry_.Find(typeid(T));
    if (!d) {
      ctx.Error(json, "the field's record type is not registered");
      return;
    }
    if (json.is_string()) {
      std::shared_ptr<void> rec = ctx.SharedRecord(json, json.get<std::string>(), *d);
      // The cast back from shared_ptr<void> relies on *d describing T. On a null result the field
      // keeps its old record.
      if (rec) *p = std::static_pointer_cast<T>(rec);
      return;
    }
    if (!json.is_object()) {
      ctx.Error(json, "expected a data file path or a " + d->name + " object, got " + JsonTypeName(json));
      return;
    }
    auto rec = std::make_shared<T>();
    // Filled on the heap, so moving the pointer into the field does not move the record or the
    // handles in it. It is stored even if some of its fields reported errors.
    ReadFields(registry_, *d, rec.get(), json, ctx);
    *p = std::move(rec);
  }
  // Writes the record's contents in place, even when it was read from a file, because the pointer
  // does not remember the path.
  Json Write(const void* value) const override {
    auto& p = *static_cast<const std::shared_ptr<T>*>(value);
    const TypeDesc* d = registry_.Find(typeid(T));
    if (!p || !d) return nullptr;
    return WriteFields(registry_, *d, p.get());
  }
  // Copies the pointer only: source and copy share one record, and handles inside it are not
  // remapped.
  void Copy(void* dst, const void* src, const CloneContext&) const override {
    *static_cast<std::shared_ptr<T>*>(dst) = *static_cast<const std::shared_ptr<T>*>(src);
  }

 private:
  Registry& registry_;
};

template <class T>
class UserKind final : public ValueKind {
 public:
  // The from function must be callable, since Read calls it without a check; to may be empty, and
  // Write then gives null.
  UserKind(std::string name, std::function<bool(const Json&, T&, std::string&)> from,
           std::function<Json(const T&)> to)
      : name_(std::move(name)), from_(std::move(from)), to_(std::move(to)) {}
  std::string Name() const override { return name_; }
  // Starts from T{} rather than the field's current value, so, unlike with a built-in kind, a
  // partial value does not keep the field's other parts.
  void Read(void* value, const Json& json, ReadContext& ctx) const override {
    std::string why;
    T v{};
    if (from_(json, v, why))
      *static_cast<T*>(value) = std::move(v);
    else
      ctx.Error(json, why.empty() ? "not a valid " + name_ : why);
  }
  Json Write(const void* value) const override { return to_ ? to_(*static_cast<const T*>(value)) : Json(); }
  void Copy(void* dst, const void* src, const CloneContext&) const override {
    *static_cast<T*>(dst) = *static_cast<const T*>(src);
  }

 private:
  std::string name_;
  std::function<bool(const Json&, T&, std::string&)> from_;
  std::function<Json(const T&)> to_;
};

// A field type nobody has taught the registry: reported when content sets it, kept on copies.
template <class T>
class UnknownKind final : public ValueKind {
 public:
  std::string Name() const override { return std::string("unregistered type ") + typeid(T).name(); }
  void Read(void*, const Json& json, ReadContext& ctx) const override {
    ctx.Error(json, "this field's value type has no registered value kind");
  }
  Json Write(const void*) const override { return nullptr; }
  void Copy(void* dst, const void* src, const CloneContext&) const override {
    if constexpr (std::is_copy_assignable_v<T>) *static_cast<T*>(dst) = *static_cast<const T*>(src);
  }
};

// The order of tests matters. Handles, vectors and shared pointers are default-constructible
// classes themselves, so the record branch would take them if it came earlier. For
// std::vector<Handle<GameObject>> the result is a VectorKind that holds the slot of
// Handle<GameObject>.
template <class T>
auto MakeKind(Registry& r) {
  if constexpr (Builtin<T>) {
    return std::make_unique<BuiltinKind<T>>();
  } else if constexpr (std::is_enum_v<T>) {
    return std::make_unique<EnumKind<T>>(r);
  } else if constexpr (IsHandle<T>::value) {
    return std::make_unique<HandleKind<typename IsHandle<T>::Target>>(r);
  } else if constexpr (IsVector<T>::value) {
    return std::make_unique<VectorKind<typename IsVector<T>::Element>>(
        r.Kind<typename IsVector<T>::Element>());
  } else if constexpr (IsShared<T>::value) {
    // Shared records are made by the reader; other shared values need a registered kind.
    if constexpr (std::is_default_constructible_v<typename IsShared<T>::Element> &&
                  !std::is_const_v<typename IsShared<T>::Element>)
      return std::make_unique<SharedKind<typename IsShared<T>::Element>>(r);
    else
      return std::make_unique<UnknownKind<T>>();
  } else if constexpr (std::is_class_v<T> && std::is_default_constructible_v<T>) {
    return std::make_unique<RecordKind<T>>(r);
  } else {
    return std::make_unique<UnknownKind<T>>();
  }
}

}  // namespace detail

template <class T>
auto Registry::ValueKind(std::string name, std::function<bool(const Json&, T&, std::string& error)> fromJson,
                         std::function<Json(const T&)> toJson) {
  KindSlot* slot = Kind<T>();
  // Swaps the kind inside the slot, so pointers to the slot stay valid. The old kind is destroyed,
  // so nothing may keep a pointer to it.
  slot->kind = std::make_unique<detail::UserKind<T>>(std::move(name), std::move(fromJson), std::move(toJson));
}

}  // namespace kx::content
