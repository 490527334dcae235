#pragma once
// Named multicast events. A callback is a bound operation: a target object (or none, for a free
// function) and the operation to run on it; two callbacks are equal when both match, so a subscriber
// can remove an entry with a freshly made callback.
#include <cstddef>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Nimbra {

template <class... Args>
class Callback {
 public:
  Callback() = default;

  template <class C, class T>
  static Callback Bind(T* target, void (C::*fn)(Args...)) {
    return Make<C>(static_cast<C*>(target), fn, &InvokeMember<C, void (C::*)(Args...)>);
  }
  template <class C, class T>
  static Callback Bind(const T* target, void (C::*fn)(Args...) const) {
    return Make<C>(const_cast<C*>(static_cast<const C*>(target)), fn,
                   &InvokeMember<C, void (C::*)(Args...) const>);
  }
  static Callback Bind(void (*fn)(Args...)) {
    Callback cb;
    std::memcpy(cb.storage_, &fn, sizeof fn);
    cb.invoke_ = &InvokeFree;
    return cb;
  }

  void operator()(Args... args) const { invoke_(*this, args...); }
  explicit operator bool() const { return invoke_ != nullptr; }
  const void* Target() const { return target_; }

  bool operator==(const Callback& o) const {
    return target_ == o.target_ && invoke_ == o.invoke_ &&
           std::memcmp(storage_, o.storage_, sizeof storage_) == 0;
  }

 private:
  struct Probe {};
  using Invoker = void (*)(const Callback&, Args...);
  static constexpr size_t kStorage = sizeof(void(Probe::*)());

  template <class C, class M>
  static Callback Make(C* target, M fn, Invoker invoker) {
    static_assert(sizeof(M) <= kStorage, "member-function pointer too large for a callback");
    Callback cb;
    cb.target_ = target;
    std::memcpy(cb.storage_, &fn, sizeof fn);
    cb.invoke_ = invoker;
    return cb;
  }
  template <class C, class M>
  static void InvokeMember(const Callback& cb, Args... args) {
    M fn;
    std::memcpy(&fn, cb.storage_, sizeof fn);
    (static_cast<C*>(cb.target_)->*fn)(args...);
  }
  static void InvokeFree(const Callback& cb, Args... args) {
    void (*fn)(Args...);
    std::memcpy(&fn, cb.storage_, sizeof fn);
    fn(args...);
  }

  void* target_ = nullptr;
  Invoker invoke_ = nullptr;
  alignas(void*) unsigned char storage_[kStorage] = {};
};

class IEvent {
 public:
  constexpr explicit IEvent(std::string_view name) : name_(name) {}
  IEvent(const IEvent&) = delete;
  IEvent& operator=(const IEvent&) = delete;

  std::string_view name() const { return name_; }
  virtual size_t SubscriberCount() const = 0;
  virtual void Clear() = 0;

  // Logs the duplicate as an exception record; the caller goes on.
  void ThrowSubscribeException() const;

 protected:
  constexpr ~IEvent() = default;

 private:
  std::string_view name_;
};

// Event<> has no arguments; Event<T>, Event<T1, T2> and Event<T1, T2, T3> pass their values to
// every subscriber of a call.
template <class... Args>
class Event final : public IEvent {
 public:
  using CallbackType = Callback<Args...>;

  constexpr explicit Event(std::string_view name) : IEvent(name) {}

  // Appends the callback, after logging when it is already there (it is appended all the same).
  Event& operator+=(const CallbackType& cb) {
    DoubleSubscriptionCheck(cb);
    subscribers_.push_back(cb);
    return *this;
  }
  // Removes the oldest equal entry; nothing happens when there is none.
  Event& operator-=(const CallbackType& cb) {
    for (size_t i = 0; i < subscribers_.size(); ++i)
      if (subscribers_[i] == cb) {
        subscribers_.erase(subscribers_.begin() + static_cast<std::ptrdiff_t>(i));
        // Calls under way keep their place: an entry they have yet to visit moved down by one.
        for (CallFrame* f = calls_; f; f = f->outer)
          if (i < f->pending) --f->pending;
        break;
      }
    return *this;
  }

  template <class T, class C>
  void Subscribe(T* target, void (C::*fn)(Args...)) {
    *this += CallbackType::template Bind<C>(target, fn);
  }
  template <class T, class C>
  void Subscribe(const T* target, void (C::*fn)(Args...) const) {
    *this += CallbackType::template Bind<C>(target, fn);
  }
  void Subscribe(void (*fn)(Args...)) { *this += CallbackType::Bind(fn); }
  template <class T, class C>
  void Unsubscribe(T* target, void (C::*fn)(Args...)) {
    *this -= CallbackType::template Bind<C>(target, fn);
  }
  template <class T, class C>
  void Unsubscribe(const T* target, void (C::*fn)(Args...) const) {
    *this -= CallbackType::template Bind<C>(target, fn);
  }
  void Unsubscribe(void (*fn)(Args...)) { *this -= CallbackType::Bind(fn); }

  void DoubleSubscriptionCheck(const CallbackType& cb) const {
    for (const auto& s : subscribers_)
      if (s == cb) {
        ThrowSubscribeException();
        return;
      }
  }

  // Newest first, re-reading the list at each step: an entry added during the call waits for the
  // next one, and an entry removed before its turn is not run. Every other entry runs exactly once,
  // however the handlers change the list. Exceptions of subscribers reach the caller.
  void Call(Args... args) {
    if (subscribers_.empty()) return;
    CallFrame frame{subscribers_.size(), calls_};
    FrameGuard guard{this, &frame};
    while (frame.pending > 0) {
      --frame.pending;
      CallbackType cb = subscribers_[frame.pending];  // the list may grow and move during the call
      cb(args...);
    }
  }

  bool Contains(const CallbackType& cb) const {
    for (const auto& s : subscribers_)
      if (s == cb) return true;
    return false;
  }
  const std::vector<CallbackType>& Subscribers() const { return subscribers_; }
  size_t SubscriberCount() const override { return subscribers_.size(); }
  void Clear() override {
    subscribers_.clear();
    for (CallFrame* f = calls_; f; f = f->outer) f->pending = 0;
  }

 private:
  // One per call under way (calls nest when a handler raises the same event): the entries below
  // `pending` have not been visited yet.
  struct CallFrame {
    size_t pending;
    CallFrame* outer;
  };
  struct FrameGuard {
    Event* event;
    CallFrame* frame;
    FrameGuard(Event* e, CallFrame* f) : event(e), frame(f) { e->calls_ = f; }
    ~FrameGuard() { event->calls_ = frame->outer; }
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;
  };

  std::vector<CallbackType> subscribers_;
  CallFrame* calls_ = nullptr;
};

// A bound operation for += and -=, as in `Events::PlayerDied += Bind(this, &Screen::Hide)`.
template <class T, class C, class... Args>
Callback<Args...> Bind(T* target, void (C::*fn)(Args...)) {
  return Callback<Args...>::template Bind<C>(target, fn);
}
template <class T, class C, class... Args>
Callback<Args...> Bind(const T* target, void (C::*fn)(Args...) const) {
  return Callback<Args...>::template Bind<C>(target, fn);
}
template <class... Args>
Callback<Args...> Bind(void (*fn)(Args...)) {
  return Callback<Args...>::Bind(fn);
}

}  // namespace Nimbra
