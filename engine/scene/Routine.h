#pragma once
// Timed routines as C++20 coroutines. A routine is owned by a component and runs with the frame loop:
//
//   Routine Blink() {
//     co_await WaitForSeconds(0.5f);
//     ...
//   }
//   StartCoroutine(Blink());
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace kx {

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, Seconds, SecondsRealtime, Until };

struct RoutinePromise;

class Routine {
 public:
  using promise_type = RoutinePromise;
  using HandleType = std::coroutine_handle<RoutinePromise>;

  Routine() = default;
  explicit Routine(HandleType h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  HandleType Release() { return std::exchange(handle_, {}); }

 private:
  HandleType handle_;
};

struct RoutinePromise {
  WaitKind wait = WaitKind::None;
  float seconds = 0.0f;  // for the timed waits, from the moment of suspension
  std::function<bool()> condition;

  Routine get_return_object() { return Routine(Routine::HandleType::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception();
  // Routine frames are recycled by size, so starting a routine on a warm path takes no heap memory.
  static void* operator new(std::size_t size);
  static void operator delete(void* frame, std::size_t size) noexcept;
};

// Resumes on the next frame, after the frame calls.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::HandleType h) const noexcept { h.promise().wait = WaitKind::NextFrame; }
  void await_resume() const noexcept {}
};

// Resumes at the end of this frame, after rendering.
struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::HandleType h) const noexcept { h.promise().wait = WaitKind::EndOfFrame; }
  void await_resume() const noexcept {}
};

// Resumes on the first frame at which the given seconds of scaled time have passed.
struct WaitForSeconds {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::HandleType h) const noexcept {
    h.promise().wait = WaitKind::Seconds;
    h.promise().seconds = seconds;
  }
  void await_resume() const noexcept {}
};

// The same in unscaled time.
struct WaitForSecondsRealtime {
  float seconds;
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::HandleType h) const noexcept {
    h.promise().wait = WaitKind::SecondsRealtime;
    h.promise().seconds = seconds;
  }
  void await_resume() const noexcept {}
};

// Resumes on the first frame at which the condition holds.
struct WaitUntil {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const { return condition(); }
  void await_suspend(Routine::HandleType h) {
    h.promise().wait = WaitKind::Until;
    h.promise().condition = std::move(condition);
  }
  void await_resume() const noexcept {}
};

// Refers to a started routine; stopping a finished or stopped routine does nothing.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

}  // namespace kx
