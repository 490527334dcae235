/*
 * Pins down the event bus: the order in which subscribers run, how they are matched for removal,
 * and what happens when handlers change the list, raise again or throw. Handlers append their
 * names to one shared log, so the log's order is the order of the calls. The Events members are
 * static and outlive a test; CoreFixture empties them before and after each EventBusTest. The
 * catalogue and family tests at the end run without that fixture, so they remove what they
 * subscribe or use local events.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "game/core/Events.h"
#include "tests/game/core/CoreFixture.h"

namespace Korvex::test {
namespace {

using Nimbra::Bind;
using Nimbra::Event;
using Nimbra::Events;
using Strings = std::vector<std::string>;

class EventBusTest : public CoreFixture {
 protected:
  // The log belongs to the base class and is constructed before these members, so its address can
  // be handed out here. The tests mostly subscribe in the order A, B, C, which makes C the newest.
  Recorder a{"A", &log}, b{"B", &log}, c{"C", &log};
};

TEST_F(EventBusTest, CallRunsNewestSubscriberFirst) {
  Events::GamePaused.Subscribe(&a, &Recorder::On);
  Events::GamePaused.Subscribe(&b, &Recorder::On);
  Events::GamePaused.Subscribe(&c, &Recorder::On);
  Events::GamePaused.Call();
  EXPECT_EQ(log.calls, (Strings{"C", "B", "A"}));
}

TEST_F(EventBusTest, DuplicateIsLoggedAppendedAndNeedsTwoRemovals) {
  Events::PlayerDied.Subscribe(&a, &Recorder::On);
  EXPECT_TRUE(Exceptions().empty());
  // A second subscription of the same pair is reported as an exception record but not thrown or
  // refused. The handler then runs twice per call, and each removal takes away one of the two
  // entries.
  Events::PlayerDied.Subscribe(&a, &Recorder::On);
  EXPECT_EQ(Exceptions(), (Strings{"Event duplicate subscription detected: PlayerDied"}));

  Events::PlayerDied.Call();
  EXPECT_EQ(log.calls, (Strings{"A", "A"}));

  log.calls.clear();
  Events::PlayerDied.Unsubscribe(&a, &Recorder::On);
  Events::PlayerDied.Call();
  EXPECT_EQ(log.calls, (Strings{"A"}));

  log.calls.clear();
  Events::PlayerDied.Unsubscribe(&a, &Recorder::On);
  Events::PlayerDied.Call();
  EXPECT_TRUE(log.calls.empty());
}

TEST_F(EventBusTest, DuplicateMessageNamesTheEvent) {
  struct Case {
    Event<>* event;
    const char* name;
  };
  // The table holds events without arguments. ZobmieKilled passes a pointer and so has another
  // type, which is why it is checked separately below.
  for (Case k :
       {Case{&Events::PlayerFinishGreandeThrow, "PlayerFinishGreandeThrow"},
        Case{&Events::SceneLoaded, "SceneLoaded"}, Case{&Events::MenuClickSound, "MenuClickSound"}}) {
    // Exceptions() returns everything logged so far, so the log is cleared to leave one message
    // per event.
    kx::Log::Clear();
    k.event->Subscribe(&a, &Recorder::On);
    k.event->Subscribe(&a, &Recorder::On);
    EXPECT_EQ(Exceptions(), (Strings{std::string("Event duplicate subscription detected: ") + k.name}));
  }
  kx::Log::Clear();
  Events::ZobmieKilled.Subscribe(&a, &Recorder::OnZombie);
  Events::ZobmieKilled.Subscribe(&a, &Recorder::OnZombie);
  EXPECT_EQ(Exceptions(), (Strings{"Event duplicate subscription detected: ZobmieKilled"}));
}

TEST_F(EventBusTest, SameOperationOnDifferentTargetsIsNoDuplicate) {
  // Two entries are equal when both target and method agree. B shares A's method and the third
  // entry shares A's target, so neither counts as a duplicate.
  Events::GamePaused += Bind(&a, &Recorder::On);
  Events::GamePaused += Bind(&b, &Recorder::On);
  Events::GamePaused += Bind(&a, &Recorder::Other);
  EXPECT_TRUE(Errors().empty());
  Events::GamePaused.Call();
  EXPECT_EQ(log.calls, (Strings{"A.other", "B", "A"}));
}

TEST_F(EventBusTest, FreshCallbackRemovesOnlyTheEqualEntry) {
  Events::GameResumed += Bind(&a, &Recorder::On);
  Events::GameResumed += Bind(&b, &Recorder::On);
  Events::GameResumed += Bind(&a, &Recorder::Other);

  Events::GameResumed -= Bind(&a, &Recorder::On);  // a new value binding the same pair
  Events::GameResumed.Call();
  EXPECT_EQ(log.calls, (Strings{"A.other", "B"}));
}

TEST_F(EventBusTest, RemovalTakesTheOldestEqualEntry) {
  Events::GameResumed.Subscribe(&a, &Recorder::On);
  Events::GameResumed.Subscribe(&b, &Recorder::On);
  Events::GameResumed.Subscribe(&a, &Recorder::On);
  // The list is A, B, A. Dropping the oldest A leaves B, A, which runs as A, B; dropping the
  // newest would have run as B, A.
  Events::GameResumed.Unsubscribe(&a, &Recorder::On);
  Events::GameResumed.Call();
  EXPECT_EQ(log.calls, (Strings{"A", "B"}));
}

TEST_F(EventBusTest, UnsubscribingWhatIsNotThereChangesNothingAndLogsNothing) {
  Events::GameFinished.Subscribe(&a, &Recorder::On);
  // Three near misses: another target, another method of the same target, and an event that has no
  // subscribers at all. Calling the empty event must also do nothing.
  Events::GameFinished.Unsubscribe(&b, &Recorder::On);
  Events::GameFinished.Unsubscribe(&a, &Recorder::Other);
  Events::GameReplay.Unsubscribe(&a, &Recorder::On);
  EXPECT_TRUE(kx::Log::Entries().empty());
  EXPECT_EQ(Events::GameFinished.SubscriberCount(), 1u);
  EXPECT_EQ(Events::GameReplay.SubscriberCount(), 0u);
  Events::GameReplay.Call();
  Events::GameFinished.Call();
  EXPECT_EQ(log.calls, (Strings{"A"}));
}

int freeCalls = 0;
void FreeHandler() { ++freeCalls; }
// The two handlers add 1 and 100, so the total tells which of them ran: 1 + 100 = 101 after the
// first call, and 201 once FreeHandler is removed.
void OtherFreeHandler() { freeCalls += 100; }

TEST_F(EventBusTest, FreeFunctionsCompareByFunction) {
  // The counter is global and keeps its value between tests, for instance when they are repeated
  // in one process.
  freeCalls = 0;
  Events::JumpRequested.Subscribe(&FreeHandler);
  Events::JumpRequested.Subscribe(&OtherFreeHandler);
  Events::JumpRequested.Subscribe(&a, &Recorder::On);
  Events::JumpRequested.Call();
  EXPECT_EQ(freeCalls, 101);
  Events::JumpRequested.Unsubscribe(&FreeHandler);
  Events::JumpRequested.Call();
  EXPECT_EQ(freeCalls, 201);
  EXPECT_EQ(log.calls, (Strings{"A", "A"}));
}

TEST_F(EventBusTest, ConstHandlersBindAndRemove) {
  // The const reference makes the target a const Recorder, so both Subscribe and Unsubscribe must
  // accept a const object with a const method and match the two.
  const Recorder& ca = a;
  Events::CrouchRequested.Subscribe(&ca, &Recorder::OnConst);
  Events::CrouchRequested.Call();
  Events::CrouchRequested.Unsubscribe(&ca, &Recorder::OnConst);
  Events::CrouchRequested.Call();
  EXPECT_EQ(log.calls, (Strings{"A.const"}));
}

// Handlers that change the list while it is being called.
struct Mutator {
  Mutator(std::string n, CallLog* l, Event<>* e) : name(std::move(n)), log(l), event(e) {}
  std::string name;
  CallLog* log;
  Event<>* event;
  std::vector<Mutator*> toRemove;
  Recorder* toAdd = nullptr;
  int raiseAgain = 0;

  // The order matters: the name is logged first, then the list is changed, then the event is
  // raised again. A nested call therefore already sees the removals and additions made here.
  void Run() {
    log->calls.push_back(name);
    for (Mutator* m : toRemove) event->Unsubscribe(m, &Mutator::Run);
    if (toAdd) event->Subscribe(toAdd, &Recorder::On);
    if (raiseAgain > 0) {
      // Counted down before the nested call, because that call reaches this handler again and
      // would otherwise recurse without end.
      --raiseAgain;
      event->Call();
    }
  }
};

TEST_F(EventBusTest, HandlerRemovingItselfSkipsAndRepeatsNobody) {
  Event<>& e = Events::PlayerFire;
  Mutator ma{"A", &log, &e}, mb{"B", &log, &e}, mc{"C", &log, &e};
  // B leaves while the call is at its own entry. A must still get its turn and C must not get a
  // second one; from the next call on B is absent.
  mb.toRemove = {&mb};
  for (Mutator* m : {&ma, &mb, &mc}) e.Subscribe(m, &Mutator::Run);
  e.Call();
  EXPECT_EQ(log.calls, (Strings{"C", "B", "A"}));
  log.calls.clear();
  e.Call();
  EXPECT_EQ(log.calls, (Strings{"C", "A"}));
}

TEST_F(EventBusTest, HandlerRemovingAnOlderOneStopsItThisCall) {
  Event<>& e = Events::PlayerFire;
  Mutator ma{"A", &log, &e}, mb{"B", &log, &e}, mc{"C", &log, &e};
  // C runs first and removes A before its turn, so the change takes effect within the same call.
  mc.toRemove = {&ma};
  for (Mutator* m : {&ma, &mb, &mc}) e.Subscribe(m, &Mutator::Run);
  e.Call();
  EXPECT_EQ(log.calls, (Strings{"C", "B"}));
}

TEST_F(EventBusTest, HandlerRemovingItselfAndTheNextStillReachesTheRest) {
  Event<>& e = Events::PlayerFire;
  Mutator ma{"A", &log, &e}, mb{"B", &log, &e}, mc{"C", &log, &e};
  // The running entry and the one due next both vanish, yet the call must go on to A instead of
  // ending early or reading past the list.
  mc.toRemove = {&mb, &mc};
  for (Mutator* m : {&ma, &mb, &mc}) e.Subscribe(m, &Mutator::Run);
  e.Call();
  EXPECT_EQ(log.calls, (Strings{"C", "A"}));
  EXPECT_EQ(e.SubscriberCount(), 1u);
}

TEST_F(EventBusTest, CallbackAddedDuringACallRunsFromTheNextCall) {
  Event<>& e = Events::PlayerStand;
  Mutator ma{"A", &log, &e}, mb{"B", &log, &e};
  Recorder late{"Late", &log};
  // Late is appended as the newest entry while B runs. It must stay out of the current call and
  // then come first in the next one.
  mb.toAdd = &late;
  e.Subscribe(&ma, &Mutator::Run);
  e.Subscribe(&mb, &Mutator::Run);
  e.Call();
  EXPECT_EQ(log.calls, (Strings{"B", "A"}));
  log.calls.clear();
  // Without this, B would subscribe Late again in the second call and cause a duplicate.
  mb.toAdd = nullptr;
  e.Call();
  EXPECT_EQ(log.calls, (Strings{"Late", "B", "A"}));
}

TEST_F(EventBusTest, HandlerMayRaiseTheSameEventAgain) {
  Event<>& e = Events::PlayerCrouch;
  Mutator ma{"A", &log, &e}, mb{"B", &log, &e};
  // B logs and raises again; the nested call runs B and A in full, and then the outer call goes on
  // to A. That gives B, B, A, A.
  mb.raiseAgain = 1;
  e.Subscribe(&ma, &Mutator::Run);
  e.Subscribe(&mb, &Mutator::Run);
  e.Call();
  EXPECT_EQ(log.calls, (Strings{"B", "B", "A", "A"}));
}

TEST_F(EventBusTest, RemovalInsideANestedCallKeepsTheOuterCallInStep) {
  Event<>& e = Events::PlayerCrouch;
  Mutator ma{"A", &log, &e}, mb{"B", &log, &e}, mc{"C", &log, &e};
  // C raises again at once. The nested call runs C and then B, which removes A, so the nested call
  // ends there. The outer call goes on to B, whose second removal finds nothing, and must also
  // notice that A is gone. The result is C, C, B, B.
  mc.raiseAgain = 1;
  mb.toRemove = {&ma};
  for (Mutator* m : {&ma, &mb, &mc}) e.Subscribe(m, &Mutator::Run);
  e.Call();
  EXPECT_EQ(log.calls, (Strings{"C", "C", "B", "B"}));
  EXPECT_EQ(e.SubscriberCount(), 2u);
}

TEST_F(EventBusTest, ArgumentReachesEverySubscriber) {
  Events::SwapWeaponRequested.Subscribe(&a, &Recorder::OnInt);
  Events::SwapWeaponRequested.Subscribe(&b, &Recorder::OnInt);
  Events::SwapWeaponRequested.Subscribe(&c, &Recorder::OnInt);
  Events::SwapWeaponRequested.Call(3);
  // A negative number is passed on like any other; the bus does not interpret the argument.
  Events::SwapWeaponRequested.Call(-1);
  EXPECT_EQ(log.calls, (Strings{"C", "B", "A", "C", "B", "A"}));
  EXPECT_EQ(log.ints, (std::vector<int>{3, 3, 3, -1, -1, -1}));
}

struct Thrower {
  void Throw() { throw std::runtime_error("handler failed"); }
};

TEST_F(EventBusTest, SubscriberExceptionReachesTheRaiserAndSkipsOlderOnes) {
  Thrower t;
  Events::ReloadRequested.Subscribe(&a, &Recorder::On);
  // The thrower sits between C and A. C has run by then, the exception ends the call before A, and
  // it goes to the raiser without being logged.
  Events::ReloadRequested.Subscribe(&t, &Thrower::Throw);
  Events::ReloadRequested.Subscribe(&c, &Recorder::On);
  EXPECT_THROW(Events::ReloadRequested.Call(), std::runtime_error);
  EXPECT_EQ(log.calls, (Strings{"C"}));
  EXPECT_TRUE(Errors().empty());
  // The interrupted call leaves nothing behind: the next one runs normally.
  Events::ReloadRequested.Unsubscribe(&t, &Thrower::Throw);
  Events::ReloadRequested.Call();
  // The log was not cleared, so the first C comes from the interrupted call and the rest from the
  // normal one.
  EXPECT_EQ(log.calls, (Strings{"C", "C", "A"}));
}

TEST_F(EventBusTest, ResetForTestsEmptiesEveryEvent) {
  Events::SceneLoaded.Subscribe(&a, &Recorder::On);
  // One event without arguments and one with an int, so the reset is tried on both kinds before
  // every event is counted.
  Events::RequestMenuDownloading.Subscribe(&a, &Recorder::OnInt);
  Events::ResetAllForTests();
  for (Nimbra::IEvent* e : Events::All()) EXPECT_EQ(e->SubscriberCount(), 0u) << e->name();
  Events::SceneLoaded.Call();
  Events::RequestMenuDownloading.Call(2);
  EXPECT_TRUE(log.calls.empty());
}

// The list below fixes both the names and the order of Events::All(). An event that is added,
// renamed or moved must be changed here in the same place.
TEST(EventCatalogue, EveryMemberExistsUnderItsOwnName) {
  const char* expected[] = {
      "ApplicationPaused",
      "ApplicationResumed",
      "SceneLoaded",
      "SceneUnload",
      "GamePauseRequested",
      "GameResumeRequested",
      "GameReplayRequested",
      "GameLoadHomeSceneRequested",
      "GamePaused",
      "GameResumed",
      "GameFinished",
      "GameReplay",
      "GameLoadHomeScene",
      "JumpRequested",
      "CrouchRequested",
      "FireRequested",
      "ReloadRequested",
      "AimActivateRequested",
      "WeaponChooseStartRequest",
      "WeaponChooseFinishRequest",
      "SwapWeaponRequested",
      "DropWeaponRequested",
      "UseVehicleRequested",
      "GrenadeStartThrowRequest",
      "GrenadeFinishThrowRequest",
      "RequestMenu",
      "RequestMenuSettings",
      "RequestMenuWeapon",
      "RequestMenuLocation",
      "RequestMenuDownloading",
      "MenuClickSound",
      "PlayerAimActivated",
      "PlayerAimDeactivated",
      "PlayerStartGrenadeThrow",
      "PlayerFinishGreandeThrow",
      "PlayerPickedUpWeapon",
      "PlayerDropWeapon",
      "PlayerHideWeapon",
      "PlayerShowWeapon",
      "PlayerChangedWeapon",
      "PlayerReloaded",
      "PlayerStand",
      "PlayerCrouch",
      "PlayerFire",
      "PlayerDied",
      "PlayerDetectVehicle",
      "PlayerUndetectVehicle",
      "PlayerGetInVehicle",
      "PlayerGetOutVehicle",
      "PlayerChangedHP",
      "PlayerBulletHit",
      "PlayerZombieHit",
      "EnemyCreated",
      "EnemyKilled",
      "EnemyHeadshot",
      "ZombieCreated",
      "ZobmieKilled",
      "ZombieHeadshot",
  };
  const auto& all = Events::All();
  // Must stop the test on a mismatch, because the loop uses indices of one list in the other. The
  // null check inside the loop stops it for a similar reason, before name() is called.
  ASSERT_EQ(all.size(), std::size(expected));
  for (size_t i = 0; i < all.size(); ++i) {
    ASSERT_NE(all[i], nullptr) << expected[i];
    EXPECT_EQ(all[i]->name(), expected[i]);
    // Comparing each pointer with the earlier ones catches one event being listed twice.
    for (size_t j = 0; j < i; ++j) EXPECT_NE(all[i], all[j]) << expected[i];
  }
  EXPECT_EQ(Events::PlayerDied.name(), "PlayerDied");
  // Position 56, counted from zero, is where the list above has ZobmieKilled; an entry inserted
  // before it shifts this number.
  EXPECT_EQ(&Events::ZobmieKilled, static_cast<Nimbra::IEvent*>(all[56]));
}

TEST(EventCatalogue, MembersCarryTheirArgumentTypes) {
  // These checks run at compile time, so a changed argument type stops the build instead of
  // failing a test.
  static_assert(std::is_same_v<decltype(Events::SwapWeaponRequested), Event<int>>);
  static_assert(std::is_same_v<decltype(Events::DropWeaponRequested), Event<int>>);
  static_assert(std::is_same_v<decltype(Events::RequestMenuDownloading), Event<int>>);
  static_assert(std::is_same_v<decltype(Events::PlayerPickedUpWeapon), Event<PlayerWeapon*>>);
  static_assert(std::is_same_v<decltype(Events::PlayerDropWeapon), Event<PlayerWeapon*>>);
  static_assert(std::is_same_v<decltype(Events::PlayerBulletHit), Event<EnemyBullet*>>);
  static_assert(std::is_same_v<decltype(Events::PlayerZombieHit), Event<ZombieBehaviour*>>);
  static_assert(std::is_same_v<decltype(Events::EnemyCreated), Event<EnemyBehaviour*>>);
  static_assert(std::is_same_v<decltype(Events::EnemyKilled), Event<EnemyBehaviour*>>);
  static_assert(std::is_same_v<decltype(Events::ZombieCreated), Event<ZombieBehaviour*>>);
  static_assert(std::is_same_v<decltype(Events::ZobmieKilled), Event<ZombieBehaviour*>>);
  static_assert(std::is_same_v<decltype(Events::PlayerDied), Event<>>);
  // A typed event hands the raiser's pointer on unchanged.
  ZombieBehaviour* seen = nullptr;
  struct Catch {
    ZombieBehaviour** out;
    void On(ZombieBehaviour* z) { *out = z; }
  } catcher{&seen};
  // No real zombie is needed: the pointer is stored and compared but not dereferenced, so any
  // distinct address will do.
  auto* fake = reinterpret_cast<ZombieBehaviour*>(&catcher);
  Events::ZobmieKilled.Subscribe(&catcher, &Catch::On);
  Events::ZobmieKilled.Call(fake);
  // There is no fixture to reset the events here. Left subscribed, the static event would keep a
  // pointer to catcher after it goes out of scope.
  Events::ZobmieKilled.Unsubscribe(&catcher, &Catch::On);
  EXPECT_EQ(seen, fake);
  EXPECT_EQ(Events::ZobmieKilled.SubscriberCount(), 0u);
}

TEST(EventFamily, TwoAndThreeArgumentEventsPassEveryValue) {
  struct Sink {
    std::vector<std::string> got;
    // The float is cut to an int so that 2.0 prints as "2" and not with a row of decimals.
    void Two(int i, float f) { got.push_back(std::to_string(i) + "/" + std::to_string(static_cast<int>(f))); }
    void Three(int i, const char* s, bool b) { got.push_back(std::to_string(i) + s + (b ? "T" : "F")); }
  } sink;
  // Local events show that an Event works outside the static catalogue; they need no cleanup
  // because they end with the test.
  Event<int, float> two{"Two"};
  Event<int, const char*, bool> three{"Three"};
  two.Subscribe(&sink, &Sink::Two);
  three.Subscribe(&sink, &Sink::Three);
  two.Call(4, 2.0f);
  three.Call(7, "x", true);
  EXPECT_EQ(sink.got, (Strings{"4/2", "7xT"}));
}

}  // namespace
}  // namespace Korvex::test
