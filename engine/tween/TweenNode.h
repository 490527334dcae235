#pragma once
// Private to engine/tween: what a Tween or Sequence handle leads to, kept in the engine's pool.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/tween/Tween.h"

namespace kx {

// Reads the start value and writes the value at an eased progress.
struct Plug {
  virtual ~Plug() = default;
  virtual void Capture() = 0;
  virtual void Apply(float eased, bool atEnd) = 0;
  virtual void ApplyStart() = 0;
};

struct SeqItem {
  float at = 0.0f;
  float played = 0.0f;        // time already given to the part in this loop
  TweenNode* part = nullptr;  // or a callback
  std::function<void()> callback;
  bool done = false;
};

struct TweenNode {
  bool isSequence = false;
  uint32_t slot = 0;
  bool alive = false;
  bool playing = true;
  bool started = false;
  bool failed = false;  // a setter threw; nothing more is written
  bool unscaled = false;
  Ease ease = Ease::Linear;
  int loops = 1;
  int completedLoops = 0;
  float duration = 0.0f;
  float elapsed = 0.0f;
  float lastInsertAt = 0.0f;
  std::string id;
  std::function<void()> onComplete;
  std::function<void()> onKill;
  Handle<Object> target;
  bool hasTarget = false;
  TweenNode* parent = nullptr;
  std::unique_ptr<Plug> plug;
  std::vector<SeqItem> items;  // ordered by start time, then by insertion

  float Length() const { return duration * static_cast<float>(std::max(loops, 1)); }

  void Reset() {
    isSequence = false;
    alive = false;
    playing = true;
    started = false;
    failed = false;
    unscaled = false;
    ease = Ease::Linear;
    loops = 1;
    completedLoops = 0;
    duration = 0.0f;
    elapsed = 0.0f;
    lastInsertAt = 0.0f;
    id.clear();
    onComplete = nullptr;
    onKill = nullptr;
    target.Reset();
    hasTarget = false;
    parent = nullptr;
    plug.reset();
    items.clear();
  }
};

}  // namespace kx
