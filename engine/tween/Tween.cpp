#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <string>

#include "engine/tween/RichText.h"

namespace kx {

namespace {

// A loop shorter than the frame could otherwise spin for a very long time within one update.
constexpr int kMaxLoopsPerUpdate = 1000;

}  // namespace

// Reads the start value and writes the value at an eased progress.
struct Plug {
  virtual ~Plug() = default;
  virtual void Capture() = 0;
  virtual void Apply(float eased, bool atEnd) = 0;
  virtual void ApplyStart() = 0;
};

namespace {

template <class T, class Mix>
struct ValuePlug final : Plug {
  std::function<T()> get;
  std::function<void(T)> set;
  T start{};
  T end{};
  void Capture() override { start = get(); }
  void Apply(float eased, bool atEnd) override { set(atEnd ? end : Mix{}(start, end, eased)); }
  void ApplyStart() override { set(start); }
};

struct MixFloat {
  float operator()(float a, float b, float t) const { return a + (b - a) * t; }
};
struct MixVec2 {
  Vec2 operator()(Vec2 a, Vec2 b, float t) const { return a + (b - a) * t; }
};
struct MixVec3 {
  Vec3 operator()(Vec3 a, Vec3 b, float t) const { return Vec3::LerpUnclamped(a, b, t); }
};
struct MixColor {
  Color operator()(Color a, Color b, float t) const { return a + (b - a) * t; }
};
struct MixQuat {
  Quat operator()(Quat a, Quat b, float t) const { return Quat::SlerpUnclamped(a, b, t); }
};
struct MixEuler {
  Vec3 operator()(Vec3 a, Vec3 b, float t) const {
    return {a.x + Mathf::DeltaAngle(a.x, b.x) * t, a.y + Mathf::DeltaAngle(a.y, b.y) * t,
            a.z + Mathf::DeltaAngle(a.z, b.z) * t};
  }
};

// Types the end text over the start text; see TweenEngine::ToText.
struct TextPlug final : Plug {
  std::function<std::string()> get;
  std::function<void(const std::string&)> set;
  std::string start;
  std::string end;
  std::vector<uint32_t> endPrefix;  // by visible characters typed
  std::vector<uint32_t> startRest;
  std::string shown;
  int steps = 0;
  int lastStep = -1;

  void Capture() override {
    start = get ? get() : std::string();
    RichText::PrefixEnds(end, endPrefix);
    RichText::CharacterEnds(start, startRest);
    steps = std::max<int>(static_cast<int>(endPrefix.size()), static_cast<int>(startRest.size())) - 1;
    shown.reserve(start.size() + end.size());
    lastStep = -1;
  }
  void Apply(float eased, bool atEnd) override {
    int k = atEnd ? steps + 1 : std::clamp(static_cast<int>(std::floor(eased * steps)), 0, steps);
    if (k == lastStep) return;
    lastStep = k;
    if (k > steps) {
      shown.assign(end);
    } else {
      size_t typed = endPrefix[std::min<size_t>(k, endPrefix.size() - 1)];
      shown.assign(end.data(), typed);
      if (static_cast<size_t>(k) < startRest.size()) {
        size_t rest = startRest[k];
        shown.append(start.data() + rest, start.size() - rest);
      }
    }
    set(shown);
  }
  void ApplyStart() override {
    lastStep = -1;
    Apply(0.0f, false);
  }
};

}  // namespace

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

// ---- handles ----

TweenNode* Tween::Node() const { return engine_ ? engine_->Resolve(slot_, generation_) : nullptr; }

bool Tween::IsActive() const { return Node() != nullptr; }

bool Tween::IsPlaying() const {
  TweenNode* n = Node();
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
      n->loops = loops == 0 ? 1 : loops;
    }
  }
  return *this;
}

