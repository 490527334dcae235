#pragma once
// Named operations of components, called by content: button and slider lists, animation events,
// and messages by name. The content registry installs the invoker that knows every type.
#include <string>
#include <string_view>

namespace kx {

class Component;
class Object;

struct OperationArg {
  enum class Kind { None, Float, Int, Bool, String, Object } kind = Kind::None;
  float f = 0.0f;
  int i = 0;
  bool b = false;
  std::string s;
  Object* object = nullptr;

  static OperationArg None() { return {}; }
  static OperationArg Float(float v) {
    OperationArg a;
    a.kind = Kind::Float;
    a.f = v;
    return a;
  }
};

// Returns true when the component's type has the operation (and it ran).
using OperationInvoker = bool (*)(Component* target, std::string_view operation, const OperationArg& arg);
void SetOperationInvoker(OperationInvoker invoker);
bool InvokeOperation(Component* target, std::string_view operation, const OperationArg& arg = {});

}  // namespace kx
