/*
 * Owns the objects of a scene and drives them one frame at a time. Components are registered in
 * shared tables and receive Awake, OnEnable and later Start as their object becomes active, while
 * Step calls behaviours, subsystems and routines in a fixed order and handles queued destruction
 * and scene switches near the end. Removal leaves null holes in the object and behaviour tables,
 * so the slots stored in the remaining entries stay right until Compact closes the gaps. Callbacks
 * can create, destroy or switch objects at many points, which is why the code sets flags before
 * calling out and often works on copied or swapped lists.
 */
#include "engine/scene/World.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "engine/core/Log.h"

namespace kx {

namespace {
// The world that free functions such as Instantiate and the Time calls work on. Step sets it for
// the length of a frame.
World* current = nullptr;
ObjectCloner cloner = nullptr;
}  // namespace

// Rethrows the exception in flight to learn its type. Once it is logged the coroutine goes on to
// its final suspend point, so a routine that throws ends without unwinding into the frame loop.
void RoutinePromise::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Exception(e);
  } catch (...) {
    Log::Error("A timed routine threw an unknown exception.");
  }
}

namespace {

// Frames of finished routines, kept by size class (64-byte steps) for the next routine of that size.
class RoutineFrames {
 public:
  static constexpr std::size_t kStep = 64, kClasses = 16;
  // Rounds up to whole steps: 100 bytes is class 2, a block of 128. Sizes up to 960 land in
  // classes 1 to 15 and are pooled; larger ones go straight to the global allocator.
  static std::size_t ClassOf(std::size_t size) { return (size + kStep - 1) / kStep; }
  void* Take(std::size_t size) {
    std::size_t c = ClassOf(size);
    if (c >= kClasses) return ::operator new(size);
    auto& list = free_[c];
    // Allocates the full size of the class, not the size asked for, so the block fits a later
    // frame of the same class.
    if (list.empty()) return ::operator new(c* kStep);
    void* p = list.back();
    list.pop_back();
    return p;
  }
  // The size must be the one given to Take, because it alone decides which list the block joins or
  // whether it is freed.
  void Give(void* p, std::size_t size) {
    std::size_t c = ClassOf(size);
    if (c >= kClasses) {
      ::operator delete(p);
      return;
    }
    free_[c].push_back(p);
  }

 private:
  std::vector<void*> free_[kClasses];
};

// Never destroyed: a routine may end while statics are torn down. The loop runs on one thread.
RoutineFrames& Frames() {
  static RoutineFrames* frames = new RoutineFrames;
  return *frames;
}

}  // namespace

void* RoutinePromise::operator new(std::size_t size) { return Frames().Take(size); }

void RoutinePromise::operator delete(void* frame, std::size_t size) noexcept { Frames().Give(frame, size); }

// Worlds can nest: each remembers the one it displaced and puts it back on destruction if it is
// still the current one.
World::World() : previous_(current) { current = this; }

World::~World() {
  DestroyAllObjects();
  for (auto& e : routines_)
    if (e.handle) e.handle.destroy();
  routines_.clear();
  // A destroy callback can create new objects after the list of roots was taken. Those are still
  // in the table at this point and are freed directly.
  for (GameObject* g : objects_) delete g;
  if (current == this) current = previous_;
}

World* World::Current() { return current; }

GameObject* World::CreateGameObject(std::string_view name, bool rect) {
  auto* go = new GameObject(this, name, rect);
  // The slot is the object's index in objects_, which lets DestroyNow clear the entry without a
  // search. Compact rewrites it when entries move.
  go->slot_ = objects_.size();
  objects_.push_back(go);
  return go;
}

size_t World::SlotOf(const Component* c) { return c->gameObject_->slot_; }
bool World::IsDestroyed(const Component* c) { return c->destroyed_; }

void World::ForgetTyped(Component* c) {
  for (auto& [type, list] : typedLists_) list->Remove(c);
}

void World::Register(Component* c) {
  for (auto& [type, list] : typedLists_) list->Add(c);
  if (c->IsBehaviour()) {
    c->behaviourSlot_ = behaviours_.size();
    behaviours_.push_back(c);
  }
  // During a hold the component waits even if its object is active, and ReleaseAwake tests
  // activity later. The held_ flag keeps it from being listed twice.
  if (awakeHold_ > 0) {
    c->held_ = true;
    awakeHeld_.push_back(c);
  } else if (c->gameObject_->activeInHierarchy()) {
    Activate(c);
  }
}