Tween& Tween::SetTarget(Object* target) {
  if (TweenNode* n = Node()) {
    n->target.Reset(target);
    n->hasTarget = target != nullptr;
  }
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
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
  if (s && engine_->Editable(s, "AppendInterval"))
    s->duration += engine_->CheckDuration(seconds, "AppendInterval");
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  TweenNode* s = Node();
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

// ---- engine ----

TweenEngine::TweenEngine() { Init(); }

TweenEngine::~TweenEngine() {
  // Parts are deleted with their sequence, so the roots are picked out before anything goes.
  std::vector<TweenNode*> stack;
  for (Slot& s : slots_)
    if (s.node && !s.node->parent) stack.push_back(s.node);
  while (!stack.empty()) {
    TweenNode* n = stack.back();
    stack.pop_back();
    for (SeqItem& it : n->items)
      if (it.part) stack.push_back(it.part);
    delete n;
  }
  for (TweenNode* n : freeNodes_) delete n;
}

TweenEngine& TweenEngine::Global() {
  static TweenEngine engine;
  return engine;
}

void TweenEngine::Init(bool recycle, bool safeMode, LogLevel logLevel, int tweenCapacity,
                       int sequenceCapacity) {
  settings_.recycle = recycle;
  settings_.safeMode = safeMode;
  settings_.logLevel = logLevel;
  if (tweenCapacity < 1 || sequenceCapacity < 0) {
    Report(LogLevel::Error, "Tweens: Init with capacities " + std::to_string(tweenCapacity) + "/" +
                                std::to_string(sequenceCapacity) + " is invalid; using 500/100");
    tweenCapacity = 500;
    sequenceCapacity = 100;
  }
  settings_.tweenCapacity = std::max(tweenCapacity, tweenCount_);
  settings_.sequenceCapacity = std::max(sequenceCapacity, sequenceCount_);
  size_t total = static_cast<size_t>(settings_.tweenCapacity + settings_.sequenceCapacity);
  slots_.reserve(total);
  freeSlots_.reserve(total);
  active_.reserve(total);
  pending_.reserve(total);
  if (recycle) freeNodes_.reserve(total);
  if (!recycle) {
    for (TweenNode* n : freeNodes_) delete n;
    freeNodes_.clear();
  }
}

void TweenEngine::Report(LogLevel level, std::string_view message) const {
  if (level < settings_.logLevel) return;
  switch (level) {
    case LogLevel::Info:
      Log::Info(message);
      break;
    case LogLevel::Warning:
      Log::Warning(message);
      break;
    case LogLevel::Error:
    case LogLevel::Exception:
      Log::Error(message);
      break;
  }
}

void TweenEngine::Failure(TweenNode* n, std::string_view what) {
  std::string msg = "Tweens: ";
  if (!n->id.empty()) msg += "tween \"" + n->id + "\": ";
  msg += what;
  Report(settings_.safeMode ? LogLevel::Warning : LogLevel::Error, msg);
}

TweenNode* TweenEngine::PartOf(const Tween& part) const {
  return part.engine_ == this ? part.Node() : nullptr;
}

TweenNode* TweenEngine::Resolve(uint32_t slot, uint32_t generation) const {
  if (slot >= slots_.size()) return nullptr;
  const Slot& s = slots_[slot];
  return s.generation == generation && s.node && s.node->alive ? s.node : nullptr;
}

Tween TweenEngine::HandleOf(TweenNode* n) { return Tween(this, n->slot, slots_[n->slot].generation); }

void TweenEngine::GrowIfFull(bool sequence) {
  int& cap = sequence ? settings_.sequenceCapacity : settings_.tweenCapacity;
  int count = sequence ? sequenceCount_ : tweenCount_;
  if (count < cap) return;
  int grown = std::max(cap * 2, cap + 1);
  Report(LogLevel::Warning, std::string("Tweens: ") + (sequence ? "sequence" : "tween") + " capacity " +
                                std::to_string(cap) + " reached; raised to " + std::to_string(grown));
  cap = grown;
  size_t total = static_cast<size_t>(settings_.tweenCapacity + settings_.sequenceCapacity);
  slots_.reserve(total);
  freeSlots_.reserve(total);
  active_.reserve(total);
  pending_.reserve(total);
  if (settings_.recycle) freeNodes_.reserve(total);
}

TweenNode* TweenEngine::NewNode(bool sequence) {
  GrowIfFull(sequence);
  TweenNode* n;
  if (!freeNodes_.empty()) {
    n = freeNodes_.back();
    freeNodes_.pop_back();
  } else {
    n = new TweenNode();
  }
  uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  slots_[slot].node = n;
  n->slot = slot;
  n->isSequence = sequence;
  n->alive = true;
  n->ease = settings_.defaultEase;
  n->unscaled = settings_.defaultUnscaled;
  (sequence ? sequenceCount_ : tweenCount_)++;
  active_.push_back(n);
  return n;
}

float TweenEngine::CheckDuration(float duration, const char* what) {
  if (std::isfinite(duration) && duration >= 0.0f) return duration;
  Report(LogLevel::Error,
         std::string("Tweens: ") + what + " was given " + std::to_string(duration) + " seconds; using 0");
  return 0.0f;
}

template <class PlugT, class T>
Tween TweenEngine::MakeValueTween(Getter<T> get, Setter<T> set, T end, float duration, const char* what) {
  if (!get || !set) {
    Report(LogLevel::Error,
           std::string("Tweens: ") + what + " needs both a getter and a setter; no tween made");
    return {};
  }
  auto plug = std::make_unique<PlugT>();
  plug->get = std::move(get);
  plug->set = std::move(set);
  plug->end = end;
  TweenNode* n = NewNode(false);
  n->duration = CheckDuration(duration, what);
  n->plug = std::move(plug);
  return HandleOf(n);
}

Tween TweenEngine::To(Getter<float> get, Setter<float> set, float end, float duration) {
  return MakeValueTween<ValuePlug<float, MixFloat>>(std::move(get), std::move(set), end, duration,
                                                    "To(float)");
}
Tween TweenEngine::To(Getter<Vec2> get, Setter<Vec2> set, Vec2 end, float duration) {
  return MakeValueTween<ValuePlug<Vec2, MixVec2>>(std::move(get), std::move(set), end, duration, "To(Vec2)");
}
Tween TweenEngine::To(Getter<Vec3> get, Setter<Vec3> set, Vec3 end, float duration) {
  return MakeValueTween<ValuePlug<Vec3, MixVec3>>(std::move(get), std::move(set), end, duration, "To(Vec3)");
}
Tween TweenEngine::To(Getter<Color> get, Setter<Color> set, Color end, float duration) {
  return MakeValueTween<ValuePlug<Color, MixColor>>(std::move(get), std::move(set), end, duration,
                                                    "To(Color)");
}
Tween TweenEngine::To(Getter<Quat> get, Setter<Quat> set, Quat end, float duration) {
  return MakeValueTween<ValuePlug<Quat, MixQuat>>(std::move(get), std::move(set), end.Normalized(), duration,
                                                  "To(Quat)");
}
Tween TweenEngine::ToEuler(Getter<Vec3> get, Setter<Vec3> set, Vec3 end, float duration) {
  return MakeValueTween<ValuePlug<Vec3, MixEuler>>(std::move(get), std::move(set), end, duration, "ToEuler");
}

Tween TweenEngine::ToText(Getter<std::string> get, TextSetter set, std::string text, float duration) {
  if (!set) {
    Report(LogLevel::Error, "Tweens: ToText needs a setter; no tween made");
    return {};
  }
  auto plug = std::make_unique<TextPlug>();
  plug->get = std::move(get);
  plug->set = std::move(set);
  plug->end = std::move(text);
  TweenNode* n = NewNode(false);
  n->duration = CheckDuration(duration, "ToText");
  n->plug = std::move(plug);
  return HandleOf(n);
}

Sequence TweenEngine::CreateSequence() {
  TweenNode* n = NewNode(true);
  return Sequence(this, n->slot, slots_[n->slot].generation);
}

bool TweenEngine::Editable(TweenNode* seq, const char* op) {
  if (seq->parent) {
    Report(LogLevel::Error,
           std::string("Tweens: ") + op + " on a sequence already inside another one is ignored");
    return false;
  }
  if (seq->started) {
    Report(LogLevel::Error,
           std::string("Tweens: ") + op + " on a sequence that has started playing is ignored");
    return false;
  }
  return true;
}

bool TweenEngine::AddPart(TweenNode* seq, float at, TweenNode* part, std::function<void()>* callback,
                          const char* op) {
  SeqItem item;
  item.at = at;
  float length = 0.0f;
  if (callback) {
    item.callback = std::move(*callback);
  } else {
    std::string problem;
    if (!part)
      problem = "a tween that is no longer active (or belongs to another engine)";
    else if (part == seq)
      problem = "the sequence itself";
    else if (part->parent)
      problem = "a tween already inside a sequence";
    else if (part->started || part->elapsed > 0.0f)
      problem = "a tween that has started playing";
    if (!problem.empty()) {
      Report(LogLevel::Error, std::string("Tweens: ") + op + " was given " + problem + "; ignored");
      return false;
    }
    if (part->loops < 0) {
      Report(LogLevel::Warning,
             std::string("Tweens: ") + op + ": an endless tween inside a sequence plays once");
      part->loops = 1;
    }
    part->parent = seq;
    part->playing = true;
    item.part = part;
    length = part->Length();
  }
  auto pos = std::upper_bound(seq->items.begin(), seq->items.end(), at,
                              [](float t, const SeqItem& it) { return t < it.at; });
  seq->items.insert(pos, std::move(item));
  seq->duration = std::max(seq->duration, at + length);
  seq->lastInsertAt = at;
  return true;
}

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
  if (keep && !fn) fn = std::move(running);
}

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
    if (n->duration <= 0.0f) {
      n->elapsed = 0.0f;
      Write(n, 1.0f, true);
      return false;
    }
    n->elapsed -= n->duration;
    if (++guard >= kMaxLoopsPerUpdate) n->elapsed = std::fmod(n->elapsed, n->duration);
  }
  Write(n, EaseValue(n->ease, n->elapsed / n->duration), false);
  return false;
}

