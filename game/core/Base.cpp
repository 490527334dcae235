/*
 * Gives components one short interface to read, write and tween their transform, colour and
 * timing. Position calls choose between the anchored position of a UI rectangle and the ordinary
 * transform, while rotation and scale go straight to the transform. The tween methods build a
 * tween and hand it back; passing tweens to Sequence chains them and registers the chain in
 * sequences_, the list that the pause, resume and kill methods search. A chain leaves that list
 * through its kill callback or just before one of the kill methods ends it.
 */
#include "game/core/Base.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Graphics.h"

namespace Nimbra::Core {

namespace {

constexpr const char* kNoAnchoredZ = "RectTransfrom does not have anchoredPosition.z";

kx::TweenEngine& Tweens() { return kx::TweenEngine::Global(); }

// Works on a copy and returns it, so a caller can change one axis of a value just read: (1, 2, 3)
// with axis 1 and value 9 gives (1, 9, 3).
kx::Vec3 WithAxis(kx::Vec3 v, int axis, float value) {
  v[axis] = value;
  return v;
}

// The graphic that Fade and Color act on: the image first, else the text.
kx::Graphic* FindLook(const kx::Component& c) {
  if (auto* image = c.GetComponent<kx::Image>()) return image;
  if (auto* text = c.GetComponent<kx::Text>()) return text;
  std::string name = c.gameObject() ? c.gameObject()->Name() : std::string("?");
  // Throws instead of returning null, which is why the fade and colour methods use the result
  // without a check.
  throw kx::NotImplementedException(name + ": no image or text to colour");
}

}  // namespace

Base::~Base() {
  // Sequences that outlive their owner must not call back into it.
  std::vector<kx::Sequence> left;
  // The list is emptied before the kills, so a kill callback that still reaches this object finds
  // nothing to erase and cannot change the vector being walked.
  left.swap(sequences_);
  for (auto& s : left) s.Kill(false);
}

kx::RectTransform* Base::Rect() const {
  // The answer is kept after the first lookup, a null one included, so a rectangle gained later
  // goes unnoticed. Without a game object nothing is stored and the next call tries again.
  if (!rectKnown_ && gameObject()) {
    rect_ = gameObject()->rectTransform();
    rectKnown_ = true;
  }
  return rect_;
}

void Base::ThrowIfRect() const {
  // Depth calls are refused on UI rectangles, as an anchored position has just x and y.
  if (Rect()) throw kx::NotImplementedException(kNoAnchoredZ);
}

// Hierarchy

void Base::Unparent() { transform()->SetParent(nullptr); }
void Base::SetSiblingIndex(int index) { transform()->SetSiblingIndex(index); }

// Position read

kx::Vec3 Base::GetPosition() const {
  // For a rectangle, the world and local getters return the same anchored position.
  if (auto* r = Rect()) return kx::Vec3(r->AnchoredPosition());
  return transform()->Position();
}
float Base::GetPositionX() const { return GetPosition().x; }
float Base::GetPositionY() const { return GetPosition().y; }
float Base::GetPositionZ() const {
  ThrowIfRect();
  return transform()->Position().z;
}
kx::Vec3 Base::GetLocalPosition() const {
  if (auto* r = Rect()) return kx::Vec3(r->AnchoredPosition());
  return transform()->LocalPosition();
}
float Base::GetLocalPositionX() const { return GetLocalPosition().x; }
float Base::GetLocalPositionY() const { return GetLocalPosition().y; }
float Base::GetLocalPositionZ() const {
  ThrowIfRect();
  return transform()->LocalPosition().z;
}

// Rotation read

kx::Quat Base::GetRotation() const { return transform()->Rotation(); }
kx::Quat Base::GetLocalRotation() const { return transform()->LocalRotation(); }
kx::Vec3 Base::GetEulerRotation() const { return transform()->EulerAngles(); }
kx::Vec3 Base::GetLocalEulerRotation() const { return transform()->LocalEulerAngles(); }
float Base::GetRotationX() const { return GetEulerRotation().x; }
float Base::GetRotationY() const { return GetEulerRotation().y; }
float Base::GetRotationZ() const { return GetEulerRotation().z; }
float Base::GetLocalRotationX() const { return GetLocalEulerRotation().x; }
float Base::GetLocalRotationY() const { return GetLocalEulerRotation().y; }
float Base::GetLocalRotationZ() const { return GetLocalEulerRotation().z; }

// Scale read

kx::Vec3 Base::GetScale() const { return transform()->LocalScale(); }
float Base::GetScaleX() const { return GetScale().x; }
float Base::GetScaleY() const { return GetScale().y; }
float Base::GetScaleZ() const { return GetScale().z; }

// Position write

void Base::SetPosition(kx::Vec3 p) {
  // The z of p is dropped for a rectangle, without the exception that SetPositionZ raises.
  if (auto* r = Rect()) return r->SetAnchoredPosition({p.x, p.y});
  transform()->SetPosition(p);
}
// One-axis writes read the whole position, replace one part and write it back, through the
// rectangle or the transform as the full calls do.
void Base::SetPositionX(float x) { SetPosition(WithAxis(GetPosition(), 0, x)); }
void Base::SetPositionY(float y) { SetPosition(WithAxis(GetPosition(), 1, y)); }
void Base::SetPositionZ(float z) {
  ThrowIfRect();
  SetPosition(WithAxis(GetPosition(), 2, z));
}
void Base::SetLocalPosition(kx::Vec3 p) {
  if (auto* r = Rect()) return r->SetAnchoredPosition({p.x, p.y});
  transform()->SetLocalPosition(p);
}
void Base::SetLocalPositionX(float x) { SetLocalPosition(WithAxis(GetLocalPosition(), 0, x)); }
void Base::SetLocalPositionY(float y) { SetLocalPosition(WithAxis(GetLocalPosition(), 1, y)); }
void Base::SetLocalPositionZ(float z) {
  ThrowIfRect();
  SetLocalPosition(WithAxis(GetLocalPosition(), 2, z));
}

// Rotation write

void Base::SetRotation(kx::Quat q) { transform()->SetRotation(q); }
void Base::SetRotation(kx::Vec3 euler) { transform()->SetEulerAngles(euler); }
void Base::SetLocalRotation(kx::Quat q) { transform()->SetLocalRotation(q); }
void Base::SetLocalRotation(kx::Vec3 euler) { transform()->SetLocalEulerAngles(euler); }
// Changes one angle of the set read back from the transform: (10, 20, 30) with x = 5 is written as
// (5, 20, 30). The other angles are whatever the rotation converts to at that moment.
void Base::SetRotationX(float x) { SetRotation(WithAxis(GetEulerRotation(), 0, x)); }
void Base::SetRotationY(float y) { SetRotation(WithAxis(GetEulerRotation(), 1, y)); }
void Base::SetRotationZ(float z) { SetRotation(WithAxis(GetEulerRotation(), 2, z)); }
void Base::SetLocalRotationX(float x) { SetLocalRotation(WithAxis(GetLocalEulerRotation(), 0, x)); }
void Base::SetLocalRotationY(float y) { SetLocalRotation(WithAxis(GetLocalEulerRotation(), 1, y)); }
void Base::SetLocalRotationZ(float z) { SetLocalRotation(WithAxis(GetLocalEulerRotation(), 2, z)); }

// Scale write

void Base::SetScale(kx::Vec3 s) { transform()->SetLocalScale(s); }
void Base::SetScale(float s) { SetScale(kx::Vec3(s, s, s)); }
void Base::SetScale(float x, float y, float z) { SetScale(kx::Vec3(x, y, z)); }
// Reads and writes the local scale, as the other scale calls do, so a parent's scale is not part
// of the value.
void Base::SetScaleX(float x) { SetScale(WithAxis(GetScale(), 0, x)); }
void Base::SetScaleY(float y) { SetScale(WithAxis(GetScale(), 1, y)); }
void Base::SetScaleZ(float z) { SetScale(WithAxis(GetScale(), 2, z)); }

// Running sequences stop where they are, without completing, and enabling the component again does
// not bring them back. Sequences from Delay and OnFinish are not in the list and are not touched.
void Base::OnDisable() { KillSequences(false); }

// Sequences

kx::Sequence Base::Sequence(std::initializer_list<kx::Tween> tweens) {
  return Sequence(std::vector<kx::Tween>(tweens));
}

kx::Sequence Base::Sequence(const std::vector<kx::Tween>& tweens) {
  kx::Sequence s = Tweens().CreateSequence();
  // Set just for owners on the UI layer; other sequences keep the engine's default.
  if (gameObject() && gameObject()->Layer() == kx::Layers::UI) s.SetUpdate(true);
  for (const kx::Tween& t : tweens) s.Append(t);
  // The callback holds a handle, not this, because the sequence may outlive its owner; the lookup
  // then gives null and nothing is called.
  kx::Handle<Base> self(this);
  s.OnKill([self, s] {
    if (Base* owner = self.Get()) owner->Unregister(s);
  });
  // Registered before it has an id. Callers set the id on the returned copy, and the searches by
  // id rely on copies referring to the same sequence.
  sequences_.push_back(s);
  return s;
}

void Base::Unregister(const kx::Sequence& s) {
  auto it = std::find(sequences_.begin(), sequences_.end(), s);
  // Finding nothing is normal: the kill methods take an entry out of the list before they kill it,
  // and its callback then arrives here.
  if (it != sequences_.end()) sequences_.erase(it);
}

void Base::PauseSequence(std::string_view id) {
  // Walks by index and copies each entry, so the loop stays valid if a callback changes the vector
  // meanwhile.
  for (size_t i = 0; i < sequences_.size(); ++i) {
    kx::Sequence s = sequences_[i];
    // A sequence without an id never matches, so asking for an empty id pauses nothing. Several
    // sequences may share an id, and the loop reaches them all.
    if (!s.Id().empty() && s.Id() == id) s.Pause();
  }
}

void Base::PauseSequences() {
  for (size_t i = 0; i < sequences_.size(); ++i) {
    kx::Sequence s = sequences_[i];
    s.Pause();
  }
}

void Base::ResumeSequence(std::string_view id) {
  for (size_t i = 0; i < sequences_.size(); ++i) {
    kx::Sequence s = sequences_[i];
    if (!s.Id().empty() && s.Id() == id) s.Play();
  }
}

void Base::ResumeSequences() {
  for (size_t i = 0; i < sequences_.size(); ++i) {
    kx::Sequence s = sequences_[i];
    s.Play();
  }
}

void Base::KillSequence(std::string_view id, bool complete) {
  // Completion callbacks may add or kill sequences; re-check the bounds at each step.
  for (size_t i = sequences_.size(); i > 0;) {
    --i;
    // If a callback shortens the list from 5 entries to 2 while i is 3, the loop steps down until
    // i is 1 and goes on from there.
    if (i >= sequences_.size()) continue;
    // A copy, because the erase below destroys the list's own entry.
    kx::Sequence s = sequences_[i];
    if (s.Id().empty() || s.Id() != id) continue;
    // Out of the list before the kill, so the kill callback finds no entry to erase and
    // ContainsSequence is already up to date for completion callbacks.
    sequences_.erase(sequences_.begin() + static_cast<std::ptrdiff_t>(i));
    s.Kill(complete);
  }
}

void Base::KillSequences(bool complete) {
  // Sequences that completion callbacks start stay registered.
  std::vector<kx::Sequence> killed;
  killed.swap(sequences_);
  // The newest sequence goes first, the same order as in KillSequence.
  for (auto it = killed.rbegin(); it != killed.rend(); ++it) it->Kill(complete);
}

bool Base::ContainsSequence(std::string_view id) const {
  for (const auto& s : sequences_)
    if (!s.Id().empty() && s.Id() == id) return true;
  return false;
}

// Tells whether sequences are registered, not whether they move: a paused one counts as well.
bool Base::IsAnySequenceRunning() const { return !sequences_.empty(); }

kx::Sequence Base::Delay(float seconds) {
  // Not registered, so the kill methods and the destructor do not stop it; the caller has to keep
  // or chain the result.
  kx::Sequence s = Tweens().CreateSequence();
  s.AppendInterval(seconds);
  return s;
}

kx::Sequence Base::OnFinish(std::function<void()> callback) {
  kx::Sequence s = Tweens().CreateSequence();
  // Not registered either, so the callback may run after this component is gone, and what it
  // captures must last that long.
  s.AppendCallback(std::move(callback));
  return s;
}

kx::Tween Base::Track(kx::Tween t) {
  // Marks the tween with the transform as its target; Fade and Color bypass this and name the
  // graphic instead.
  t.SetTarget(transform());
  return t;
}

// Move tweens

kx::Tween Base::Move(kx::Vec3 to, float duration) {
  // A rectangle is tweened in its anchored position, in Move and MoveLocal alike, and the z of the
  // goal is ignored.
  if (auto* r = Rect())
    return Track(Tweens().To([r] { return r->AnchoredPosition(); },
                             [r](kx::Vec2 v) { r->SetAnchoredPosition(v); }, kx::Vec2(to.x, to.y), duration));
  kx::Transform* t = transform();
  return Track(
      Tweens().To([t] { return t->Position(); }, [t](kx::Vec3 v) { t->SetPosition(v); }, to, duration));
}

kx::Tween Base::MoveLocal(kx::Vec3 to, float duration) {
  if (auto* r = Rect())
    return Track(Tweens().To([r] { return r->AnchoredPosition(); },
                             [r](kx::Vec2 v) { r->SetAnchoredPosition(v); }, kx::Vec2(to.x, to.y), duration));
  kx::Transform* t = transform();
  return Track(Tweens().To([t] { return t->LocalPosition(); }, [t](kx::Vec3 v) { t->SetLocalPosition(v); },
                           to, duration));
}

namespace {

// One axis of a position, tweened alone so the other axes stay free to change meanwhile.
kx::Tween MoveAxis(kx::Transform* t, kx::RectTransform* r, bool local, int axis, float to, float duration) {
  // On a rectangle an axis other than 0 means y. Axis 2 does not get here, because the z methods
  // throw for rectangles and pass a null one.
  if (r) {
    return kx::TweenEngine::Global().To(
        [r, axis] { return axis == 0 ? r->AnchoredPosition().x : r->AnchoredPosition().y; },
        [r, axis](float v) {
          // Read afresh at each step, so MoveX and MoveY can run together without undoing each
          // other.
          kx::Vec2 p = r->AnchoredPosition();
          (axis == 0 ? p.x : p.y) = v;
          r->SetAnchoredPosition(p);
        },
        to, duration);
  }
  if (local)
    return kx::TweenEngine::Global().To(
        [t, axis] { return t->LocalPosition()[axis]; },
        [t, axis](float v) { t->SetLocalPosition(WithAxis(t->LocalPosition(), axis, v)); }, to, duration);
  return kx::TweenEngine::Global().To(
      [t, axis] { return t->Position()[axis]; },
      [t, axis](float v) { t->SetPosition(WithAxis(t->Position(), axis, v)); }, to, duration);
}

}  // namespace

kx::Tween Base::MoveX(float to, float d) { return Track(MoveAxis(transform(), Rect(), false, 0, to, d)); }
kx::Tween Base::MoveY(float to, float d) { return Track(MoveAxis(transform(), Rect(), false, 1, to, d)); }
kx::Tween Base::MoveZ(float to, float d) {
  ThrowIfRect();
  // Null is right here: the check above has thrown if there was a rectangle.
  return Track(MoveAxis(transform(), nullptr, false, 2, to, d));
}
kx::Tween Base::MoveLocalX(float to, float d) { return Track(MoveAxis(transform(), Rect(), true, 0, to, d)); }
kx::Tween Base::MoveLocalY(float to, float d) { return Track(MoveAxis(transform(), Rect(), true, 1, to, d)); }
kx::Tween Base::MoveLocalZ(float to, float d) {
  ThrowIfRect();
  return Track(MoveAxis(transform(), nullptr, true, 2, to, d));
}

// Rotate tweens

kx::Tween Base::Rotate(kx::Quat to, float duration) {
  kx::Transform* t = transform();
  return Track(
      Tweens().To([t] { return t->Rotation(); }, [t](kx::Quat q) { t->SetRotation(q); }, to, duration));
}

kx::Tween Base::Rotate(kx::Vec3 euler, float duration) {
  kx::Transform* t = transform();
  // Interpolates three angles, where the quaternion overload interpolates the rotation as a whole.
  return Track(Tweens().ToEuler([t] { return t->EulerAngles(); }, [t](kx::Vec3 e) { t->SetEulerAngles(e); },
                                euler, duration));
}

kx::Tween Base::RotateLocal(kx::Quat to, float duration) {
  kx::Transform* t = transform();
  return Track(Tweens().To([t] { return t->LocalRotation(); }, [t](kx::Quat q) { t->SetLocalRotation(q); },
                           to, duration));
}

kx::Tween Base::RotateLocal(kx::Vec3 euler, float duration) {
  kx::Transform* t = transform();
  return Track(Tweens().ToEuler([t] { return t->LocalEulerAngles(); },
                                [t](kx::Vec3 e) { t->SetLocalEulerAngles(e); }, euler, duration));
}

// Unlike MoveX, this fixes all three goal angles when it is called: from (0, 20, 0), RotateX(90)
// heads for (90, 20, 0) and also holds y at 20. RotateX and RotateY run at the same time would
// therefore pull against each other.
kx::Tween Base::RotateX(float to, float d) { return Rotate(WithAxis(GetEulerRotation(), 0, to), d); }
kx::Tween Base::RotateY(float to, float d) { return Rotate(WithAxis(GetEulerRotation(), 1, to), d); }
kx::Tween Base::RotateZ(float to, float d) { return Rotate(WithAxis(GetEulerRotation(), 2, to), d); }
kx::Tween Base::RotateLocalX(float to, float d) {
  // The two other local angles are likewise those at the time of the call, not when the tween
  // starts to play.
  return RotateLocal(WithAxis(GetLocalEulerRotation(), 0, to), d);
}
kx::Tween Base::RotateLocalY(float to, float d) {
  return RotateLocal(WithAxis(GetLocalEulerRotation(), 1, to), d);
}
kx::Tween Base::RotateLocalZ(float to, float d) {
  return RotateLocal(WithAxis(GetLocalEulerRotation(), 2, to), d);
}

// Scale tweens

kx::Tween Base::Scale(kx::Vec3 to, float duration) {
  kx::Transform* t = transform();
  return Track(
      Tweens().To([t] { return t->LocalScale(); }, [t](kx::Vec3 v) { t->SetLocalScale(v); }, to, duration));
}

kx::Tween Base::Scale(float s, float duration) { return Scale(kx::Vec3(s, s, s), duration); }

namespace {
kx::Tween ScaleAxis(kx::Transform* t, int axis, float to, float duration) {
  return kx::TweenEngine::Global().To(
      [t, axis] { return t->LocalScale()[axis]; },
      [t, axis](float v) { t->SetLocalScale(WithAxis(t->LocalScale(), axis, v)); }, to, duration);
}
}  // namespace

kx::Tween Base::ScaleX(float to, float d) { return Track(ScaleAxis(transform(), 0, to, d)); }
kx::Tween Base::ScaleY(float to, float d) { return Track(ScaleAxis(transform(), 1, to, d)); }
kx::Tween Base::ScaleZ(float to, float d) { return Track(ScaleAxis(transform(), 2, to, d)); }

// Look

kx::Tween Base::Fade(float alpha, float duration) {
  // The graphic is chosen when the tween is made, not when it plays, so an object with neither
  // image nor text throws here.
  kx::Graphic* g = FindLook(*this);
  kx::Tween t = Tweens().To([g] { return g->color.a; }, [g](float a) { g->color.a = a; }, alpha, duration);
  t.SetTarget(g);
  return t;
}

kx::Tween Base::Color(kx::Color to, float duration) {
  kx::Graphic* g = FindLook(*this);
  kx::Tween t = Tweens().To([g] { return g->color; }, [g](kx::Color c) { g->color = c; }, to, duration);
  t.SetTarget(g);
  return t;
}

float Base::GetFade() const { return FindLook(*this)->color.a; }
// Changes alpha alone; red, green and blue stay as they are.
void Base::SetFade(float alpha) { FindLook(*this)->color.a = alpha; }
kx::Color Base::GetColor() const { return FindLook(*this)->color; }
void Base::SetColor(kx::Color color) { FindLook(*this)->color = color; }

void Base::Activate() { gameObject()->SetActive(true); }
void Base::Deactivate() { gameObject()->SetActive(false); }

// Delayed actions

kx::RoutineHandle Base::DelayAction(float delay, std::function<void()> action, bool timeIndependent) {
  // The action is moved into the coroutine, whose parameters are held by value and so outlive this
  // call.
  return StartCoroutine(DelayCoroutine(delay, std::move(action), timeIndependent));
}

kx::Routine Base::DelayCoroutine(float delay, std::function<void()> action, bool timeIndependent) {
  float remaining = delay;
  for (;;) {
    // Tested before the subtraction and strictly below zero: a delay of 0.05 with frames of 0.02
    // goes 0.05, 0.03, 0.01, -0.01 and fires on the fourth test, after three waits. A delay of 0
    // still waits at least one frame, while a negative one fires on the first test.
    if (remaining < 0.0f) {
      if (action) action();
      co_return;
    }
    // At a time scale of 0 the scaled step is zero and the countdown stands still; with
    // timeIndependent set it goes on.
    remaining -= timeIndependent ? kx::Time::UnscaledDeltaTime() : kx::Time::DeltaTime();
    co_await kx::NextFrame{};
  }
}

}  // namespace Nimbra::Core