void World::Activate(Component* c) {
  if (c->destroyed_) return;
  // Only components that have not had Awake are held back; one that is already awake can still be
  // enabled during a hold.
  if (awakeHold_ > 0 && !c->awoken_) {
    if (!c->held_) {
      c->held_ = true;
      awakeHeld_.push_back(c);
    }
    return;
  }
  GameObject* go = c->gameObject_;
  if (!c->awoken_) {
    // Set before the call, so that an Awake which leads back into Activate does not run a second
    // time. The enable flag below follows the same rule.
    c->awoken_ = true;
    c->Awake();
    // Awake may have switched its own object off. OnEnable and Start then wait for the next
    // activation.
    if (c->destroyed_ || !go->activeInHierarchy()) return;
  }
  if (c->enabled_ && !c->enableCalled_) {
    c->enableCalled_ = true;
    c->OnEnable();
  }
  // Start is queued, not called, so it runs from RunStarts, after the activation that caused it
  // has finished.
  if (c->enabled_ && !c->started_ && !c->startQueued_ && c->IsBehaviour()) {
    c->startQueued_ = true;
    startQueue_.push_back(c);
  }
}

void World::Deactivate(Component* c) {
  // Pairs each OnDisable with an earlier OnEnable. A component that was disabled throughout gets
  // neither, and started_ is left alone, so enabling it again does not repeat Start.
  if (c->enableCalled_) {
    c->enableCalled_ = false;
    c->OnDisable();
  }
}

void World::HoldAwake() { ++awakeHold_; }

void World::ReleaseAwake() {
  // Holds nest, and only the outermost release wakes anything. A release without a hold is
  // ignored.
  if (awakeHold_ == 0 || --awakeHold_ > 0) return;
  std::vector<Component*> held;
  held.swap(awakeHeld_);
  for (Component* c : held) {
    if (c->destroyed_) continue;
    // The flags are cleared before the first Activate, so an Awake that takes a new hold can queue
    // these components again.
    c->held_ = false;
  }
  for (Component* c : held)
    if (!c->destroyed_ && c->gameObject_->activeInHierarchy()) Activate(c);
}

// Recomputes the active state after a change of parent or of the object's own flag. The caller
// passes the state from before the change, since the difference decides whether callbacks run: an
// active object moved below an inactive parent has wasActive true and now false, so its subtree is
// disabled. A root counts as having an active parent.
void World::Propagate(GameObject* go, bool wasActive) {
  Transform* parent = go->transform_->Parent();
  bool parentActive = parent ? parent->gameObject()->activeInHierarchy_ : true;
  bool now = go->activeSelf_ && parentActive;
  if (now == wasActive) {
    go->activeInHierarchy_ = now;
    return;
  }
  SetHierarchyActive(go, now);
}

void World::SetHierarchyActive(GameObject* go, bool active) {
  // Stored before any callback, so code called from here already sees the new state.
  go->activeInHierarchy_ = active;
  // Routines are stopped for good when their object goes inactive; activating it again does not
  // resume them.
  if (!active) StopRoutinesOf(go);
  // The size is read on each pass because a callback may add components. Entry 0 is left out, as
  // it is in DestroyNow.
  for (size_t i = 1; i < go->components_.size(); ++i) {
    if (go->activeInHierarchy_ != active) return;  // a callback switched it back
    Component* c = go->components_[i].get();
    if (active)
      Activate(c);
    else
      Deactivate(c);
  }
  // Works on a copy, since callbacks may reparent or add children during the walk.
  std::vector<Transform*> children = go->transform_->Children();
  for (Transform* ch : children) {
    GameObject* cg = ch->gameObject();
    // A child switched off by its own flag stays inactive whatever its parent does, so its subtree
    // needs no visit.
    if (cg->activeSelf_ && cg->activeInHierarchy_ != active && !cg->destroyed_)
      SetHierarchyActive(cg, active);
  }
}

void World::QueueDestroy(Object* target, float delay) {
  if (!target) return;
  if (delay > 0.0f) {
    // Measured in scaled game time: a delay of 2 asked for at time 10 falls due at 12, and a time
    // scale of 0 puts it off. The queued flag is not set yet, so Find can still return the object
    // while it waits.
    timedDestroys_.push_back({Handle<Object>(target), time_.time + delay});
    return;
  }
  if (auto* go = dynamic_cast<GameObject*>(target)) {
    // A second request for an object already in the queue is dropped.
    if (go->destroyQueued_) return;
    go->destroyQueued_ = true;
  } else if (auto* c = dynamic_cast<Component*>(target)) {
    if (c->destroyQueued_) return;
    c->destroyQueued_ = true;
  }
  destroyQueue_.emplace_back(target);
}

