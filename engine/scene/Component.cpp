/*
 * Gives a component access to its owner's transform and world, switches it on and off, and passes
 * its coroutines to the World. Until an owner is set, the lookups return null and the coroutine
 * calls do nothing.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace kx {

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

World* Component::world() const { return gameObject_ ? gameObject_->world() : nullptr; }

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // Before Awake, only the flag is stored.
  if (!gameObject_ || destroyed_ || !awoken_) return;
  World* w = gameObject_->world();
  if (value && gameObject_->activeInHierarchy()) {
    w->Activate(this);
  } else if (!value && enableCalled_) {
    // OnDisable runs only to match an earlier OnEnable; clearing the flag first keeps nested calls
    // from repeating it.
    enableCalled_ = false;
    OnDisable();
  }
}

RoutineHandle Component::StartCoroutine(Routine routine) {
  World* w = world();
  // Without a world the routine is destroyed here, never having run.
  if (!w) return {};
  return w->StartRoutine(this, std::move(routine));
}

void Component::StopCoroutine(const RoutineHandle& h) {
  if (World* w = world()) w->StopRoutine(h);
}

void Component::StopAllCoroutines() {
  if (World* w = world()) w->StopRoutinesOf(this);
}

}  // namespace kx
