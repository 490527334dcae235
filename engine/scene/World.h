#pragma once
// The world: every live scene object, the frame loop and its phases, timed routines and time.
//
// One frame, in order: input; fixed physics steps; start calls; frame calls; timed routines;
// tweens; animators; after-update calls; render; end-of-frame routines; deferred destruction;
// scene switch.
#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"

namespace kx {

// An engine service driven by the frame loop. Every hook is optional.
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void BeginFrame(World&) {}        // input
  virtual void FixedStep(World&, float) {}  // after the components' FixedUpdate
  virtual void AfterRoutines(World&) {}     // tweens
  virtual void Animate(World&) {}           // animators, their events and the IK pass
  virtual void Render(World&) {}
  virtual void EndFrame(World&) {}  // after destruction and any scene switch
  virtual void OnComponentDestroyed(Component*) {}
  virtual void OnSceneUnload(World&) {}  // before the scene's objects are destroyed
};

// Where a frame's time goes, for the frame-time overlay. Measured, never read by game logic.
enum class FrameCost { Game, Physics, AI, Render, Count };
struct FrameProfile {
  double seconds[static_cast<int>(FrameCost::Count)] = {};
  double Of(FrameCost c) const { return seconds[static_cast<int>(c)]; }
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world the game's static helpers act on: the most recently constructed live one.
  static World* Current();

  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }

  // New objects start active, under no parent, in the current scene.
  GameObject* CreateGameObject(std::string_view name = "GameObject", bool rect = false);
  // Destroys at the end of this frame, or after `delay` seconds of scaled time.
  void Destroy(GameObject* go, float delay = 0.0f);
  void Destroy(Component* c, float delay = 0.0f);
  void DestroyImmediate(GameObject* go);
  void DontDestroyOnLoad(GameObject* go);

  // The first active component of type T in creation order.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (GameObject* g : objects_) {
      if (!g || g->destroyQueued_ || (!includeInactive && !g->activeInHierarchy())) continue;
      if (T* c = g->GetComponent<T>()) return c;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (GameObject* g : objects_) {
      if (!g || g->destroyQueued_ || (!includeInactive && !g->activeInHierarchy())) continue;
      g->GetComponents<T>(out);
    }
    return out;
  }
  // Every live component that is a T, in the order of their objects and, on one object, of their
  // adding, whether active or not (callers check). The list is built by one scan when first asked
  // for and then kept as components are added and destroyed, so frame code need not search every
  // object's components each frame.
  template <class T>
  const std::vector<T*>& ComponentsOf() {
    auto& slot = typedLists_[std::type_index(typeid(T))];
    if (!slot) {
      auto list = std::make_unique<TypedList<T>>();
      for (GameObject* g : objects_) {
        if (!g || g->destroyed_) continue;
        for (const auto& c : g->Components())
          if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDestroyed(c.get())) list->items.push_back(t);
      }
      slot = std::move(list);
    }
    return static_cast<TypedList<T>*>(slot.get())->items;
  }
  GameObject* Find(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  // Root objects in creation order.
  std::vector<GameObject*> Roots() const;
  const std::vector<GameObject*>& Objects() const { return objects_; }
  size_t ObjectCount() const;

  // One frame of `dt` unscaled seconds.
  void Step(float dt);

  // Services: subsystems are driven in the order added; the world does not own them.
  void AddSubsystem(Subsystem* s);
  void RemoveSubsystem(Subsystem* s);
  // Which share of the frame profile a subsystem's time counts towards (Game unless told).
  void SetCostGroup(Subsystem* s, FrameCost group);
  // The wall time the last Step spent in each share.
  const FrameProfile& LastFrameProfile() const { return profile_; }
  template <class T>
  void SetService(T* service) {
    services_[std::type_index(typeid(T))] = service;
  }
  template <class T>
  T* Service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // Runs at the scene-switch point of this frame (the last thing a frame does before EndFrame).
  void QueueSceneSwitch(std::function<void()> action);
  // Destroys every object that is not persistent, now, with their disable and destroy calls.
  void UnloadSceneObjects();
  // Destroys every object, persistent ones too (shutting down, while the subsystems still exist).
  void DestroyAllObjects();

  // While held, new components wait for their Awake and OnEnable until the hold is released,
  // so a whole loaded tree is wired before any of it wakes.
  void HoldAwake();
  void ReleaseAwake();

  // Application focus and pause, forwarded to every active component.
  void SendApplicationFocus(bool focused);
  void SendApplicationPause(bool paused);

  // Timed routines.
  RoutineHandle StartRoutine(Component* owner, Routine routine);
  void StopRoutine(RoutineHandle h);
  void StopRoutinesOf(Component* owner);
  void StopRoutinesOf(GameObject* go);
  bool IsRoutineRunning(RoutineHandle h) const;
  size_t RoutineCount() const;

  // Calls fn on every live component able to receive frame calls, in creation order.
  template <class Fn>
  void ForEachBehaviour(Fn&& fn) {
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i)
      if (Component* c = behaviours_[i]) fn(c);
  }

  bool QuitRequested() const { return quitRequested_; }
  void RequestQuit() { quitRequested_ = true; }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  struct RoutineEntry {
    Routine::HandleType handle;
    Component* owner;
    uint64_t id;
    int suspendedFrame;
    float until;
    bool stopped;
  };
  struct TimedDestroy {
    Handle<Object> target;
    float at;
  };

  // The typed lists, each of one component family (see ComponentsOf).
  struct TypedListBase {
    virtual ~TypedListBase() = default;
    virtual void Add(Component* c) = 0;
    virtual void Remove(Component* c) = 0;
  };
  template <class T>
  struct TypedList : TypedListBase {
    std::vector<T*> items;
    void Add(Component* c) override {
      T* t = dynamic_cast<T*>(c);
      if (!t) return;
      // The newest component of its object: after every member of the same or an earlier object.
      size_t slot = SlotOf(c);
      auto at = std::upper_bound(items.begin(), items.end(), slot,
                                 [](size_t s, const T* e) { return s < SlotOf(e); });
      items.insert(at, t);
    }
    void Remove(Component* c) override {
      if (T* t = dynamic_cast<T*>(c)) std::erase(items, t);
    }
  };
  static size_t SlotOf(const Component* c);
  static bool IsDestroyed(const Component* c);
  void ForgetTyped(Component* c);

  void Register(Component* c);
  void Activate(Component* c);
  void Deactivate(Component* c);
  void RunStarts();
  void RunFixedUpdates();
  void ResumeRoutines(bool endOfFrame);
  void ResumeOne(size_t index);
  void SweepRoutines();
  void DestroyNow(GameObject* go);
  void DestroyNow(Component* c);
  // Stops a deactivated component's routines, tells it and the subsystems that it goes, and takes it
  // off every list the world keeps; its object frees it.
  void Retire(Component* c);
  void ProcessDestroys();
  void Compact();
  void Propagate(GameObject* go, bool wasActive);
  void SetHierarchyActive(GameObject* go, bool active);
  void QueueDestroy(Object* target, float delay);

  TimeState time_;
  float fixedAccumulator_ = 0.0f;
  std::vector<GameObject*> objects_;  // owned; null slots are compacted at the end of the frame
  std::vector<Component*> behaviours_;
  std::vector<Component*> startQueue_;
  std::vector<Component*> awakeHeld_;
  int awakeHold_ = 0;
  std::vector<RoutineEntry> routines_;
  uint64_t runningRoutine_ = 0;
  uint64_t nextRoutineId_ = 1;
  std::vector<Handle<Object>> destroyQueue_;
  std::vector<TimedDestroy> timedDestroys_;
  std::vector<Subsystem*> subsystems_;
  std::vector<std::pair<Subsystem*, FrameCost>> costGroups_;
  FrameProfile profile_;
  std::unordered_map<std::type_index, void*> services_;
  std::unordered_map<std::type_index, std::unique_ptr<TypedListBase>> typedLists_;
  std::vector<std::function<void()>> sceneSwitches_;
  bool needsCompact_ = false;
  bool quitRequested_ = false;
  World* previous_ = nullptr;
};

// Shorthands for the current world, as game code uses them.
GameObject* Instantiate(GameObject* original);
GameObject* Instantiate(GameObject* original, Transform* parent, bool worldPositionStays = false);
GameObject* Instantiate(GameObject* original, Vec3 position, Quat rotation, Transform* parent = nullptr);
void Destroy(GameObject* go, float delay = 0.0f);
void Destroy(Component* c, float delay = 0.0f);

// Copies an object tree with its components; content registers the copier (fields by registry).
using ObjectCloner = GameObject* (*)(World&, GameObject* original, Transform* parent);
void SetObjectCloner(ObjectCloner cloner);

}  // namespace kx