void World::Destroy(GameObject* go, float delay) { QueueDestroy(go, delay); }

void World::Destroy(Component* c, float delay) {
  if (!c) return;
  if (dynamic_cast<Transform*>(c)) {
    Log::Error("Destroying a transform is not allowed; destroy its object instead.");
    return;
  }
  QueueDestroy(c, delay);
}

void World::DestroyImmediate(GameObject* go) {
  if (go && !go->destroyed_) DestroyNow(go);
}

void World::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  // Marks the root because UnloadSceneObjects tests only roots; a flag on a child would have no
  // effect there.
  go->transform_->Root()->gameObject()->persistent_ = true;
}

void World::DestroyNow(Component* c) {
  if (c->destroyed_) return;
  GameObject* go = c->gameObject_;
  if (go->activeInHierarchy()) Deactivate(c);
  Retire(c);
  auto& comps = go->components_;
  for (auto it = comps.begin(); it != comps.end(); ++it)
    if (it->get() == c) {
      // Taken out of the list first, so the destructor runs after the erase, when the list is
      // whole again.
      std::unique_ptr<Component> owned = std::move(*it);
      comps.erase(it);
      break;  // `owned` frees it here
    }
  needsCompact_ = true;
}

void World::Retire(Component* c) {
  StopRoutinesOf(c);
  // OnDestroy goes only to components that had Awake. One whose object was inactive all along is
  // removed without either call.
  if (c->awoken_ && !c->destroyed_) c->OnDestroy();
  c->destroyed_ = true;
  for (Subsystem* s : subsystems_) s->OnComponentDestroyed(c);
  ForgetTyped(c);
  // The entry is nulled rather than erased, because erasing would shift the later behaviours away
  // from their stored slots. The value -1 marks a component that was not entered in the table.
  if (c->behaviourSlot_ != static_cast<size_t>(-1)) behaviours_[c->behaviourSlot_] = nullptr;
  if (c->startQueued_)
    std::replace(startQueue_.begin(), startQueue_.end(), c, static_cast<Component*>(nullptr));
  if (c->held_) std::replace(awakeHeld_.begin(), awakeHeld_.end(), c, static_cast<Component*>(nullptr));
}

void World::DestroyNow(GameObject* go) {
  if (go->destroyed_) return;
  // Disable calls first for the whole subtree, then destroy calls, then free, children first.
  if (go->activeInHierarchy_) {
    // With its own flag off, a Propagate call made by a disable callback cannot work out that the
    // object is active again.
    go->activeSelf_ = false;
    SetHierarchyActive(go, false);
  }
  // Set before the children and components are taken down, so a destroy callback that asks for
  // this object again returns at once.
  go->destroyed_ = true;
  // Each child removes itself from the real list as it is destroyed, so the loop needs a copy.
  std::vector<Transform*> children = go->transform_->Children();
  for (Transform* ch : children) DestroyNow(ch->gameObject());
  for (size_t i = go->components_.size(); i-- > 1;) Retire(go->components_[i].get());
  go->transform_->destroyed_ = true;
  ForgetTyped(go->transform_);
  if (Transform* p = go->transform_->Parent()) {
    auto& sib = p->children_;
    // The last child goes without a search, so siblings destroyed last to first cost no more each.
    if (!sib.empty() && sib.back() == go->transform_)
      sib.pop_back();
    else
      sib.erase(std::remove(sib.begin(), sib.end(), go->transform_), sib.end());
    go->transform_->parent_ = nullptr;
  }
  objects_[go->slot_] = nullptr;
  needsCompact_ = true;
  delete go;
}

