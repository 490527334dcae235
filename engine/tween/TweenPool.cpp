// The engine's pool of tween nodes: making, recycling and finding them by handle, and the
// engine-wide controls.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/tween/RichText.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenNode.h"

namespace kx {

namespace {

// Capture runs when the tween first advances, so the start is the value held at that moment, not
// at creation. The last write passes end itself, because a + (b - a) * 1 need not give exactly b
// in floats.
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

// The progress is not clamped, so an eased value above 1 overshoots: from 10 to 20 at 1.1 gives
// 21.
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
// Each axis turns through the shorter arc. From 350 to 10 the difference is 20, so halfway gives
// 360 rather than 180; the last write is then the plain end, 10, which is the same angle as 370.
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
  // Byte positions: entry k here is how much of end shows after k steps, and entry k of startRest
  // is where the still visible tail of start begins.
  std::vector<uint32_t> endPrefix;  // by visible characters typed
  std::vector<uint32_t> startRest;
  std::string shown;
  int steps = 0;
  // Step last handed to the setter; -1 makes the next Apply write whatever it computes.
  int lastStep = -1;

  void Capture() override {
    start = get ? get() : std::string();
    RichText::PrefixEnds(end, endPrefix);
    RichText::CharacterEnds(start, startRest);
    // Entry 0 stands for nothing typed, hence the minus one. The longer text sets the pace: 5
    // entries for the end and 8 for the start give 7 steps.
    steps = std::max<int>(static_cast<int>(endPrefix.size()), static_cast<int>(startRest.size())) - 1;
    shown.reserve(start.size() + end.size());
    lastStep = -1;
  }
  void Apply(float eased, bool atEnd) override {
    // With 7 steps an eased 0.5 gives floor(3.5) = 3. The clamp keeps an overshooting ease inside
    // the tables, and steps + 1 is kept for the finished text, so that it is written even if step
    // 7 was already shown.
    int k = atEnd ? steps + 1 : std::clamp(static_cast<int>(std::floor(eased * steps)), 0, steps);
    if (k == lastStep) return;
    lastStep = k;
    if (k > steps) {
      shown.assign(end);
    } else {
      // When the end text is the shorter one, its prefix stops growing at the last entry while the
      // rest of the start text goes on shrinking.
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
    // Forgetting the last step forces the write even if step 0 was the last one shown.
    lastStep = -1;
    Apply(0.0f, false);
  }
};

}  // namespace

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
  // Spare nodes have no slot pointing at them, so the loop above did not reach them.
  for (TweenNode* n : freeNodes_) delete n;
}

TweenEngine& TweenEngine::Global() {
  static TweenEngine engine;
  return engine;
}

// May be called again while tweens are alive: the settings are replaced and live nodes stay. The
// log level is stored before the capacities are checked, so the error report already follows it.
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
  // The capacities do not drop below what is in use: asking for 200 with 300 tweens alive gives
  // 300.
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

// A slot number from another engine could match an unrelated node here, so a foreign handle counts
// as no tween.
TweenNode* TweenEngine::PartOf(const Tween& part) const {
  return part.engine_ == this ? part.Node() : nullptr;
}

// MarkDead raises the slot's generation, so a handle made at generation 7 stops resolving once the
// slot is at 8, even after the slot is given to a new tween.
TweenNode* TweenEngine::Resolve(uint32_t slot, uint32_t generation) const {
  if (slot >= slots_.size()) return nullptr;
  const Slot& s = slots_[slot];
  return s.generation == generation && s.node && s.node->alive ? s.node : nullptr;
}

Tween TweenEngine::HandleOf(TweenNode* n) { return Tween(this, n->slot, slots_[n->slot].generation); }

// The capacity is a reservation that grows on demand, not a limit that refuses tweens: 500 becomes
// 1000. A sequence capacity of 0 cannot double, so cap + 1 takes it to 1.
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
    // The slot keeps its raised generation, which is what tells the new tween's handles from the
    // old ones.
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

// NaN, infinite and negative durations become 0, which makes a tween write its end value on its
// first advance.
float TweenEngine::CheckDuration(float duration, const char* what) {
  if (std::isfinite(duration) && duration >= 0.0f) return duration;
  Report(LogLevel::Error,
         std::string("Tweens: ") + what + " was given " + std::to_string(duration) + " seconds; using 0");
  return 0.0f;
}

template <class PlugT, class T>
Tween TweenEngine::MakeValueTween(Getter<T> get, Setter<T> set, T end, float duration, const char* what) {
  // Checked before a node is taken, so a refused call returns an empty handle and uses no slot.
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
  // The getter may be missing; Capture then starts from an empty text.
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

// A parent has already counted the sequence's length into its own timeline, and RunTo holds a
// reference into items while it plays, which an insertion could invalidate.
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
    // From here the parent drives the part: Update skips it, and the next Flush that goes through
    // drops it from active_.
    part->parent = seq;
    part->playing = true;
    item.part = part;
    length = part->Length();
  }
  // Equal start times keep insertion order: adding 1 to 0, 1, 2 lands between the 1 and the 2.
  // RunTo relies on the order when it stops at the first item still ahead.
  auto pos = std::upper_bound(seq->items.begin(), seq->items.end(), at,
                              [](float t, const SeqItem& it) { return t < it.at; });
  seq->items.insert(pos, std::move(item));
  // A part at 2 lasting 1.5 with 2 loops ends at 5, so a sequence of length 4 grows to 5.
  seq->duration = std::max(seq->duration, at + length);
  seq->lastInsertAt = at;
  return true;
}

int TweenEngine::PlayingCount() const {
  int count = 0;
  for (const TweenNode* n : active_)
    if (n->alive && !n->parent && n->playing) ++count;
  return count;
}

// Only roots need the flag, since RunTo gives parts their time without looking at theirs.
void TweenEngine::PauseAll() {
  for (TweenNode* n : active_)
    if (n->alive && !n->parent) n->playing = false;
}

void TweenEngine::PlayAll() {
  for (TweenNode* n : active_)
    if (n->alive && !n->parent) n->playing = true;
}

// While busy_ is raised, a Flush from inside a callback does nothing, so active_ is not compacted
// under the index. The count is taken first, so tweens created by the callbacks survive.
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

// Matches roots only; a part carrying the id is left to its sequence, and a killed sequence adds
// one to the result whatever it holds.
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
