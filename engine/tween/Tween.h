#pragma once
// The tween engine: values driven through setters over time, grouped into sequences.
//
//   auto& tweens = TweenEngine::Global();
//   Sequence s = tweens.CreateSequence();
//   s.AppendInterval(0.2f)
//       .Append(tweens.To(getAlpha, setAlpha, 1.0f, 0.3f).SetEase(Ease::InSine))
//       .AppendCallback([this] { EnableInput(); })
//       .SetId("show");
//
// Tweens and sequences play on creation and advance from the next Update. A tween reads its start
// value when it starts: a free tween on its first update, a tween inside a sequence when the
// sequence reaches it. A finished tween or sequence is killed: OnComplete runs, then OnKill.
//
// Handles are weak: they read as inactive once their tween is killed, and every call on an inactive
// handle does nothing. Killing, completing or creating tweens from inside any callback is safe;
// tweens created during an update first advance on the next one.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/math/Math.h"
#include "engine/scene/World.h"
#include "engine/tween/Ease.h"

namespace kx {

class TweenEngine;
struct TweenNode;

class Tween {
 public:
  Tween() = default;

  bool IsActive() const;   // not yet killed (paused or not)
  bool IsPlaying() const;  // active and not paused
  bool IsSequence() const;
  bool IsNested() const;  // inside a sequence, which then drives it
  // Empty when none was set or the handle is inactive.
  const std::string& Id() const;
  float Duration() const;  // of one loop
  float Elapsed() const;   // within the current loop
  int CompletedLoops() const;

  // Ignored on sequences (their parts carry their own eases).
  Tween& SetEase(Ease ease);
  Tween& SetId(std::string_view id);
  // Unscaled time keeps a tween moving while the time scale is 0. A nested tween follows its sequence.
  Tween& SetUpdate(bool unscaled);
  // Plays `loops` times in all, restarting from the start value each time; -1 loops forever.
  Tween& SetLoops(int loops);
  // Kills the tween silently (no callbacks) once `target` is destroyed; inside a sequence the part is
  // skipped instead.
  Tween& SetTarget(Object* target);
  Tween& OnComplete(std::function<void()> fn);
  Tween& OnKill(std::function<void()> fn);

  void Pause();
  void Play();
  // With `complete`: jump to the end first, writing the end values and running the OnComplete
  // callbacks of the tween and its parts (callbacks placed in a sequence's timeline are not run).
  // OnKill runs in either case. A nested tween cannot be killed on its own; kill its sequence.
  void Kill(bool complete = false);
  void Complete() { Kill(true); }

  bool operator==(const Tween& o) const = default;

 protected:
  friend class TweenEngine;
  Tween(TweenEngine* engine, uint32_t slot, uint32_t generation)
      : engine_(engine), slot_(slot), generation_(generation) {}
  TweenNode* Node() const;

  TweenEngine* engine_ = nullptr;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

// A timeline of tweens, sub-sequences, intervals and callbacks. It can be built until it first
// advances; a sequence inside another one can no longer be changed.
class Sequence : public Tween {
 public:
  Sequence() = default;

  // Adds at the current end of the timeline.
  Sequence& Append(const Tween& part);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  // Starts together with the part appended or inserted last.
  Sequence& Join(const Tween& part);
  Sequence& Insert(float at, const Tween& part);
  Sequence& InsertCallback(float at, std::function<void()> fn);

  Sequence& SetId(std::string_view id) {
    Tween::SetId(id);
    return *this;
  }
  Sequence& SetUpdate(bool unscaled) {
    Tween::SetUpdate(unscaled);
    return *this;
  }
  Sequence& SetLoops(int loops) {
    Tween::SetLoops(loops);
    return *this;
  }
  Sequence& SetTarget(Object* target) {
    Tween::SetTarget(target);
    return *this;
  }
  Sequence& OnComplete(std::function<void()> fn) {
    Tween::OnComplete(std::move(fn));
    return *this;
  }
  Sequence& OnKill(std::function<void()> fn) {
    Tween::OnKill(std::move(fn));
    return *this;
  }

 private:
  friend class TweenEngine;
  Sequence(TweenEngine* engine, uint32_t slot, uint32_t generation) : Tween(engine, slot, generation) {}
};

struct TweenSettings {
  bool recycle = false;   // reuse killed tween objects instead of freeing them
  bool safeMode = false;  // a throwing setter or callback is expected: reported as a warning only
  LogLevel logLevel = LogLevel::Error;  // the least severe of the engine's own messages that is logged
  int tweenCapacity = 500;
  int sequenceCapacity = 100;
  Ease defaultEase = Ease::Linear;
  bool defaultUnscaled = false;
};

// Process-wide: one instance survives scene changes and is driven by every world it is added to.
class TweenEngine : public Subsystem {
 public:
  template <class T>
  using Getter = std::function<T()>;
  template <class T>
  using Setter = std::function<void(T)>;
  using TextSetter = std::function<void(const std::string&)>;

