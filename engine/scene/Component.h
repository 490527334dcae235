#pragma once
// Components: the behaviour attached to scene objects, with the life-cycle calls of the frame loop.
#include <string>
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/scene/Routine.h"

namespace kx {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct Collision2D;
class World;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  World* world() const;

  // Whether the component itself is switched on (only meaningful for behaviours; the rest ignore it).
  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const;

  // The registered type name, used by content and messages.
  virtual std::string_view TypeName() const { return "Component"; }

  template <class T>
  T* GetComponent() const;

  // Timed routines owned by this component. The first pass runs at once up to its first wait.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(const RoutineHandle& handle);
  void StopAllCoroutines();

  // Life-cycle calls, in the order the frame loop makes them.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider*) {}
  virtual void OnTriggerExit(Collider*) {}
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnApplicationFocus(bool) {}
  virtual void OnApplicationPause(bool) {}
  virtual void OnAnimatorIK(int) {}
  virtual void OnGUI() {}
  // Clamps and repairs of edited values, run after content sets the fields.
  virtual void OnValidate() {}

  // Whether the frame loop calls Update/LateUpdate/FixedUpdate on this component.
  virtual bool IsBehaviour() const { return true; }

 private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableCalled_ = false;  // OnEnable has run and OnDisable has not
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyQueued_ = false;
  bool destroyed_ = false;
  bool held_ = false;  // waiting for the world's awake hold to end
  size_t behaviourSlot_ = static_cast<size_t>(-1);
};

}  // namespace kx
