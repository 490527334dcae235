/*
 * Keeps the list of enabled animators of one world and advances them when the world calls Animate.
 * Animators find the system through the world's service table and register themselves; each holds
 * a back pointer, `system_`, which must agree with its place in the lists. Hooks and events run
 * during an update may enable, disable or destroy animators, so the main list keeps its length
 * until the pass ends: removals empty a slot and additions wait in `pending_`.
 */
#include "engine/animation/AnimationSystem.h"

#include <algorithm>

namespace kx {

namespace {
// The argument order is the one upper_bound asks for: value first, element second.
bool ById(int id, const Handle<Animator>& h) { return h && id < h->InstanceId(); }
}  // namespace

AnimationSystem::~AnimationSystem() { Detach(); }

void AnimationSystem::Attach(World& world) {
  if (world_ == &world) return;
  Detach();
  world_ = &world;
  world.AddSubsystem(this);
  world.SetService<AnimationSystem>(this);
  for (Animator* a : world.FindObjectsOfType<Animator>())
    if (a->isActiveAndEnabled()) Register(a);
}

void AnimationSystem::Detach() {
  // Back pointers are cleared first, or an animator outliving this system would call Unregister on
  // a dead object.
  for (auto* list : {&animators_, &pending_})
    for (auto& h : *list)
      if (Animator* a = h.Get()) a->system_ = nullptr;
  animators_.clear();
  pending_.clear();
  if (!world_) return;
  world_->RemoveSubsystem(this);
  // Another system may have taken over the service since; its entry is left alone.
  if (world_->Service<AnimationSystem>() == this) world_->SetService<AnimationSystem>(nullptr);
  world_ = nullptr;
}

// Registering twice does nothing, and an animator held by another system is moved here.
void AnimationSystem::Register(Animator* a) {
  if (!a || a->system_ == this) return;
  if (a->system_) a->system_->Unregister(a);
  a->system_ = this;
  // Inserting now would shift the slots under UpdateAnimators' index, so that an animator could be
  // advanced twice or missed.
  if (updating_) {
    pending_.emplace_back(a);
    return;
  }
  // Creation order keeps the update order the same from run to run.
  animators_.insert(std::upper_bound(animators_.begin(), animators_.end(), a->InstanceId(), ById),
                    Handle<Animator>(a));
}

void AnimationSystem::Unregister(Animator* a) {
  if (!a || a->system_ != this) return;
  a->system_ = nullptr;
  for (auto* list : {&animators_, &pending_})
    for (auto& h : *list)
      if (h.Get() == a) h.Reset();  // emptied slots are swept after the update
  if (!updating_) std::erase_if(animators_, [](const Handle<Animator>& h) { return !h; });
}

size_t AnimationSystem::AnimatorCount() const {
  size_t n = 0;
  for (auto* list : {&animators_, &pending_})
    for (auto& h : *list)
      if (h) ++n;
  return n;
}

void AnimationSystem::UpdateAnimators(float deltaTime, float unscaledDeltaTime) {
  updating_ = true;
  for (size_t i = 0; i < animators_.size(); ++i) {
    Animator* a = animators_[i].Get();
    if (!a || !a->isActiveAndEnabled()) continue;
    a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaledDeltaTime : deltaTime);
  }
  updating_ = false;
  std::erase_if(animators_, [](const Handle<Animator>& h) { return !h; });
  if (!pending_.empty()) {
    // The back pointer already names this system, and Register would return early on it, hence the
    // reset before each call. `updating_` is false by now, so they go into the sorted list and
    // first advance next frame.
    std::vector<Handle<Animator>> added;
    added.swap(pending_);
    for (auto& h : added)
      if (Animator* a = h.Get()) {
        a->system_ = nullptr;
        Register(a);
      }
  }
}

void AnimationSystem::Animate(World& world) {
  UpdateAnimators(world.time().deltaTime, world.time().unscaledDeltaTime);
}

void AnimationSystem::OnComponentDestroyed(Component* c) {
  if (auto* a = dynamic_cast<Animator*>(c)) Unregister(a);
}

}  // namespace kx