  TweenEngine();
  ~TweenEngine() override;
  TweenEngine(const TweenEngine&) = delete;
  TweenEngine& operator=(const TweenEngine&) = delete;

  static TweenEngine& Global();

  // Live tweens are kept. Capacities are a starting size: going past one grows it (with a warning).
  void Init(bool recycle = false, bool safeMode = false, LogLevel logLevel = LogLevel::Error,
            int tweenCapacity = 500, int sequenceCapacity = 100);
  const TweenSettings& Settings() const { return settings_; }
  // Applied to tweens created from now on.
  void SetDefaultEase(Ease ease) { settings_.defaultEase = ease; }
  void SetDefaultUnscaled(bool unscaled) { settings_.defaultUnscaled = unscaled; }

  // A missing getter or setter makes no tween (an inactive handle, with an error logged).
  Tween To(Getter<float> get, Setter<float> set, float end, float duration);
  Tween To(Getter<Vec2> get, Setter<Vec2> set, Vec2 end, float duration);
  Tween To(Getter<Vec3> get, Setter<Vec3> set, Vec3 end, float duration);
  Tween To(Getter<Color> get, Setter<Color> set, Color end, float duration);
  // Spherical interpolation between rotations.
  Tween To(Getter<Quat> get, Setter<Quat> set, Quat end, float duration);
  // Euler angles in degrees, each axis taking the shortest way round; the last write is `end` as given.
  Tween ToEuler(Getter<Vec3> get, Setter<Vec3> set, Vec3 end, float duration);
  // Types `text` over the current text (from `get`, or empty without one), one visible character at a
  // time; rich-text tags are kept whole and count as no character. The setter runs only on a change.
  Tween ToText(Getter<std::string> get, TextSetter set, std::string text, float duration);
  Sequence CreateSequence();

  // Advances every playing tween by the delta of its own update mode. A non-positive delta leaves it be.
  void Update(float scaledDt, float unscaledDt);
  void AfterRoutines(World& world) override;

  void PauseAll();
  void PlayAll();
  // These act on the tweens and sequences alive when called (not on nested parts, nor on tweens their
  // callbacks start) and return how many they touched.
  int KillAll(bool complete = false);
  int KillById(std::string_view id, bool complete = false);
  int PauseById(std::string_view id);
  int PlayById(std::string_view id);

  // Alive, nested parts included.
  int TweenCount() const { return tweenCount_; }
  int SequenceCount() const { return sequenceCount_; }
  // Free (not nested) tweens and sequences that are not paused.
  int PlayingCount() const;
  int TweenCapacity() const { return settings_.tweenCapacity; }
  int SequenceCapacity() const { return settings_.sequenceCapacity; }

 private:
  friend class Tween;
  friend class Sequence;
  struct Slot {
    TweenNode* node = nullptr;
    uint32_t generation = 1;
  };

  TweenNode* Resolve(uint32_t slot, uint32_t generation) const;
  TweenNode* PartOf(const Tween& part) const;
  TweenNode* NewNode(bool sequence);
  template <class Plug, class T>
  Tween MakeValueTween(Getter<T> get, Setter<T> set, T end, float duration, const char* what);
  Tween HandleOf(TweenNode* n);
  float CheckDuration(float duration, const char* what);

  bool Advance(TweenNode* n, float dt);
  bool AdvanceTweener(TweenNode* n, float dt);
  bool AdvanceSequence(TweenNode* n, float dt);
  void RunTo(TweenNode* n, float position, bool jump);
  void Start(TweenNode* n);
  void Rewind(TweenNode* n);
  void JumpToEnd(TweenNode* n);
  void Write(TweenNode* n, float eased, bool atEnd);
  void Finish(TweenNode* n);
  void KillNode(TweenNode* n, bool complete, bool callbacks);
  void MarkDead(TweenNode* n);
  void FireKillCallbacks(TweenNode* n);
  void Fire(std::function<void()>& fn, bool keep);
  void Flush();
  void Release(TweenNode* n);
  bool TargetGone(const TweenNode* n) const;
  void Report(LogLevel level, std::string_view message) const;
  void Failure(TweenNode* n, std::string_view what);
  bool AddPart(TweenNode* seq, float at, TweenNode* part, std::function<void()>* callback, const char* op);
  bool Editable(TweenNode* seq, const char* op);
  void GrowIfFull(bool sequence);

  TweenSettings settings_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  std::vector<TweenNode*> active_;   // free tweens and sequences, in creation order
  std::vector<TweenNode*> pending_;  // killed, released once nothing runs
  std::vector<TweenNode*> freeNodes_;
  int tweenCount_ = 0;
  int sequenceCount_ = 0;
  int busy_ = 0;
  bool updating_ = false;
};

}  // namespace kx
