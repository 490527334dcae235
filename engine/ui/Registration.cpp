/*
 * Describes the UI types to the content registry: value kinds for event lists, names for enum
 * values, and the fields and properties of the components. The event kind converts between a JSON
 * list and the persistent calls of a UIEvent, and copies them for clones; listeners added from
 * code are not touched. Reading has two stages: the operation and argument are stored at once,
 * while the target is bound later through a deferred reference. The kinds keep a reference to the
 * registry, which must outlive them.
 */
#include "engine/content/RegisterEngine.h"
#include "engine/content/ValueKinds.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UIEvent.h"

namespace kx::content {

namespace {
// A control's content-bound calls: [{"target": path, "component": type, "operation": name,
// "argument": value} or {..., "passValue": true}].
template <class... Args>
class UIEventKind final : public ValueKind {
 public:
  // Type names, operations and base types are looked up here while reading and writing, so the
  // registry is held for the life of the kind.
  explicit UIEventKind(Registry& r) : registry_(r) {}
  std::string Name() const override { return "event list"; }
  // Anything but an array is reported and leaves the existing calls as they were. An array
  // replaces them all, and an empty one clears the list.
  void Read(void* value, const Json& json, ReadContext& ctx) const override {
    auto* ev = static_cast<UIEvent<Args...>*>(value);
    if (!json.is_array()) {
      ctx.Error(json, "expected a list of calls, got " + detail::JsonTypeName(json));
      return;
    }
    ev->PersistentCalls().clear();
    // The list gets its final size before any entry is read, because deferred references keep the
    // address of their entry. A rejected entry keeps its slot, so JSON index i stays call index i.
    ev->PersistentCalls().resize(json.size());
    for (size_t i = 0; i < json.size(); ++i) {
      const Json& c = json[i];
      // The index is on the path while the entry is read, so errors can point at it. The early
      // returns are inside the inner Read, so the pop still runs after a bad entry.
      ctx.PushIndex(i);
      Read(ev, i, c, ctx);
      ctx.PopField();
    }
  }
  Json Write(const void* value) const override {
    Json out = Json::array();
    for (auto& call : static_cast<const UIEvent<Args...>*>(value)->PersistentCalls()) {
      Json c = {{"operation", call.operation}};
      // A pointer means nothing in content, so the target goes out as an object path plus the type
      // name of the component on it.
      if (Component* t = call.target.Get()) {
        c["target"] = detail::ObjectPath(t->gameObject());
        c["component"] = std::string(registry_.TypeNameOf(t));
      }
      // False is the default, so the key is written only when it is set.
      if (call.passValue) c["passValue"] = true;
      // Int and Float go out as different JSON number types, which Read tells apart again. An
      // entry without an argument gets no key.
      switch (call.argument.kind) {
        case OperationArg::Kind::Float:
          c["argument"] = call.argument.f;
          break;
        case OperationArg::Kind::Int:
          c["argument"] = call.argument.i;
          break;
        case OperationArg::Kind::Bool:
          c["argument"] = call.argument.b;
          break;
        case OperationArg::Kind::String:
          c["argument"] = call.argument.s;
          break;
        default:
          break;
      }
      out.push_back(std::move(c));
    }
    return out;
  }
  // The calls are copied whole, then each live target is passed through the clone context, so a
  // call aimed at a cloned component can follow it to the copy. Without that step the copied
  // control would still drive the original.
  void Copy(void* dst, const void* src, const CloneContext& ctx) const override {
    auto& d = static_cast<UIEvent<Args...>*>(dst)->PersistentCalls();
    d = static_cast<const UIEvent<Args...>*>(src)->PersistentCalls();
    for (auto& call : d)
      if (Component* t = call.target.Get()) call.target = static_cast<Component*>(ctx.Remap(t));
  }

