/*
 * Pairs a raw pointer with a small counted token, so a handle can tell whether its object still
 * lives without touching the object. Get gives the pointer only while the token says alive. The
 * count is a plain integer, so handles to one object must not be copied or dropped on several
 * threads at once.
 */
#pragma once
// Weak handles to engine objects. A handle reads as none once its object is destroyed.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace kx {

// Shared between an engine object and the handles to it; outlives the object while handles exist.
struct LifeToken {
  uint32_t refs = 1;  // the object's own reference plus one per handle
  bool alive = true;
  void Retain() { ++refs; }
  // May delete the token, so the caller must not use it afterwards.
  void Release() {
    if (--refs == 0) delete this;
  }
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  LifeToken* Token() const { return token_; }
  int InstanceId() const { return id_; }

 private:
  LifeToken* token_;
  int id_;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* p) { Reset(p); }
  Handle(const Handle& o) : ptr_(o.ptr_), token_(o.token_) {
    if (token_) token_->Retain();
  }
  Handle(Handle&& o) noexcept : ptr_(o.ptr_), token_(o.token_) {
    o.ptr_ = nullptr;
    o.token_ = nullptr;
  }
  // Goes through Get, so a handle to a destroyed object converts to an empty one.
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& o) {
    Reset(o.Get());
  }
  ~Handle() {
    if (token_) token_->Release();
  }
  Handle& operator=(const Handle& o) {
    if (this != &o) {
      if (o.token_) o.token_->Retain();
      if (token_) token_->Release();
      ptr_ = o.ptr_;
      token_ = o.token_;
    }
    return *this;
  }
  Handle& operator=(Handle&& o) noexcept {
    if (this != &o) {
      if (token_) token_->Release();
      ptr_ = o.ptr_;
      token_ = o.token_;
      o.ptr_ = nullptr;
      o.token_ = nullptr;
    }
    return *this;
  }
  Handle& operator=(T* p) {
    Reset(p);
    return *this;
  }

  T* Get() const { return token_ && token_->alive ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  // Compares live targets: handles to two different destroyed objects are equal, as both read as
  // none.
  bool operator==(const Handle& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

  // p must be null or a live object, because its token is read here. Retaining first keeps the
  // count from dipping when p is already the target.
  void Reset(T* p = nullptr) {
    LifeToken* t = p ? static_cast<const Object*>(p)->Token() : nullptr;
    if (t) t->Retain();
    if (token_) token_->Release();
    ptr_ = p;
    token_ = t;
  }

 private:
  T* ptr_ = nullptr;
  LifeToken* token_ = nullptr;
};

}  // namespace kx
