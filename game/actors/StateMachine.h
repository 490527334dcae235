#pragma once
// The plumbing of an actor's state machine: a state that knows its host, and the machine that
// holds the seven states a soldier or a zombie moves through and switches between them, and the
// accessors a host hands its states.
#include <memory>
#include <string_view>

namespace Korvex {

template <class Host>
class ActorState {
 public:
  explicit ActorState(Host* owner) : host(owner) {}
  virtual ~ActorState() = default;
  virtual void OnEnter() {}
  virtual void OnExit() {}
  virtual void OnUpdate() {}
  // The state's class name, for the state dump.
  virtual std::string_view Name() const = 0;

 protected:
  Host* host;
};

// The states are only declared where the host is; the machine is made and destroyed beside the
// host's own constructor and destructor, where they are complete.
template <class Host, class Idle, class Patrol, class Search, class Chase, class Attack, class Death,
          class PlayerDied>
class ActorStateMachine {
 public:
  using State = ActorState<Host>;

  // Makes every state, each attack kind a subclass of Attack.
  template <class AttackKind = Attack>
  void Create(Host* host) {
    idle = std::make_unique<Idle>(host);
    patrol = std::make_unique<Patrol>(host);
    search = std::make_unique<Search>(host);
    chase = std::make_unique<Chase>(host);
    attack = std::make_unique<AttackKind>(host);
    death = std::make_unique<Death>(host);
    playerDied = std::make_unique<PlayerDied>(host);
  }

  // Enters the first state, patrolling where there is a route, idle otherwise.
  void Start(bool hasRoute) {
    current_ = hasRoute ? static_cast<State*>(patrol.get()) : static_cast<State*>(idle.get());
    current_->OnEnter();
  }

  // Leaves the running state and enters `next`; a switch to none or to the running state is ignored.
  void Change(State* next) {
    if (!next || next == current_) return;
    if (current_) current_->OnExit();
    current_ = next;
    next->OnEnter();
  }

  void Update() {
    if (current_) current_->OnUpdate();
  }

  State* Current() const { return current_; }
  std::string_view CurrentName() const { return current_ ? current_->Name() : std::string_view("none"); }
  bool Dead() const { return death && current_ == death.get(); }
  bool Attacking() const { return current_ && current_ == attack.get(); }

  std::unique_ptr<Idle> idle;
  std::unique_ptr<Patrol> patrol;
  std::unique_ptr<Search> search;
  std::unique_ptr<Chase> chase;
  std::unique_ptr<Attack> attack;
  std::unique_ptr<Death> death;
  std::unique_ptr<PlayerDied> playerDied;

 private:
  State* current_ = nullptr;
};

// The accessors a host offers its states, one per state of its machine. The host keeps the
// machine in a member `states_` and befriends this base; the return types are found when an
// accessor is first called, where the host and its states are complete.
template <class Host>
class ActorStateAccessors {
 public:
  auto* Idle() const { return HostStates().idle.get(); }
  auto* Patrol() const { return HostStates().patrol.get(); }
  auto* Search() const { return HostStates().search.get(); }
  auto* Chase() const { return HostStates().chase.get(); }
  auto* Attack() const { return HostStates().attack.get(); }
  auto* Death() const { return HostStates().death.get(); }
  auto* PlayerDied() const { return HostStates().playerDied.get(); }

 private:
  const auto& HostStates() const { return static_cast<const Host*>(this)->states_; }
};

}  // namespace Korvex