bool TweenEngine::AdvanceSequence(TweenNode* n, float dt) {
  float target = n->elapsed + dt;
  int guard = 0;
  for (;;) {
    float stop = std::min(target, n->duration);
    RunTo(n, stop, false);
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
  if (n->alive) {
    MarkDead(n);
    pending_.push_back(n);
    if (callbacks) FireKillCallbacks(n);
  }
  --busy_;
}

void TweenEngine::Flush() {
  if (busy_ > 0) return;
  auto keep = std::remove_if(active_.begin(), active_.end(),
                             [](const TweenNode* n) { return !n->alive || n->parent; });
  active_.erase(keep, active_.end());
  for (TweenNode* n : pending_) Release(n);
  pending_.clear();
}

void TweenEngine::Release(TweenNode* n) {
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

int TweenEngine::PlayingCount() const {
  int count = 0;
  for (const TweenNode* n : active_)
    if (n->alive && !n->parent && n->playing) ++count;
  return count;
}

void TweenEngine::PauseAll() {
  for (TweenNode* n : active_)
    if (n->alive && !n->parent) n->playing = false;
}

void TweenEngine::PlayAll() {
  for (TweenNode* n : active_)
    if (n->alive && !n->parent) n->playing = true;
}

int TweenEngine::KillAll(bool complete) {
  ++busy_;
  int killed = 0;
  size_t count = active_.size();
  for (size_t i = 0; i < count; ++i) {
    TweenNode* n = active_[i];
    if (!n->alive || n->parent) continue;
    KillNode(n, complete, true);
    ++killed;
  }
  --busy_;
  Flush();
  return killed;
}

int TweenEngine::KillById(std::string_view id, bool complete) {
  ++busy_;
  int killed = 0;
  size_t count = active_.size();
  for (size_t i = 0; i < count; ++i) {
    TweenNode* n = active_[i];
    if (!n->alive || n->parent || n->id != id) continue;
    KillNode(n, complete, true);
    ++killed;
  }
  --busy_;
  Flush();
  return killed;
}

int TweenEngine::PauseById(std::string_view id) {
  int count = 0;
  for (TweenNode* n : active_)
    if (n->alive && !n->parent && n->id == id) {
      n->playing = false;
      ++count;
    }
  return count;
}

int TweenEngine::PlayById(std::string_view id) {
  int count = 0;
  for (TweenNode* n : active_)
    if (n->alive && !n->parent && n->id == id) {
      n->playing = true;
      ++count;
    }
  return count;
}

}  // namespace kx