 private:
  void Read(UIEvent<Args...>* ev, size_t index, const Json& c, ReadContext& ctx) const {
    // The presence of each key is tested before its value is read, because a const JSON object
    // cannot supply a missing key. The order within each pair of tests matters.
    if (!c.is_object() || !c.contains("operation") || !c["operation"].is_string() || !c.contains("target") ||
        !c["target"].is_string() || !c.contains("component") || !c["component"].is_string()) {
      ctx.Error(c, "a call is {\"target\": path, \"component\": type, \"operation\": name}");
      return;
    }
    auto& call = ev->PersistentCalls()[index];
    call.operation = c["operation"].get<std::string>();
    std::string typeName = c["component"].get<std::string>();
    const TypeDesc* type = registry_.Find(typeName);
    if (!type) {
      ctx.Error(c["component"], "unknown component type \"" + typeName + "\"");
      return;
    }
    // The operation is checked against the named type while reading, so a misspelled name is
    // reported at its place in the content rather than when the control is used.
    if (!registry_.FindOperation(*type, call.operation)) {
      ctx.Error(c["operation"], typeName + " has no operation \"" + call.operation + "\"");
      return;
    }
    // Walking over the keys, rather than asking for the known ones, is what exposes misspelled
    // keys. A known key with a value of the wrong type ends in the same error, such as passValue
    // given as a string.
    for (auto it = c.begin(); it != c.end(); ++it) {
      const std::string& k = it.key();
      const Json& v = it.value();
      if (k == "target" || k == "component" || k == "operation") continue;
      if (k == "passValue" && v.is_boolean()) {
        call.passValue = v.get<bool>();
      } else if (k == "argument" && v.is_number_integer()) {
        // Integers also count as numbers, so this case must come before the general one: 3 becomes
        // Int, 2.5 becomes Float. The float member is filled too, so 3 can also be read as 3.0.
        call.argument.kind = OperationArg::Kind::Int;
        call.argument.i = v.get<int>();
        call.argument.f = static_cast<float>(call.argument.i);
      } else if (k == "argument" && v.is_number()) {
        call.argument = OperationArg::Float(v.get<float>());
      } else if (k == "argument" && v.is_boolean()) {
        call.argument.kind = OperationArg::Kind::Bool;
        call.argument.b = v.get<bool>();
      } else if (k == "argument" && v.is_string()) {
        call.argument.kind = OperationArg::Kind::String;
        call.argument.s = v.get<std::string>();
      } else {
        ctx.Error(v, "unknown or ill-typed key \"" + k + "\" in a call");
      }
    }
    // The vector is complete before references bind, so the element stays put.
    const Registry& reg = registry_;
    // The callback holds references to the entry and the registry, so until it has run the call
    // list must not be resized or destroyed. Entries rejected above never get this far and keep no
    // target.
    ctx.DeferReference(c["target"], c["target"].get<std::string>(),
                       [&call, type, &reg](GameObject* go, std::string& why) {
                         for (auto& comp : go->Components())
                           for (const TypeDesc* d = reg.Of(comp.get()); d; d = reg.Base(*d))
                             if (d == type) {
                               call.target = comp.get();
                               return true;
                             }
                         why = "\"" + go->Name() + "\" has no " + type->name;
                         return false;
                       });
  }
  Registry& registry_;
};
}  // namespace

// Value kinds and enums are registered ahead of the components whose fields use them, and Graphic
// and Selectable ahead of the types that name them as base. New types should keep that order.
void RegisterUiTypes(Registry& r) {
  // A kind covers one event signature, so a control whose event carries another value type needs
  // its own line here.
  r.Kind<UIEvent<>>()->kind = std::make_unique<UIEventKind<>>(r);
  r.Kind<UIEvent<bool>>()->kind = std::make_unique<UIEventKind<bool>>(r);
  r.Kind<UIEvent<float>>()->kind = std::make_unique<UIEventKind<float>>(r);
  r.Enum<Canvas::RenderMode>("Canvas.RenderMode",
                             {{"ScreenSpaceOverlay", Canvas::RenderMode::ScreenSpaceOverlay},
                              {"ScreenSpaceCamera", Canvas::RenderMode::ScreenSpaceCamera},
                              {"WorldSpace", Canvas::RenderMode::WorldSpace}});
  r.Enum<CanvasScaler::ScaleMode>("CanvasScaler.ScaleMode",
                                  {{"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
                                   {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize}});
  r.Enum<Image::Type>("Image.Type", {{"Simple", Image::Type::Simple}, {"Filled", Image::Type::Filled}});
  r.Enum<Image::FillMethod>("Image.FillMethod", {{"Horizontal", Image::FillMethod::Horizontal},
                                                 {"Vertical", Image::FillMethod::Vertical},
                                                 {"Radial360", Image::FillMethod::Radial360}});
  r.Enum<Text::FontStyle>("Text.FontStyle",
                          {{"Normal", Text::FontStyle::Normal}, {"Bold", Text::FontStyle::Bold}});
  r.Enum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                    {"UpperCenter", TextAnchor::UpperCenter},
                                    {"UpperRight", TextAnchor::UpperRight},
                                    {"MiddleLeft", TextAnchor::MiddleLeft},
                                    {"MiddleCenter", TextAnchor::MiddleCenter},
                                    {"MiddleRight", TextAnchor::MiddleRight},
                                    {"LowerLeft", TextAnchor::LowerLeft},
                                    {"LowerCenter", TextAnchor::LowerCenter},
                                    {"LowerRight", TextAnchor::LowerRight}});
  r.Enum<Slider::Direction>("Slider.Direction", {{"LeftToRight", Slider::Direction::LeftToRight},
                                                 {"RightToLeft", Slider::Direction::RightToLeft},
                                                 {"BottomToTop", Slider::Direction::BottomToTop},
                                                 {"TopToBottom", Slider::Direction::TopToBottom}});