void World::ProcessDestroys() {
  if (!timedDestroys_.empty()) {
    for (auto& t : timedDestroys_) {
      if (!t.target) continue;
      if (time_.time >= t.at) {
        // A delay of 0 goes to the other queue, so this call cannot add to the list being walked.
        QueueDestroy(t.target.Get(), 0.0f);
        t.target.Reset();
      }
    }
    std::erase_if(timedDestroys_, [](const TimedDestroy& t) { return !t.target; });
  }
  // Destroy callbacks can queue more objects, so this repeats until a pass adds none. Swapping the
  // batch out keeps those additions from disturbing the loop.
  while (!destroyQueue_.empty()) {
    std::vector<Handle<Object>> batch;
    batch.swap(destroyQueue_);
    for (auto& h : batch) {
      Object* o = h.Get();
      // The target may have been freed earlier in the same batch, for instance along with its
      // parent.
      if (!o) continue;
      if (auto* go = dynamic_cast<GameObject*>(o))
        DestroyNow(go);
      else if (auto* c = dynamic_cast<Component*>(o))
        DestroyNow(c);
    }
  }
}

// Moves survivors down in their old order and rewrites their slots: in A, null, C the slot of C
// goes from 2 to 1. It must not run while a loop over these tables is in progress, so Step leaves
// it until the frame's calls are done.
void World::Compact() {
  if (!needsCompact_) return;
  needsCompact_ = false;
  size_t w = 0;
  for (size_t r = 0; r < objects_.size(); ++r)
    if (GameObject* g = objects_[r]) {
      g->slot_ = w;
      objects_[w++] = g;
    }
  objects_.resize(w);
  w = 0;
  for (size_t r = 0; r < behaviours_.size(); ++r)
    if (Component* c = behaviours_[r]) {
      c->behaviourSlot_ = w;
      behaviours_[w++] = c;
    }
  behaviours_.resize(w);
  std::erase(startQueue_, nullptr);
  std::erase(awakeHeld_, nullptr);
}

// Scans in creation order and returns the first match. Inactive objects and those already queued
// for destruction are passed over.
GameObject* World::Find(std::string_view name) const {
  for (GameObject* g : objects_)
    if (g && !g->destroyQueued_ && g->activeInHierarchy() && g->Name() == name) return g;
  return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  for (GameObject* g : objects_)
    if (g && !g->destroyQueued_ && g->activeInHierarchy() && g->Tag() == tag) return g;
  return nullptr;
}

std::vector<GameObject*> World::Roots() const {
  std::vector<GameObject*> out;
  for (GameObject* g : objects_)
    if (g && !g->transform_->Parent()) out.push_back(g);
  return out;
}

size_t World::ObjectCount() const {
  size_t n = 0;
  for (GameObject* g : objects_)
    if (g) ++n;
  return n;
}

void World::AddSubsystem(Subsystem* s) {
  if (std::find(subsystems_.begin(), subsystems_.end(), s) == subsystems_.end()) subsystems_.push_back(s);
}

void World::RemoveSubsystem(Subsystem* s) {
  std::erase(subsystems_, s);
  // The cost group is looked up by pointer, so it goes too; otherwise a later subsystem at the
  // same address would inherit it.
  std::erase_if(costGroups_, [s](const auto& g) { return g.first == s; });
}

void World::SetCostGroup(Subsystem* s, FrameCost group) {
  for (auto& g : costGroups_)
    if (g.first == s) {
      g.second = group;
      return;
    }
  costGroups_.push_back({s, group});
}

void World::QueueSceneSwitch(std::function<void()> action) { sceneSwitches_.push_back(std::move(action)); }

void World::UnloadSceneObjects() {
  // Subsystems are told while the scene's objects still exist.
  for (Subsystem* s : subsystems_) s->OnSceneUnload(*this);
  for (GameObject* root : Roots())
    if (!root->persistent_) DestroyNow(root);
  Compact();
}

// Unlike a scene unload, this also removes persistent objects. Pending requests are dropped
// afterwards.
void World::DestroyAllObjects() {
  for (GameObject* root : Roots()) DestroyNow(root);
  destroyQueue_.clear();
  timedDestroys_.clear();
  Compact();
}

void World::SendApplicationFocus(bool focused) {
  ForEachBehaviour([&](Component* c) {
    if (c->isActiveAndEnabled()) c->OnApplicationFocus(focused);
  });
}

void World::SendApplicationPause(bool paused) {
  ForEachBehaviour([&](Component* c) {
    if (c->isActiveAndEnabled()) c->OnApplicationPause(paused);
  });
}

// Routines

