/*
 * Teaches the content registry to read, write and copy the persistent calls of a kx::UIEvent<>.
 * Reading has two stages: ReadEntry checks an entry and appends a call without a receiver, then
 * the deferred reference runs Bind, which searches the found object's components for one with the
 * operation. The two stages are joined by the call's slot number in the event's list. Copying
 * points the receivers at their counterparts in the clone.
 */
#include "game/core/ui/ClickListKind.h"

#include <memory>
#include <string>

#include "engine/content/ValueKinds.h"
#include "engine/ui/UIEvent.h"

namespace Nimbra::UI {

namespace {

using kx::content::Json;
using Click = kx::UIEvent<>;

// The integer test must precede the general number test, which integers pass too: 3 becomes an
// Int, 3.5 a Float. Null, arrays and objects return false and leave out as it was.
bool ReadArgument(const Json& j, kx::OperationArg& out) {
  if (j.is_boolean()) {
    out.kind = kx::OperationArg::Kind::Bool;
    out.b = j.get<bool>();
  } else if (j.is_number_integer()) {
    out.kind = kx::OperationArg::Kind::Int;
    out.i = j.get<int>();
  } else if (j.is_number()) {
    out = kx::OperationArg::Float(j.get<float>());
  } else if (j.is_string()) {
    out.kind = kx::OperationArg::Kind::String;
    out.s = j.get<std::string>();
  } else {
    return false;
  }
  return true;
}

class ClickListKind final : public kx::content::ValueKind {
 public:
  explicit ClickListKind(kx::content::Registry& r) : registry_(r) {}

  std::string Name() const override { return "click list"; }

  void Read(void* value, const Json& json, kx::content::ReadContext& ctx) const override {
    auto* event = static_cast<Click*>(value);
    if (!json.is_array()) {
      ctx.Error(json, "expected a list of {\"target\", \"operation\"} entries, got " +
                          kx::content::detail::JsonTypeName(json));
      return;
    }
    // Cleared only after the type check, so a value that is not a list leaves the old calls in
    // place, while a list replaces them.
    event->PersistentCalls().clear();
    for (size_t i = 0; i < json.size(); ++i) {
      ctx.PushIndex(i);
      ReadEntry(*event, json[i], ctx);
      ctx.PopField();
    }
  }

  Json Write(const void* value) const override {
    Json out = Json::array();
    for (const auto& call : static_cast<const Click*>(value)->PersistentCalls()) {
      const kx::Component* c = call.target.Get();
      out.push_back({{"target", c ? Json(kx::content::detail::ObjectPath(c->gameObject())) : Json()},
                     {"operation", call.operation}});
    }
    return out;
  }

  void Copy(void* dst, const void* src, const kx::content::CloneContext& ctx) const override {
    auto& to = *static_cast<Click*>(dst);
    const auto& from = *static_cast<const Click*>(src);
    // The list is copied whole first, so its receivers still belong to the source until the loop
    // remaps them. A call without a receiver stays that way.
    to.PersistentCalls() = from.PersistentCalls();
    for (auto& call : to.PersistentCalls())
      if (kx::Component* c = call.target.Get()) call.target = dynamic_cast<kx::Component*>(ctx.Remap(c));
  }

 private:
  // Checks the whole entry before appending, so a rejected one leaves no call behind. Slots
  // therefore count accepted entries: if the second of three is bad, the third gets slot 1.
  void ReadEntry(Click& event, const Json& entry, kx::content::ReadContext& ctx) const {
    if (!entry.is_object() || !entry.contains("target") || !entry["target"].is_string() ||
        !entry.contains("operation") || !entry["operation"].is_string()) {
      ctx.Error(entry, "a click entry needs a \"target\" path and an \"operation\" name");
      return;
    }
    kx::OperationArg argument;
    if (entry.contains("argument") && !ReadArgument(entry["argument"], argument)) {
      ctx.Error(entry["argument"], "a click argument is a number, a bool or a string");
      return;
    }
    std::string component;
    if (entry.contains("component")) {
      if (!entry["component"].is_string()) {
        ctx.Error(entry["component"], "\"component\" names a component type");
        return;
      }
      component = entry["component"].get<std::string>();
    }
    // The entry's slot is fixed now; the receiver is bound once every object exists.
    size_t slot = event.PersistentCalls().size();
    event.AddPersistentListener(nullptr, entry["operation"].get<std::string>(), argument);
    std::string operation = entry["operation"].get<std::string>();
    // Bind runs after this method has returned, so the strings are captured by value. The event is
    // captured by reference and must stay at its address until then. A slot number, unlike a
    // pointer to the call, survives growth of the list.
    ctx.DeferReference(entry["target"], entry["target"].get<std::string>(),
                       [this, &event, slot, operation, component](kx::GameObject* go, std::string& why) {
                         return Bind(event, slot, operation, component, go, why);
                       });
  }

  bool Bind(Click& event, size_t slot, const std::string& operation, const std::string& component,
            kx::GameObject* go, std::string& why) const {
    // Another Read of the same event clears its list, which can leave an old slot past the end.
    if (slot >= event.PersistentCalls().size()) {
      why = "the click list changed while it was read";
      return false;
    }
    for (const auto& c : go->Components()) {
      const kx::content::TypeDesc* t = registry_.Of(c.get());
      // Components the registry has no description for are skipped. An empty component name
      // accepts whichever type has the operation, so component order decides between several.
      if (!t || (!component.empty() && t->name != component)) continue;
      if (!registry_.FindOperation(*t, operation)) continue;
      event.PersistentCalls()[slot].target = c.get();
      return true;
    }
    why = "\"" + go->Name() + "\" has no " + (component.empty() ? std::string("component") : component) +
          " with an operation \"" + operation + "\"";
    return false;
  }

  kx::content::Registry& registry_;
};

}  // namespace

void InstallClickListKind(kx::content::Registry& registry) {
  // A repeated call changes nothing: the name is then "click list", which does not start with
  // "unregistered".
  kx::content::KindSlot* slot = registry.Kind<Click>();
  // An unregistered record kind is the registry's placeholder for a type nobody taught it.
  if (slot->kind && slot->kind->Name().rfind("unregistered", 0) != 0) return;
  slot->kind = std::make_unique<ClickListKind>(registry);
}

}  // namespace Nimbra::UI