  // The canvas's computed scale and size are not listed, since LayoutCanvasRoot derives them from
  // the screen.
  r.Component<Canvas>("Canvas")
      .Field("renderMode", &Canvas::renderMode)
      .Field("sortingOrder", &Canvas::sortingOrder);
  r.Component<CanvasScaler>("CanvasScaler")
      .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
      .Field("scaleFactor", &CanvasScaler::scaleFactor)
      .Field("referenceResolution", &CanvasScaler::referenceResolution)
      .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  // Image and Text name this type as their base, so a call may give "Graphic" as its component and
  // bind to either.
  r.Component<Graphic>("Graphic")
      .Field("color", &Graphic::color)
      .Field("raycastTarget", &Graphic::raycastTarget);
  // fillAmount goes through its getter and setter, while the other entries are bound directly to
  // members.
  r.Component<Image>("Image", "Graphic")
      .Field("sprite", &Image::sprite)
      .Field("type", &Image::type)
      .Field("fillMethod", &Image::fillMethod)
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("fillClockwise", &Image::fillClockwise)
      .Field("preserveAspect", &Image::preserveAspect)
      .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount);
  r.Component<Text>("Text", "Graphic")
      .Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment)
      .Field("fontStyle", &Text::fontStyle)
      .Field("supportRichText", &Text::supportRichText)
      .Field("horizontalWrap", &Text::horizontalWrap)
      .Field("verticalTruncate", &Text::verticalTruncate)
      .Field("resizeTextForBestFit", &Text::resizeTextForBestFit)
      .Field("resizeTextMinSize", &Text::resizeTextMinSize)
      .Field("resizeTextMaxSize", &Text::resizeTextMaxSize)
      .Field("lineSpacing", &Text::lineSpacing);
  r.Component<Selectable>("Selectable")
      .Field("interactable", &Selectable::interactable)
      .Field("targetGraphic", &Selectable::targetGraphic);
  r.Component<Button>("Button", "Selectable").Field("onClick", &Button::onClick);
  // The setter is the one without notification, so that loading a saved state does not run the
  // calls in onValueChanged.
  r.Component<Toggle>("Toggle", "Selectable")
      .Field("graphic", &Toggle::graphic)
      .Field("onValueChanged", &Toggle::onValueChanged)
      .Property("isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify);
  // The range and wholeNumbers stand ahead of value, which has a meaning only within them: 50 fits
  // a range of 0 to 100 but not one of 0 to 1. Value also uses the setter without notification.
  r.Component<Slider>("Slider", "Selectable")
      .Field("fillRect", &Slider::fillRect)
      .Field("handleRect", &Slider::handleRect)
      .Field("direction", &Slider::direction)
      .Field("onValueChanged", &Slider::onValueChanged)
      .Property("minValue", &Slider::minValue, &Slider::SetMinValue)
      .Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue)
      .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers)
      .Property("value", &Slider::value, &Slider::SetValueWithoutNotify);
}

}  // namespace kx::content