RoutineHandle World::StartRoutine(Component* owner, Routine routine) {
  // Ownership of the coroutine frame passes to this function, so each way out must either destroy
  // it or store it in routines_.
  Routine::HandleType h = routine.Release();
  if (!h) return {};
  if (!owner || owner->destroyed_ || !owner->gameObject_->activeInHierarchy()) {
    Log::Error("Coroutine couldn't be started because the game object '" +
               (owner ? owner->gameObject_->Name() : std::string("?")) + "' is inactive!");
    h.destroy();
    return {};
  }
  uint64_t id = nextRoutineId_++;
  routines_.push_back({h, owner, id, time_.frameCount, 0.0f, false});
  // Runs the routine at once up to its first wait. The entry has to be in the list by then,
  // because ResumeOne finds it by index and the routine may stop itself.
  ResumeOne(routines_.size() - 1);
  return {id};
}

// Resumes one routine and records when its wait ends. The routine may start others, so the outer
// id is saved and restored, and nothing that points into routines_ is kept across the call. The
// index stays good because sweeping is put off while a routine is running.
void World::ResumeOne(size_t index) {
  Routine::HandleType h = routines_[index].handle;
  uint64_t id = routines_[index].id;
  uint64_t outer = runningRoutine_;
  runningRoutine_ = id;
  h.resume();
  runningRoutine_ = outer;
  RoutineEntry& e = routines_[index];  // appends may have moved the vector
  // Finished and stopped routines are only marked here; SweepRoutines frees their frames.
  if (e.stopped || h.done()) {
    e.stopped = true;
    return;
  }
  auto& p = h.promise();
  e.suspendedFrame = time_.frameCount;
  // A wait of 2 seconds begun at time 10 ends at 12. This one follows the time scale, while the
  // realtime wait below does not.
  if (p.wait == WaitKind::Seconds) e.until = time_.time + p.seconds;
  if (p.wait == WaitKind::SecondsRealtime) e.until = time_.unscaledTime + p.seconds;
}

void World::ResumeRoutines(bool endOfFrame) {
  // The count is fixed up front, so routines started during this pass are not resumed again in it.
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry& e = routines_[i];
    if (e.stopped) continue;
    auto& p = e.handle.promise();
    bool ready = false;
    if (endOfFrame) {
      // There is no frame check here: a wait for the end of the frame begun during this frame's
      // updates is met in the same frame.
      ready = p.wait == WaitKind::EndOfFrame;
    } else if (time_.frameCount > e.suspendedFrame) {
      // Reached only if the wait began in an earlier frame, so even a wait of zero seconds lasts
      // until the next one.
      switch (p.wait) {
        case WaitKind::NextFrame:
          ready = true;
          break;
        case WaitKind::Seconds:
          ready = time_.time >= e.until;
          break;
        case WaitKind::SecondsRealtime:
          ready = time_.unscaledTime >= e.until;
          break;
        case WaitKind::Until:
          ready = p.condition && p.condition();
          break;
        default:
          break;
      }
    }
    if (ready) ResumeOne(i);
  }
  SweepRoutines();
}

void World::SweepRoutines() {
  if (runningRoutine_ != 0) return;  // a routine is on the stack; sweep later
  // Destroying a suspended frame also runs the destructors of its locals, so a routine stopped
  // halfway still releases what it holds.
  std::erase_if(routines_, [](RoutineEntry& e) {
    if (!e.stopped) return false;
    if (e.handle) e.handle.destroy();
    return true;
  });
}

void World::StopRoutine(RoutineHandle h) {
  for (auto& e : routines_)
    if (e.id == h.id && !e.stopped) {
      // A routine may stop itself this way. It runs on to its next suspension, where ResumeOne
      // sees the mark and records no new wait.
      e.stopped = true;
      break;
    }
  SweepRoutines();
}

void World::StopRoutinesOf(Component* owner) {
  bool any = false;
  for (auto& e : routines_)
    if (e.owner == owner && !e.stopped) e.stopped = any = true;
  if (any) SweepRoutines();
}

void World::StopRoutinesOf(GameObject* go) {
  bool any = false;
  // The stopped test has to come first: the owner of a stopped entry may already be freed while
  // the entry waits for a sweep.
  for (auto& e : routines_)
    if (!e.stopped && e.owner->gameObject_ == go) e.stopped = any = true;
  if (any) SweepRoutines();
}

bool World::IsRoutineRunning(RoutineHandle h) const {
  for (auto& e : routines_)
    if (e.id == h.id) return !e.stopped;
  return false;
}

