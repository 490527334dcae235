#pragma once
// The common base of the shooter's components: transform helpers that also work on UI rectangles,
// tweens, named sequences that die with the component, fading and tinting, and delayed actions.
//
// On a UI rectangle "position" means the anchored position; its z does not exist there and the Z
// helpers throw kx::NotImplementedException.
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/tween/Tween.h"

namespace Nimbra::Core {

class Base : public kx::Component {
 public:
  Base() = default;
  ~Base() override;

  std::string_view TypeName() const override { return "Base"; }

  // Hierarchy
  virtual void Unparent();
  virtual void SetSiblingIndex(int index);

  // Position read
  virtual kx::Vec3 GetPosition() const;
  virtual float GetPositionX() const;
  virtual float GetPositionY() const;
  virtual float GetPositionZ() const;
  virtual kx::Vec3 GetLocalPosition() const;
  virtual float GetLocalPositionX() const;
  virtual float GetLocalPositionY() const;
  virtual float GetLocalPositionZ() const;

  // Rotation read (Euler in degrees)
  virtual kx::Quat GetRotation() const;
  virtual kx::Quat GetLocalRotation() const;
  virtual kx::Vec3 GetEulerRotation() const;
  virtual kx::Vec3 GetLocalEulerRotation() const;
  virtual float GetRotationX() const;
  virtual float GetRotationY() const;
  virtual float GetRotationZ() const;
  virtual float GetLocalRotationX() const;
  virtual float GetLocalRotationY() const;
  virtual float GetLocalRotationZ() const;

  // Scale read (always local)
  virtual kx::Vec3 GetScale() const;
  virtual float GetScaleX() const;
  virtual float GetScaleY() const;
  virtual float GetScaleZ() const;

  // Position write; a single-axis write keeps the other axes.
  virtual void SetPosition(kx::Vec3 position);
  virtual void SetPositionX(float x);
  virtual void SetPositionY(float y);
  virtual void SetPositionZ(float z);
  virtual void SetLocalPosition(kx::Vec3 position);
  virtual void SetLocalPositionX(float x);
  virtual void SetLocalPositionY(float y);
  virtual void SetLocalPositionZ(float z);

  // Rotation write; a single-axis write keeps the other two Euler components.
  virtual void SetRotation(kx::Quat rotation);
  virtual void SetRotation(kx::Vec3 euler);
  virtual void SetLocalRotation(kx::Quat rotation);
  virtual void SetLocalRotation(kx::Vec3 euler);
  virtual void SetRotationX(float x);
  virtual void SetRotationY(float y);
  virtual void SetRotationZ(float z);
  virtual void SetLocalRotationX(float x);
  virtual void SetLocalRotationY(float y);
  virtual void SetLocalRotationZ(float z);

  // Scale write (local)
  virtual void SetScale(kx::Vec3 scale);
  virtual void SetScale(float s);
  virtual void SetScale(float x, float y, float z);
  virtual void SetScaleX(float x);
  virtual void SetScaleY(float y);
  virtual void SetScaleZ(float z);

  // Kills the sequences without completing them. Derived classes that override it call this one.
  void OnDisable() override;

  // Plays the parts one after another; registered until killed or finished. On the "UI" layer it
  // runs in unscaled time, so screens keep animating while the game is paused.
  virtual kx::Sequence Sequence(std::initializer_list<kx::Tween> tweens);
  virtual kx::Sequence Sequence(const std::vector<kx::Tween>& tweens);
  virtual void PauseSequence(std::string_view id);
  virtual void PauseSequences();
  virtual void ResumeSequence(std::string_view id);
  virtual void ResumeSequences();
  // Kills every registered sequence with that id, newest first.
  virtual void KillSequence(std::string_view id, bool complete);
  virtual void KillSequences(bool complete);
  virtual bool ContainsSequence(std::string_view id) const;
  // A paused sequence counts.
  virtual bool IsAnySequenceRunning() const;

  // Parts for Sequence(): a wait, and a call.
  virtual kx::Sequence Delay(float seconds);
  virtual kx::Sequence OnFinish(std::function<void()> callback);

  // Move tweens
  virtual kx::Tween Move(kx::Vec3 to, float duration);
  virtual kx::Tween MoveX(float to, float duration);
  virtual kx::Tween MoveY(float to, float duration);
  virtual kx::Tween MoveZ(float to, float duration);
  virtual kx::Tween MoveLocal(kx::Vec3 to, float duration);
  virtual kx::Tween MoveLocalX(float to, float duration);
  virtual kx::Tween MoveLocalY(float to, float duration);
  virtual kx::Tween MoveLocalZ(float to, float duration);

  // Rotate tweens. Euler targets take the shortest way; a single-axis target keeps the other two
  // components as they are when the tween is made.
  virtual kx::Tween Rotate(kx::Quat to, float duration);
  virtual kx::Tween Rotate(kx::Vec3 euler, float duration);
  virtual kx::Tween RotateX(float to, float duration);
  virtual kx::Tween RotateY(float to, float duration);
  virtual kx::Tween RotateZ(float to, float duration);
  virtual kx::Tween RotateLocal(kx::Quat to, float duration);
  virtual kx::Tween RotateLocal(kx::Vec3 euler, float duration);
  virtual kx::Tween RotateLocalX(float to, float duration);
  virtual kx::Tween RotateLocalY(float to, float duration);
  virtual kx::Tween RotateLocalZ(float to, float duration);

  // Scale tweens (local)
  virtual kx::Tween Scale(kx::Vec3 to, float duration);
  virtual kx::Tween Scale(float s, float duration);
  virtual kx::Tween ScaleX(float to, float duration);
  virtual kx::Tween ScaleY(float to, float duration);
  virtual kx::Tween ScaleZ(float to, float duration);

  // On the object's image, else its text; with neither they throw kx::NotImplementedException.
  virtual kx::Tween Fade(float alpha, float duration);
  virtual kx::Tween Color(kx::Color to, float duration);
  virtual float GetFade() const;
  virtual void SetFade(float alpha);
  virtual kx::Color GetColor() const;
  virtual void SetColor(kx::Color color);

  void Activate();
  void Deactivate();

  // Runs `action` on the first frame after more than `delay` seconds have passed (unscaled when
  // timeIndependent); a delay of 0 waits one frame. Ends without acting if the object is
  // deactivated or the component destroyed first.
  kx::RoutineHandle DelayAction(float delay, std::function<void()> action, bool timeIndependent);
  kx::Routine DelayCoroutine(float delay, std::function<void()> action, bool timeIndependent);

  const std::vector<kx::Sequence>& Sequences() const { return sequences_; }

 private:
  kx::RectTransform* Rect() const;
  void ThrowIfRect() const;  // z is not part of an anchored position
  kx::Tween Track(kx::Tween t);
  void Unregister(const kx::Sequence& s);

  std::vector<kx::Sequence> sequences_;
  // An object's transform keeps its kind for life, so the rectangle lookup is done once.
  mutable kx::RectTransform* rect_ = nullptr;
  mutable bool rectKnown_ = false;
};

}  // namespace Nimbra::Core
