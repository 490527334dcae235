/*
 * Checks the order in which an actor's state machine enters, updates and leaves its states, using
 * fake states that write each call into a list on their host. A test makes the states with Create,
 * picks the first with Start, moves on with Change and then compares the whole list, so a missing,
 * extra or misplaced call fails. The last part checks that the shared accessors return the right
 * state object with its exact type.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "game/actors/StateMachine.h"

namespace Korvex::test {
namespace {

// A host that records every enter, update and exit of its states, in order.
struct Host {
  std::vector<std::string> calls;
};

class Recorded : public ActorState<Host> {
 public:
  Recorded(Host* h, std::string_view label) : ActorState<Host>(h), name(label) {}
  void OnEnter() override { host->calls.push_back(std::string(name) + ".enter"); }
  void OnExit() override { host->calls.push_back(std::string(name) + ".exit"); }
  void OnUpdate() override { host->calls.push_back(std::string(name) + ".update"); }
  std::string_view Name() const override { return name; }

 protected:
  // A view is enough because the labels used here are string literals, which outlive every state.
  // It is protected so that a derived state can relabel itself.
  std::string_view name;
};

// The order matters: Kind<N> takes its label from index N, and the accessor test at the end walks
// its states in this same order.
constexpr std::string_view kNames[] = {"Idle", "Patrol", "Search", "Chase", "Attack", "Death", "PlayerDied"};

// One distinct state type per name.
template <int N>
struct Kind : Recorded {
  // The number makes each alias a separate type. With one shared type the machine's slots could be
  // mixed up without the type checks noticing.
  explicit Kind(Host* h) : Recorded(h, kNames[N]) {}
};
using Idle = Kind<0>;
using Patrol = Kind<1>;
using Search = Kind<2>;
using Chase = Kind<3>;
using Attack = Kind<4>;
using Death = Kind<5>;
using PlayerDied = Kind<6>;

// Another kind of attack, as a soldier that strafes has.
struct Strafe : Attack {
  // Attack's constructor passes on the label "Attack", so the new one can only be set once the
  // base is built.
  explicit Strafe(Host* h) : Attack(h) { name = "Strafe"; }
};

using Machine = ActorStateMachine<Host, Idle, Patrol, Search, Chase, Attack, Death, PlayerDied>;

// A host and its machine with every state made.
struct Made {
  Made() { machine.Create(&host); }
  // Declared before the machine, so the host is built first and destroyed last, and the pointer
  // the states hold stays valid for their whole life.
  Host host;
  Machine machine;
};

TEST(ActorStateMachine, TheFirstStateIsThePatrolWithARouteAndIdleWithoutOneEnteredWithNoExit) {
  struct Case {
    bool route;
    const char* first;
  };
  for (Case c : {Case{true, "Patrol"}, Case{false, "Idle"}}) {
    // A fresh pair for each case, so the list holds nothing but the calls of this Start.
    Made m;
    EXPECT_EQ(m.machine.CurrentName(), "none");
    m.machine.Start(c.route);
    EXPECT_EQ(m.machine.CurrentName(), c.first);
    EXPECT_EQ(m.host.calls, std::vector<std::string>{std::string(c.first) + ".enter"});
  }
}

TEST(ActorStateMachine, ASwitchLeavesTheRunningStateBeforeEnteringTheNextAndUpdatesOnlyThatOne) {
  Made m;
  m.machine.Start(false);
  m.machine.Change(m.machine.chase.get());
  m.machine.Update();
  EXPECT_EQ(m.host.calls,
            (std::vector<std::string>{"Idle.enter", "Idle.exit", "Chase.enter", "Chase.update"}));
  EXPECT_EQ(m.machine.Current(), m.machine.chase.get());
}

TEST(ActorStateMachine, ASwitchToTheRunningStateOrToNoneChangesNothing) {
  Made m;
  m.machine.Start(true);
  m.machine.Change(m.machine.patrol.get());
  // Null is ignored and does not mean leaving the current state: no Patrol.exit may appear in the
  // list.
  m.machine.Change(nullptr);
  EXPECT_EQ(m.host.calls, std::vector<std::string>{"Patrol.enter"});
  EXPECT_EQ(m.machine.CurrentName(), "Patrol");
}

TEST(ActorStateMachine, DeadAndAttackingHoldOnlyInTheirOwnStateWhateverKindOfAttackWasMade) {
  Host h;
  Machine m;
  // Both questions must have an answer even before Create, when there is no state at all.
  EXPECT_FALSE(m.Dead());
  EXPECT_FALSE(m.Attacking());
  // The Strafe object goes into the attack slot, so Attacking must go by the slot and not by the
  // name or the exact type.
  m.Create<Strafe>(&h);
  m.Start(false);
  EXPECT_FALSE(m.Dead());
  EXPECT_FALSE(m.Attacking());
  m.Change(m.attack.get());
  EXPECT_EQ(m.CurrentName(), "Strafe");
  EXPECT_TRUE(m.Attacking());
  EXPECT_FALSE(m.Dead());
  m.Change(m.death.get());
  EXPECT_TRUE(m.Dead());
  EXPECT_FALSE(m.Attacking());
}

// A host that hands its states out through the shared accessors.
class Accessed : public ActorStateAccessors<Accessed> {
 public:
  Accessed() { states_.Create(&host_); }

 private:
  // The accessors live in the base class, and states_ is private here, so the base needs this to
  // reach it.
  friend class ActorStateAccessors<Accessed>;
  Host host_;
  Machine states_;
};

TEST(ActorStateAccessors, EachAccessorHandsOutTheStateOfItsOwnNameAndType) {
  Accessed a;
  // Checked at compile time: callers get the concrete type and need no cast to reach a state's own
  // members.
  static_assert(
      std::is_same_v<decltype(a.Idle()), Idle*> && std::is_same_v<decltype(a.Patrol()), Patrol*> &&
      std::is_same_v<decltype(a.Search()), Search*> && std::is_same_v<decltype(a.Chase()), Chase*> &&
      std::is_same_v<decltype(a.Attack()), Attack*> && std::is_same_v<decltype(a.Death()), Death*> &&
      std::is_same_v<decltype(a.PlayerDied()), PlayerDied*>);
  // Listed in the order of kNames, so the loop can match each state's name by index.
  const ActorState<Host>* states[] = {a.Idle(),   a.Patrol(), a.Search(),    a.Chase(),
                                      a.Attack(), a.Death(),  a.PlayerDied()};
  for (int i = 0; i < 7; ++i) {
    ASSERT_NE(states[i], nullptr) << kNames[i];
    EXPECT_EQ(states[i]->Name(), kNames[i]);
  }
}

}  // namespace
}  // namespace Korvex::test