size_t World::RoutineCount() const {
  size_t n = 0;
  for (auto& e : routines_)
    if (!e.stopped) ++n;
  return n;
}

// The frame

void World::RunStarts() {
  if (startQueue_.empty()) return;
  std::vector<Component*> batch;
  // Components activated by a Start call join the fresh queue and get their own Start in the next
  // frame.
  batch.swap(startQueue_);
  for (Component* c : batch) {
    if (!c) continue;
    // Cleared before the checks below, so a component found inactive can be queued again later.
    c->startQueued_ = false;
    if (c->destroyed_ || c->started_) continue;
    if (!c->isActiveAndEnabled()) continue;  // queued again on the next activation
    c->started_ = true;
    c->Start();
  }
}

void World::RunFixedUpdates() {
  ForEachBehaviour([](Component* c) {
    if (c->started_ && c->isActiveAndEnabled()) c->FixedUpdate();
  });
}

void World::Step(float dt) {
  World* outer = current;
  current = this;
  TimeState& t = time_;
  ++t.frameCount;
  // Limits the effect of a long stall: with a maximum of 0.1, a step of 0.5 counts as 0.1. A
  // negative step counts as 0.
  t.unscaledDeltaTime = std::clamp(dt, 0.0f, t.maximumDeltaTime);
  t.deltaTime = t.unscaledDeltaTime * t.timeScale;
  t.time += t.deltaTime;
  t.unscaledTime += t.unscaledDeltaTime;

  // The profile only feeds the frame-time overlay; nothing in the frame reads it.
  using Clock = std::chrono::steady_clock;
  profile_ = {};
  auto groupOf = [&](Subsystem* s) {
    for (auto& [sub, group] : costGroups_)
      if (sub == s) return group;
    // Subsystems without a cost group are counted as game time.
    return FrameCost::Game;
  };
  auto each = [&](auto&& call) {
    for (Subsystem* s : subsystems_) {
      auto t0 = Clock::now();
      call(s);
      profile_.seconds[static_cast<int>(groupOf(s))] +=
          std::chrono::duration<double>(Clock::now() - t0).count();
    }
  };
  auto game = [&](auto&& call) {
    auto t0 = Clock::now();
    call();
    profile_.seconds[static_cast<int>(FrameCost::Game)] +=
        std::chrono::duration<double>(Clock::now() - t0).count();
  };

  each([&](Subsystem* s) { s->BeginFrame(*this); });

  fixedAccumulator_ += t.deltaTime;
  // Time left over carries into the next frame: at a fixed step of 0.02, a frame of 0.05 runs two
  // steps and leaves 0.01. A frame shorter than the step may run none. The test for a positive
  // step keeps the loop from running endlessly.
  while (t.fixedDeltaTime > 0.0f && fixedAccumulator_ >= t.fixedDeltaTime) {
    fixedAccumulator_ -= t.fixedDeltaTime;
    // While this is set, Time::DeltaTime and Time::GameTime report the fixed values.
    t.inFixedStep = true;
    game([&] { RunFixedUpdates(); });
    each([&](Subsystem* s) { s->FixedStep(*this, t.fixedDeltaTime); });
    t.fixedTime += t.fixedDeltaTime;
    t.inFixedStep = false;
  }

  game([&] {
    // Starts come before updates, so a component queued before this point can have both in one
    // frame. Fixed updates have already run, so its first one comes in a later frame.
    RunStarts();
    ForEachBehaviour([](Component* c) {
      if (c->started_ && c->isActiveAndEnabled()) c->Update();
    });
    ResumeRoutines(false);
  });
  each([&](Subsystem* s) { s->AfterRoutines(*this); });
  each([&](Subsystem* s) { s->Animate(*this); });
  game([&] {
    ForEachBehaviour([](Component* c) {
      if (c->started_ && c->isActiveAndEnabled()) c->LateUpdate();
    });
  });
  each([&](Subsystem* s) { s->Render(*this); });
  game([&] {
    // Follows Render, so routines waiting for the end of the frame resume after drawing, and what
    // they destroy is gone before a scene switch.
    ResumeRoutines(true);
    ProcessDestroys();
  });
  if (!sceneSwitches_.empty()) {
    std::vector<std::function<void()>> switches;
    // An action that queues another switch leaves it for the next frame.
    switches.swap(sceneSwitches_);
    for (auto& fn : switches) fn();
  }
  each([&](Subsystem* s) { s->EndFrame(*this); });
  Compact();
  // Hands back to the world that was stepping before, if there was one, which covers a world
  // stepped from inside another's frame.
  current = outer ? outer : this;
}

