// The timeline: advancing tweens and sequences, their loops, callbacks and ends.
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/tween/Tween.h"
#include "engine/tween/TweenNode.h"

namespace kx {

namespace {

// A loop shorter than the frame could otherwise spin for a very long time within one update.
constexpr int kMaxLoopsPerUpdate = 1000;

}  // namespace

// hasTarget stays set when the target is destroyed, which tells such a tween from one that was
// never tied to a target.
bool TweenEngine::TargetGone(const TweenNode* n) const { return n->hasTarget && !n->target; }

void TweenEngine::Fire(std::function<void()>& fn, bool keep) {
  if (!fn) return;
  // Moved out first: the callback may replace or clear the one that is running.
  std::function<void()> running = std::move(fn);
  fn = nullptr;
  ++busy_;
  try {
    running();
  } catch (const std::exception& e) {
    Report(settings_.safeMode ? LogLevel::Warning : LogLevel::Error,
           std::string("Tweens: a tween callback threw: ") + e.what());
  } catch (...) {
    Report(settings_.safeMode ? LogLevel::Warning : LogLevel::Error, "Tweens: a tween callback threw");
  }
  --busy_;
  // A callback needed again on the next loop goes back, unless it put a new one in its place while
  // running.
  if (keep && !fn) fn = std::move(running);
}

// One throw silences the tween for good. A root is then killed by Update; a part only stops
// writing while its sequence plays on.
void TweenEngine::Write(TweenNode* n, float eased, bool atEnd) {
  if (n->failed || TargetGone(n)) return;
  try {
    n->plug->Apply(eased, atEnd);
  } catch (const std::exception& e) {
    n->failed = true;
    Failure(n, std::string("a setter threw: ") + e.what() + "; the tween stops");
  } catch (...) {
    n->failed = true;
    Failure(n, "a setter threw; the tween stops");
  }
}

// started is set first and is not cleared by Rewind, so later loops reuse the captured start
// value.
void TweenEngine::Start(TweenNode* n) {
  n->started = true;
  if (n->isSequence || n->failed || TargetGone(n)) return;
  try {
    n->plug->Capture();
  } catch (const std::exception& e) {
    n->failed = true;
    Failure(n, std::string("a getter threw: ") + e.what() + "; the tween stops");
  } catch (...) {
    n->failed = true;
    Failure(n, "a getter threw; the tween stops");
  }
}

bool TweenEngine::Advance(TweenNode* n, float dt) {
  if (!n->started) Start(n);
  return n->isSequence ? AdvanceSequence(n, dt) : AdvanceTweener(n, dt);
}

// The remainder carries over: with a duration of 1, 3 loops and 0.5 elapsed, a step of 1.75 gives
// 2.25, which completes two loops and writes the value for 0.25.
bool TweenEngine::AdvanceTweener(TweenNode* n, float dt) {
  n->elapsed += dt;
  int guard = 0;
  while (n->elapsed >= n->duration) {
    if (n->loops >= 0 && n->completedLoops + 1 >= n->loops) {
      n->completedLoops = n->loops;
      n->elapsed = n->duration;
      Write(n, 1.0f, true);
      return true;
    }
    ++n->completedLoops;
    // A looping tween of zero length does one loop per update; going on would spin here, and the
    // division below needs a duration above zero.
    if (n->duration <= 0.0f) {
      n->elapsed = 0.0f;
      Write(n, 1.0f, true);
      return false;
    }
    n->elapsed -= n->duration;
    // Past the limit only the place within a loop is kept, which ends the while.
    if (++guard >= kMaxLoopsPerUpdate) n->elapsed = std::fmod(n->elapsed, n->duration);
  }
  Write(n, EaseValue(n->ease, n->elapsed / n->duration), false);
  return false;
}

// Plays to the end of each loop before rewinding, so nothing late on the timeline is skipped: with
// duration 2, elapsed 1.5 and dt 1, it runs to 2, rewinds, then runs to 0.5.
bool TweenEngine::AdvanceSequence(TweenNode* n, float dt) {
  float target = n->elapsed + dt;
  int guard = 0;
  for (;;) {
    float stop = std::min(target, n->duration);
    RunTo(n, stop, false);
    // A callback may have killed the sequence; its memory lasts until Flush, but it must not go on
    // or be reported as finished.
    if (!n->alive) return false;
    n->elapsed = stop;
    if (target < n->duration) return false;
    if (n->loops >= 0 && n->completedLoops + 1 >= n->loops) {
      n->completedLoops = n->loops;
      return true;
    }
    ++n->completedLoops;
    Rewind(n);
    if (!n->alive) return false;
    target -= n->duration;
    // An empty timeline loops once per update rather than forever within one.
    if (n->duration <= 0.0f) return false;
    if (++guard >= kMaxLoopsPerUpdate) target = std::fmod(target, n->duration);
  }
}

// With jump, callbacks placed on the timeline are marked done without running, while parts still
// fire their onComplete.
void TweenEngine::RunTo(TweenNode* n, float position, bool jump) {
  for (size_t i = 0; i < n->items.size(); ++i) {
    SeqItem& it = n->items[i];  // the timeline is fixed once playing, so `it` stays valid
    if (it.done) continue;
    if (it.at > position) break;
    if (!it.part) {
      it.done = true;
      if (!jump) {
        Fire(it.callback, true);
        if (!n->alive) return;
      }
      continue;
    }
    TweenNode* part = it.part;
    if (TargetGone(part)) {
      it.done = true;
      continue;
    }
    bool finished;
    if (jump) {
      JumpToEnd(part);
      finished = true;
    } else {
      // A part gets only the time it has not had yet: starting at 1 with length 2, positions 2.5
      // and 4 hand it 1.5 and then 0.5.
      float local = std::min(position - it.at, part->Length());
      finished = Advance(part, local - it.played);
      it.played = local;
    }
    if (!n->alive) return;
    if (finished) {
      it.done = true;
      Fire(part->onComplete, true);
      if (!n->alive) return;
    }
  }
}

void TweenEngine::JumpToEnd(TweenNode* n) {
  if (!n->started) Start(n);
  if (n->isSequence) {
    RunTo(n, n->duration, true);
  } else {
    Write(n, 1.0f, true);
  }
  n->elapsed = n->duration;
  if (n->loops > 0) n->completedLoops = n->loops;
}

// Goes backwards so that where two parts write the same property, the earlier start value is
// written last: after 0 to 5 and 5 to 10, it writes 5, then 0.
void TweenEngine::Rewind(TweenNode* n) {
  for (size_t i = n->items.size(); i-- > 0;) {
    SeqItem& it = n->items[i];
    bool reached = it.done || it.played > 0.0f;
    it.done = false;
    it.played = 0.0f;
    TweenNode* part = it.part;
    if (!part || !reached || !part->started) continue;
    if (part->isSequence) {
      Rewind(part);
    } else if (!part->failed && !TargetGone(part)) {
      try {
        part->plug->ApplyStart();
      } catch (const std::exception& e) {
        part->failed = true;
        Failure(part, std::string("a setter threw: ") + e.what() + "; the tween stops");
      }
    }
    part->elapsed = 0.0f;
    part->completedLoops = 0;
  }
  n->elapsed = 0.0f;
}

void TweenEngine::Finish(TweenNode* n) {
  ++busy_;
  Fire(n->onComplete, false);
  // The completion callback may have killed the tween itself; busy_ keeps the node readable for
  // this check.
  if (n->alive) KillNode(n, false, true);
  --busy_;
}

void TweenEngine::MarkDead(TweenNode* n) {
  n->alive = false;
  ++slots_[n->slot].generation;
  (n->isSequence ? sequenceCount_ : tweenCount_)--;
  for (SeqItem& it : n->items)
    if (it.part && it.part->alive) MarkDead(it.part);
}

void TweenEngine::FireKillCallbacks(TweenNode* n) {
  for (SeqItem& it : n->items)
    if (it.part) FireKillCallbacks(it.part);
  Fire(n->onKill, false);
}

void TweenEngine::KillNode(TweenNode* n, bool complete, bool callbacks) {
  if (!n->alive) return;
  // Its callbacks would most likely reach into the destroyed target.
  if (TargetGone(n)) complete = callbacks = false;
  ++busy_;
  if (complete) {
    JumpToEnd(n);
    if (n->alive) Fire(n->onComplete, false);
  }
  // Jumping to the end runs callbacks that may kill n, and entering it in pending_ twice would
  // release it twice.
  if (n->alive) {
    MarkDead(n);
    pending_.push_back(n);
    if (callbacks) FireKillCallbacks(n);
  }
  --busy_;
}

void TweenEngine::Flush() {
  if (busy_ > 0) return;
  // Dead nodes leave active_ before Release can delete them, since the test reads the node. Parts
  // leave as well and are reached through their sequence from then on.
  auto keep = std::remove_if(active_.begin(), active_.end(),
                             [](const TweenNode* n) { return !n->alive || n->parent; });
  active_.erase(keep, active_.end());
  for (TweenNode* n : pending_) Release(n);
  pending_.clear();
}

void TweenEngine::Release(TweenNode* n) {
  // Parts go first because the list of them is cleared or deleted with n.
  for (SeqItem& it : n->items)
    if (it.part) Release(it.part);
  slots_[n->slot].node = nullptr;
  freeSlots_.push_back(n->slot);
  if (settings_.recycle) {
    n->Reset();
    freeNodes_.push_back(n);
  } else {
    delete n;
  }
}

void TweenEngine::Update(float scaledDt, float unscaledDt) {
  if (updating_) {
    Report(LogLevel::Error, "Tweens: Update called from inside a tween callback; ignored");
    return;
  }
  updating_ = true;
  ++busy_;
  size_t count = active_.size();  // tweens made during this update wait for the next one
  for (size_t i = 0; i < count; ++i) {
    TweenNode* n = active_[i];
    if (!n->alive || n->parent || !n->playing) continue;
    if (TargetGone(n)) {
      KillNode(n, false, false);
      continue;
    }
    float dt = n->unscaled ? unscaledDt : scaledDt;
    // Written this way round so that NaN is refused along with zero and negative steps.
    if (!(dt > 0.0f)) continue;
    bool finished = Advance(n, dt);
    if (!n->alive) continue;
    if (n->failed && !n->isSequence)
      KillNode(n, false, true);
    else if (finished)
      Finish(n);
  }
  --busy_;
  updating_ = false;
  Flush();
}

void TweenEngine::AfterRoutines(World& world) {
  Update(world.time().deltaTime, world.time().unscaledDeltaTime);
}

}  // namespace kx
