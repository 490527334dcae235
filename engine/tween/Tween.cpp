/*
 * Implements the handles through which callers set up and control tweens; the tween state itself
 * lives in nodes held by the engine. Each call looks its node up again from slot and generation,
 * and does nothing or returns a neutral value when there is none. Setters write straight into the
 * node, while killing and building sequences go through the engine. Calls that would break a
 * parent sequence's control of its parts are reported and ignored.
 */
#include "engine/tween/Tween.h"

#include <string>

#include "engine/tween/TweenNode.h"

namespace kx {

// A default-constructed handle has no engine, so it is inactive too. Callers may use engine_
// freely once this has returned a node.
TweenNode* Tween::Node() const { return engine_ ? engine_->Resolve(slot_, generation_) : nullptr; }

bool Tween::IsActive() const { return Node() != nullptr; }

bool Tween::IsPlaying() const {
  TweenNode* n = Node();
  // Pause and Play refuse nested tweens, so the flag that counts is that of the outermost
  // sequence.
  if (!n) return false;
  while (n->parent) n = n->parent;
  return n->playing;
}

bool Tween::IsSequence() const {
  TweenNode* n = Node();
  return n && n->isSequence;
}

bool Tween::IsNested() const {
  TweenNode* n = Node();
  return n && n->parent;
}

const std::string& Tween::Id() const {
  // Returned by reference, so the empty result has to outlive the call.
  static const std::string kNone;
  TweenNode* n = Node();
  return n ? n->id : kNone;
}

float Tween::Duration() const {
  TweenNode* n = Node();
  return n ? n->duration : 0.0f;
}

float Tween::Elapsed() const {
  TweenNode* n = Node();
  return n ? n->elapsed : 0.0f;
}

int Tween::CompletedLoops() const {
  TweenNode* n = Node();
  return n ? n->completedLoops : 0;
}

Tween& Tween::SetEase(Ease ease) {
  if (TweenNode* n = Node()) {
    if (n->isSequence)
      engine_->Report(LogLevel::Warning, "Tweens: SetEase on a sequence is ignored; ease its parts instead");
    else
      n->ease = ease;
  }
  return *this;
}

Tween& Tween::SetId(std::string_view id) {
  if (TweenNode* n = Node()) n->id.assign(id);
  return *this;
}

Tween& Tween::SetUpdate(bool unscaled) {
  if (TweenNode* n = Node()) {
    if (n->parent)
      engine_->Report(LogLevel::Warning,
                      "Tweens: SetUpdate on a nested tween is ignored; it follows its sequence");
    else
      n->unscaled = unscaled;
  }
  return *this;
}

Tween& Tween::SetLoops(int loops) {
  if (TweenNode* n = Node()) {
    if (n->parent) {
      engine_->Report(LogLevel::Error, "Tweens: SetLoops on a tween already inside a sequence is ignored");
    } else if (loops < -1) {
      engine_->Report(LogLevel::Error, "Tweens: SetLoops(" + std::to_string(loops) +
                                           ") is not a loop count (use -1 for forever); ignored");
    } else {
      // The count is of total plays, so 0 is stored as 1; -1 passes through unchanged as endless.
      n->loops = loops == 0 ? 1 : loops;
    }
  }
  return *this;
}

Tween& Tween::SetTarget(Object* target) {
  if (TweenNode* n = Node()) {
    n->target.Reset(target);
    // Tells a tween that never had a target from one whose target has since been destroyed.
    // Passing null clears the flag again.
    n->hasTarget = target != nullptr;
  }
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  // Replaces any callback set earlier; they do not add up.
  if (TweenNode* n = Node()) n->onComplete = std::move(fn);
  return *this;
}

Tween& Tween::OnKill(std::function<void()> fn) {
  if (TweenNode* n = Node()) n->onKill = std::move(fn);
  return *this;
}

void Tween::Pause() {
  if (TweenNode* n = Node()) {
    if (n->parent)
      engine_->Report(LogLevel::Warning, "Tweens: Pause on a nested tween is ignored; pause its sequence");
    else
      n->playing = false;
  }
}

void Tween::Play() {
  if (TweenNode* n = Node()) {
    if (n->parent)
      engine_->Report(LogLevel::Warning, "Tweens: Play on a nested tween is ignored; play its sequence");
    else
      n->playing = true;
  }
}

void Tween::Kill(bool complete) {
  TweenNode* n = Node();
  if (!n) return;
  if (n->parent) {
    engine_->Report(LogLevel::Warning, "Tweens: Kill on a nested tween is ignored; kill its sequence");
    return;
  }
  // The last argument asks for callbacks, so OnKill runs whether or not `complete` is set. `n`
  // must not be used after this, since killed nodes are released once nothing runs.
  engine_->KillNode(n, complete, true);
  engine_->Flush();
}

Sequence& Sequence::Append(const Tween& part) {
  TweenNode* s = Node();
  if (s && engine_->Editable(s, "Append"))
    engine_->AddPart(s, s->duration, engine_->PartOf(part), nullptr, "Append");
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  TweenNode* s = Node();
  // Only the duration grows; lastInsertAt stays. With lastInsertAt 0 and duration 1, an interval
  // of 0.5 makes the next Append start at 1.5, but a Join still starts at 0.
  if (s && engine_->Editable(s, "AppendInterval"))
    s->duration += engine_->CheckDuration(seconds, "AppendInterval");
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  TweenNode* s = Node();
  // AddPart takes either a part or a callback, the other being null. `fn` is passed by address and
  // lives only until this method returns.
  if (s && engine_->Editable(s, "AppendCallback"))
    engine_->AddPart(s, s->duration, nullptr, &fn, "AppendCallback");
  return *this;
}

Sequence& Sequence::Join(const Tween& part) {
  TweenNode* s = Node();
  if (s && engine_->Editable(s, "Join"))
    engine_->AddPart(s, s->lastInsertAt, engine_->PartOf(part), nullptr, "Join");
  return *this;
}

Sequence& Sequence::Insert(float at, const Tween& part) {
  TweenNode* s = Node();
  // `at` counts from the start of the timeline, not from its end, and goes through the same check
  // as an interval's length.
  if (s && engine_->Editable(s, "Insert"))
    engine_->AddPart(s, engine_->CheckDuration(at, "Insert"), engine_->PartOf(part), nullptr, "Insert");
  return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
  TweenNode* s = Node();
  if (s && engine_->Editable(s, "InsertCallback"))
    engine_->AddPart(s, engine_->CheckDuration(at, "InsertCallback"), nullptr, &fn, "InsertCallback");
  return *this;
}

}  // namespace kx