// Shorthands

void SetObjectCloner(ObjectCloner c) { cloner = c; }

// Copies name, tag, layer, local pose, active flag and children, but no other components. Clone
// uses it when no cloner is installed.
static GameObject* CloneBare(World& w, GameObject* original, Transform* parent) {
  GameObject* copy = w.CreateGameObject(original->Name(), original->rectTransform() != nullptr);
  copy->SetTag(original->Tag());
  copy->SetLayer(original->Layer());
  Transform* src = original->transform();
  Transform* dst = copy->transform();
  // The parent is set before the local position, because a rectangle converts that position using
  // its parent's size.
  if (parent) dst->SetParent(parent, false);
  dst->SetLocalPosition(src->LocalPosition());
  dst->SetLocalRotation(src->LocalRotation());
  dst->SetLocalScale(src->LocalScale());
  for (Transform* ch : src->Children()) CloneBare(w, ch->gameObject(), dst);
  copy->SetActive(original->activeSelf());
  return copy;
}

static GameObject* Clone(GameObject* original, Transform* parent) {
  World* w = World::Current();
  if (!w || !original) return nullptr;
  if (cloner) return cloner(*w, original, parent);
  return CloneBare(*w, original, parent);
}

// The copy wakes only once it stands where the caller put it, so its Awake sees its real pose.
GameObject* Instantiate(GameObject* original) { return Clone(original, nullptr); }

GameObject* Instantiate(GameObject* original, Transform* parent, bool worldPositionStays) {
  World* w = World::Current();
  if (!w) return nullptr;
  w->HoldAwake();
  GameObject* copy = Clone(original, nullptr);
  if (copy && parent) {
    // Read before parenting, which keeps the local values and so may shift the world pose.
    // Position and rotation are put back below but scale is not, so the copy takes on its parent's
    // scale, unlike SetParent with worldPositionStays.
    Vec3 p = copy->transform()->Position();
    Quat r = copy->transform()->Rotation();
    copy->transform()->SetParent(parent, false);
    if (worldPositionStays) {
      copy->transform()->SetPosition(p);
      copy->transform()->SetRotation(r);
    }
  }
  w->ReleaseAwake();
  return copy;
}

GameObject* Instantiate(GameObject* original, Vec3 position, Quat rotation, Transform* parent) {
  World* w = World::Current();
  if (!w) return nullptr;
  w->HoldAwake();
  GameObject* copy = Clone(original, nullptr);
  if (copy) {
    if (parent) copy->transform()->SetParent(parent, false);
    // The given position and rotation are in world space even when there is a parent, so they are
    // applied after parenting.
    copy->transform()->SetPosition(position);
    copy->transform()->SetRotation(rotation);
  }
  w->ReleaseAwake();
  return copy;
}

void Destroy(GameObject* go, float delay) {
  if (go && go->world()) go->world()->Destroy(go, delay);
}

void Destroy(Component* c, float delay) {
  if (c && c->world()) c->world()->Destroy(c, delay);
}

// Time

namespace Time {
// With no current world, getters read a shared default state and setters write to it, so callers
// need no null check.
static TimeState* State() {
  static TimeState none;
  World* w = World::Current();
  return w ? &w->time() : &none;
}
float DeltaTime() {
  TimeState* t = State();
  return t->inFixedStep ? t->fixedDeltaTime : t->deltaTime;
}
float UnscaledDeltaTime() { return State()->unscaledDeltaTime; }
float GameTime() { return State()->inFixedStep ? State()->fixedTime : State()->time; }
float UnscaledTime() { return State()->unscaledTime; }
float RealtimeSinceStartup() { return State()->unscaledTime; }
float FixedDeltaTime() { return State()->fixedDeltaTime; }
void SetFixedDeltaTime(float dt) {
  // Zero and negative steps are ignored and the old value stays.
  if (dt > 0.0f) State()->fixedDeltaTime = dt;
}
float TimeScale() { return State()->timeScale; }
// A negative scale becomes 0, which pauses game time instead of running it backwards.
void SetTimeScale(float scale) { State()->timeScale = scale < 0.0f ? 0.0f : scale; }
int FrameCount() { return State()->frameCount; }
}  // namespace Time

}  // namespace kx
