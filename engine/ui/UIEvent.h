#pragma once
// Callback lists of the UI controls: code listeners plus entries bound in content (a target component,
// a named operation and a fixed argument, or the event's own value).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Operations.h"

namespace kx {

namespace detail {
inline OperationArg ToOperationArg(float v) { return OperationArg::Float(v); }
inline OperationArg ToOperationArg(int v) {
  OperationArg a;
  a.kind = OperationArg::Kind::Int;
  a.i = v;
  return a;
}
inline OperationArg ToOperationArg(bool v) {
  OperationArg a;
  a.kind = OperationArg::Kind::Bool;
  a.b = v;
  return a;
}
inline OperationArg ToOperationArg(const std::string& v) {
  OperationArg a;
  a.kind = OperationArg::Kind::String;
  a.s = v;
  return a;
}
// Logs a bound entry whose target is gone or has no such operation.
void ReportBrokenCall(const Component* target, const std::string& operation);
}  // namespace detail

using ListenerId = int;

template <class... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;

  // An entry bound in content. With passValue set, the event's own value replaces `argument`.
  struct PersistentCall {
    Handle<Component> target;
    std::string operation;
    OperationArg argument;
    bool passValue = false;
  };

  ListenerId AddListener(Listener fn) {
    listeners_.push_back({nextId_, std::move(fn)});
    return nextId_++;
  }
  void RemoveListener(ListenerId id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
      if (it->id == id) {
        listeners_.erase(it);
        return;
      }
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t ListenerCount() const { return listeners_.size(); }

  void AddPersistentListener(Component* target, std::string operation, OperationArg argument = {}) {
    persistent_.push_back({Handle<Component>(target), std::move(operation), std::move(argument), false});
  }
  // The event's value (float, int, bool or string) becomes the operation's argument.
  void AddDynamicPersistentListener(Component* target, std::string operation) {
    persistent_.push_back({Handle<Component>(target), std::move(operation), {}, true});
  }
  std::vector<PersistentCall>& PersistentCalls() { return persistent_; }
  const std::vector<PersistentCall>& PersistentCalls() const { return persistent_; }

  // Content entries first, then code listeners. A listener may add or remove listeners while it runs;
  // the change applies from the next invocation.
  void Invoke(Args... args) const {
    for (const PersistentCall& call : persistent_) {
      Component* target = call.target.Get();
      bool ok = false;
      if (target) {
        if constexpr (sizeof...(Args) == 1) {
          ok = call.passValue ? InvokeOperation(target, call.operation, detail::ToOperationArg(args...))
                              : InvokeOperation(target, call.operation, call.argument);
        } else {
          ok = InvokeOperation(target, call.operation, call.argument);
        }
      }
      if (!ok) detail::ReportBrokenCall(target, call.operation);
    }
    if (listeners_.empty()) return;
    std::vector<Entry> snapshot = listeners_;
    for (const Entry& e : snapshot)
      if (e.fn) e.fn(args...);
  }

 private:
  struct Entry {
    ListenerId id;
    Listener fn;
  };
  std::vector<Entry> listeners_;
  std::vector<PersistentCall> persistent_;
  ListenerId nextId_ = 1;
};

}  // namespace kx
