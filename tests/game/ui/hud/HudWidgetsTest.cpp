// The player's HUD widgets: when each one shows, and what it shows.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "game/ai/enemy/EnemyBehaviour.h"
#include "game/projectiles/EnemyBullet.h"
#include "game/ui/hud/EnemyHeadshot.h"
#include "game/ui/hud/PlayerBulletsCount.h"
#include "game/ui/hud/PlayerCrosshair.h"
#include "game/ui/hud/PlayerHP.h"
#include "game/ui/hud/PlayerHitMarker.h"
#include "game/ui/hud/StartHint.h"
#include "game/ui/hud/VehicleDetection.h"
#include "game/ui/hud/WorldCanvasOcclusion.h"
#include "tests/game/ui/hud/HudFixture.h"

namespace Korvex::test {
namespace {

using namespace Korvex::UI;
using Nimbra::UI::CanvasElement;

// One row of a visibility table: the event to raise, its name for the failure message, and whether
// the widget should be showing afterwards. Rows run in order on the same widget, so each starts
// from the state the row before it left.
struct Raise {
  const char* what;
  std::function<void()> raise;
  bool shownAfter;
};

class HudWidgets : public HudWorld {
 protected:
  // Raises each event in turn and checks whether the widget is on screen a frame later.
  void Expect(CanvasElement* w, const std::vector<Raise>& table) {
    // Holds for a widget that went through Subscribed and has heard no showing event since. Events
    // reach all subscribed widgets, so a table run on one widget also moves the others.
    EXPECT_FALSE(Shown(w)) << "starts hidden";
    for (const Raise& r : table) {
      r.raise();
      // Two frames pass before the check, so a change that doesn't land inside the call itself
      // still has time to arrive.
      Step(2);
      EXPECT_EQ(Shown(w), r.shownAfter) << w->TypeName() << " after " << r.what;
    }
  }
  // The default arguments of these four builders describe a widget that shows on load and resume
  // and hides on pause and death. A test passes a value where its widget differs, as Paused(true)
  // does for the headshot notice.
  static Raise Loaded(bool shown = true) {
    return {"SceneLoaded", [] { Events::SceneLoaded.Call(); }, shown};
  }
  static Raise Paused(bool shown = false) {
    return {"GamePaused", [] { Events::GamePaused.Call(); }, shown};
  }
  static Raise Resumed(bool shown = true) {
    return {"GameResumed", [] { Events::GameResumed.Call(); }, shown};
  }
  static Raise Died(bool shown = false) {
    return {"PlayerDied", [] { Events::PlayerDied.Call(); }, shown};
  }

  // Build the counter before arming the player when a test expects it to be showing: the gun
  // coming into the hand is what brings it up, and a counter subscribed later would miss that.
  PlayerBulletsCount* Counter() {
    auto* w = Subscribed(Add<PlayerBulletsCount>(canvas, "Rounds"));
    w->bulletsCountText = Add<kx::Text>(w->gameObject(), "Count");
    return w;
  }
  std::string CounterText(PlayerBulletsCount* w) const { return w->bulletsCountText->text; }

  // The hit markers, with a hidden marker to copy, shown by a scene load.
  PlayerHitMarker* LoadedMarkers() {
    auto* w = Subscribed(Add<PlayerHitMarker>(canvas, "Markers"));
    // The template sits outside the widget, so the widget's child count is the number of live
    // markers. It is switched off, so an active child shows that the copy was switched on.
    GameObject* marker = Create("Marker", true);
    marker->SetActive(false);
    w->hitMarkerPrefab = marker;
    Events::SceneLoaded.Call();
    Step();
    return w;
  }
  // A bullet of its own, fired by `gun`.
  EnemyBullet* ShotFrom(GameObject* gun) {
    auto* bullet = Create("Bullet")->AddComponent<EnemyBullet>();
    // The marker's direction comes from this transform, so tests place the gun and not the bullet.
    bullet->SetMasterOfBullet(gun->transform());
    return bullet;
  }
};

TEST_F(HudWidgets, HealthCrosshairAndMarkersShowOnLoadAndResumeAndHideOnPauseAndDeath) {
  MakePlayer();
  auto* hp = Subscribed(Add<PlayerHP>(canvas, "Health"));
  auto* crosshair = Subscribed(Add<PlayerCrosshair>(canvas, "Crosshair"));
  auto* markers = Subscribed(Add<PlayerHitMarker>(canvas, "Markers"));
  // All three widgets hear the events raised for any one of them. The closing pause in the table
  // therefore matters: it hides all three again, and without it the next widget would fail the
  // check that it starts hidden.
  for (CanvasElement* w : std::vector<CanvasElement*>{hp, crosshair, markers})
    Expect(w, {Loaded(), Paused(), Resumed(), Died(), Resumed(), Paused()});
}

TEST_F(HudWidgets, TheHeadshotNoticeAndTheVehicleControlsKeepTheirOwnTables) {
  MakePlayer();
  auto* headshot = Subscribed(Add<EnemyHeadshot>(canvas, "Headshot"));
  Expect(headshot, {Loaded(), Paused(true), Died(true)});
  // Created after the headshot table has run. Subscribed earlier, it would have been shown by that
  // table's scene load and would not start hidden.
  auto* vehicle = Subscribed(Add<VehicleDetection>(canvas, "Vehicle"));
  Expect(vehicle,
         {Loaded(), Paused(true), Died(true), {"GameFinished", [] { Events::GameFinished.Call(); }, false}});
}

TEST_F(HudWidgets, TheHealthBarFillsWithTheHitPointsLeft) {
  MakePlayer();
  auto* hp = Subscribed(Add<PlayerHP>(canvas, "Health"));
  auto* bar = Add<kx::Image>(hp->gameObject(), "Bar");
  hp->healthBar = bar;
  Events::SceneLoaded.Call();
  // The bullet may be null, since this test needs the damage alone. From 100 hit points, 35 leaves
  // 65, so the bar reads 0.65, and it does so within the call, with no frame stepped.
  player->OnBulletHit(static_cast<EnemyBullet*>(nullptr), 35.0f);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.65f);
  player->OnBulletHit(static_cast<EnemyBullet*>(nullptr), 80.0f);
  // 65 less 80 would be below zero, but the bar stops at empty.
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.0f);
  // Hidden widgets still hear the news, so the bar is right when it comes back.
  player->hp = 90.0f;
  // The hit points were written directly, which raises nothing, so the change is announced by hand
  // once the pause has hidden the widget.
  Events::GamePaused.Call();
  Step(2);
  Events::PlayerChangedHP.Call();
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.9f);
}

TEST_F(HudWidgets, TheCounterReadsReserveThenMagazineThroughFireReloadSwapDropAndPickUp) {
  PlayerWeapon* rifle = MakeGun("Rifle", true);
  rifle->MagCapacity = 30;
  rifle->BulletsInMag = 30;
  rifle->BulletsAmount = 90;
  PlayerWeapon* pistol = MakeGun("Pistol", true);
  pistol->MagCapacity = 12;
  pistol->BulletsInMag = 12;
  pistol->BulletsAmount = 0;
  auto* w = Counter();
  MakeArmedPlayer({rifle, pistol}, rifle);
  EXPECT_TRUE(Shown(w)) << "the gun coming into the hand shows it";
  EXPECT_EQ(CounterText(w), "90/30");

  Step(2);
  // One round leaves the magazine, 30 to 29, and the reserve of 90 is untouched.
  Events::FireRequested.Call();
  Step();
  EXPECT_EQ(CounterText(w), "90/29");

  Events::ReloadRequested.Call();
  // Called directly, so the test doesn't wait for a reload to play out. The magazine lacks one
  // round, so one moves over: 29 + 1 = 30 and 90 - 1 = 89.
  player->FinishedReloading();
  EXPECT_EQ(CounterText(w), "89/30");

  // A swap is a request followed by three calls in this order: start, unequip, finish. The test
  // makes them itself, and the counter must have moved to the pistol's numbers by the end of the
  // last one.
  Events::SwapWeaponRequested.Call(1);
  player->StartChangingWeapon();
  player->UnequipEvent();
  player->FinishChangingWeapon();
  EXPECT_EQ(CounterText(w), "0/12");

  // Dropping the other gun keeps the one in the hand counted.
  Events::DropWeaponRequested.Call(0);
  Step(2);
  EXPECT_TRUE(Shown(w));
  EXPECT_EQ(CounterText(w), "0/12");

  // The pistol is in the hand and the rifle is already gone, so this leaves the player unarmed and
  // the counter has nothing to show.
  Events::DropWeaponRequested.Call(1);
  Step(2);
  EXPECT_FALSE(Shown(w));

  // Picking the rifle up again brings the counter back with its count.
  player->PickUpWeapon(rifle);
  // Picking up isn't enough for this check: the change of weapon has to run through as well. The
  // rifle kept its 89 and 30 while it lay dropped.
  player->StartChangingWeapon();
  player->UnequipEvent();
  player->FinishChangingWeapon();
  EXPECT_TRUE(Shown(w));
  EXPECT_EQ(CounterText(w), "89/30");
}

TEST_F(HudWidgets, AnEmptyGunReadsZeroOverZero) {
  PlayerWeapon* gun = MakeGun("Rifle");
  gun->BulletsInMag = 0;
  gun->BulletsAmount = 0;
  auto* w = Counter();
  MakeArmedPlayer({gun}, gun);
  EXPECT_EQ(CounterText(w), "0/0");
  // The reserve is the first argument and the magazine the second, in the order they are read on
  // screen.
  EXPECT_EQ(PlayerBulletsCount::CountText(90, 30), "90/30");
}

TEST_F(HudWidgets, AResumeBringsTheCounterBackOnlyForAnArmedPlayerOnFoot) {
  PlayerWeapon* gun = MakeGun("Rifle", true);
  auto* w = Counter();
  MakeArmedPlayer({gun}, gun);
  ASSERT_TRUE(Shown(w));
  Events::SceneLoaded.Call();  // not one of its events
  Events::GamePaused.Call();
  Step(2);
  EXPECT_FALSE(Shown(w));
  Events::GameResumed.Call();
  Step(2);
  EXPECT_TRUE(Shown(w));

  // The event and the driving flag are separate, and the test sets both. The event hides the
  // counter, while the flag is what the later resume has to respect.
  Events::PlayerGetInVehicle.Call();
  player->SetIsDrivingVehicle(true);
  Step(2);
  EXPECT_FALSE(Shown(w));
  // No frame runs between pause and resume, so the resume is judged purely on the player's state.
  // A counter that came back on each resume would show here.
  Events::GamePaused.Call();
  Events::GameResumed.Call();
  Step(2);
  EXPECT_FALSE(Shown(w)) << "still driving";
  // Cleared before the event is raised, so whoever reads the player's state while handling it
  // already finds him on foot.
  player->SetIsDrivingVehicle(false);
  Events::PlayerGetOutVehicle.Call();
  Step(2);
  EXPECT_TRUE(Shown(w));

  Events::DropWeaponRequested.Call(0);
  Step(2);
  // The same resume that brought the counter back earlier must now leave it hidden, because the
  // one gun has been dropped.
  Events::GameResumed.Call();
  Step(2);
  EXPECT_FALSE(Shown(w)) << "unarmed";
  Events::PlayerDied.Call();
  Step(2);
  EXPECT_FALSE(Shown(w));
}

struct MarkerCase {
  const char* where;
  Vec3 shooter;  // world position; the player stands at the origin facing +z
  float angle;   // the marker's turn about z, degrees
};

class HitMarkerAngles : public HudWidgets, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(HitMarkerAngles, EachHitTurnsAMarkerTowardsTheShooter) {
  const MarkerCase& c = GetParam();
  MakePlayer();
  PlayerHitMarker* w = LoadedMarkers();
  GameObject* gun = Create("Soldier Gun");
  gun->transform()->SetPosition(c.shooter);
  player->OnBulletHit(ShotFrom(gun), 1.0f);
  // Must hold before the first child is read. It also shows that one hit makes exactly one marker.
  ASSERT_EQ(w->transform()->ChildCount(), 1);
  kx::Transform* shown = w->transform()->GetChild(0);
  EXPECT_TRUE(shown->gameObject()->activeSelf());
  float z = shown->EulerAngles().z;
  // Angles that differ by whole turns are equal here. For a shooter on the right, 270 read against
  // -90 expected differs by 360, and the remainder is 0.
  float diff = std::remainder(z - c.angle, 360.0f);
  EXPECT_NEAR(diff, 0.0f, 0.01f) << c.where << ": turned " << z;
}

// Positive angles turn to the left and negative ones to the right. The shooter at {5, 0, 5} is as
// far right as ahead, which is 45 degrees to the right, so -45. A height of 1 does not change the
// expected angle.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitMarkerAngles,
    ::testing::Values(MarkerCase{"ahead", {0, 1, 10}, 0.0f}, MarkerCase{"behind", {0, 1, -10}, 180.0f},
                      MarkerCase{"left", {-10, 1, 0}, 90.0f}, MarkerCase{"right", {10, 1, 0}, -90.0f},
                      MarkerCase{"ahead right", {5, 0, 5}, -45.0f}),
    [](const ::testing::TestParamInfo<MarkerCase>& p) {
      // Test names cannot contain spaces, so the one label with a space is respelled. One side is
      // made a std::string so that the text is compared and not the two pointers.
      return std::string(p.param.where == std::string("ahead right") ? "AheadRight" : p.param.where);
    });

TEST_F(HudWidgets, MarkersFollowThePlayersTurnAndEachGoesAfterOneSecond) {
  MakePlayer();
  player->transform()->SetEulerAngles({0, 90, 0});  // facing +x
  PlayerHitMarker* w = LoadedMarkers();
  GameObject* gun = Create("Soldier Gun");
  gun->transform()->SetPosition({10, 1, 0});  // ahead of the turned player
  // Each hit comes with a bullet of its own, fired by that gun.
  auto shot = [&] { return ShotFrom(gun); };
  // The gun's bearing in the world is 90 degrees and so is the player's yaw, so the marker's turn
  // is 0. A marker that ignored the player's turn would be off by 90.
  player->OnBulletHit(shot(), 1.0f);
  EXPECT_NEAR(std::remainder(w->transform()->GetChild(0)->EulerAngles().z, 360.0f), 0.0f, 0.01f);
  Simulate(0.5f);
  player->OnBulletHit(shot(), 1.0f);
  EXPECT_EQ(w->transform()->ChildCount(), 2) << "several markers live together";
  // The time is now 1.05 s: the first marker is past its second, and the second one, made at 0.5
  // s, is 0.55 s old and stays. Another 0.5 s takes that one past its second too.
  Simulate(0.55f);
  EXPECT_EQ(w->transform()->ChildCount(), 1);
  Simulate(0.5f);
  EXPECT_EQ(w->transform()->ChildCount(), 0);
  // A bullet whose gun is gone, or none at all, leaves no marker.
  EnemyBullet* orphan = shot();
  // The orphan bullet had to be made first, since making it reads the gun's transform. The gun is
  // then destroyed while the bullet still refers to it.
  world->DestroyImmediate(gun);
  player->OnBulletHit(orphan, 1.0f);
  player->OnBulletHit(static_cast<EnemyBullet*>(nullptr), 1.0f);
  EXPECT_EQ(w->transform()->ChildCount(), 0);
}

class Headshots : public HudWidgets {
 protected:
  void SetUp() override {
    // Runs first because it creates the canvas that the widget below is attached to.
    HudWidgets::SetUp();
    MakePlayer();
    widget = Subscribed(Add<EnemyHeadshot>(canvas, "Headshot"));
    auto* text = Add<kx::Text>(widget->gameObject(), "Notice");
    text->text = "HEADSHOT";
    // The fade belongs to this component on the text's own object, so the tests read the notice's
    // visibility here and not from the widget, which stays shown after the scene load.
    notice = text->gameObject()->AddComponent<Nimbra::Core::Base>();
    widget->info = notice;
    Events::SceneLoaded.Call();
    Step();
  }
  EnemyHeadshot* widget = nullptr;
  Nimbra::Core::Base* notice = nullptr;
};

TEST_F(Headshots, ANoticeFadesInStaysAndFadesOut) {
  EXPECT_EQ(notice->GetFade(), 0.0f) << "invisible until a headshot";
  Events::EnemyHeadshot.Call();
  // The checks fall at 0.15, 0.35, 1.75 and 2.15 s after the headshot: partly faded in, fully
  // visible, still fully visible, gone. The fade in is over by 0.35 s and the fade out lies
  // between the last two.
  Simulate(0.15f);
  EXPECT_GT(notice->GetFade(), 0.1f);
  EXPECT_LT(notice->GetFade(), 0.9f);
  Simulate(0.2f);
  EXPECT_NEAR(notice->GetFade(), 1.0f, 1e-3f);
  Simulate(1.4f);
  EXPECT_NEAR(notice->GetFade(), 1.0f, 1e-3f);
  Simulate(0.4f);
  EXPECT_NEAR(notice->GetFade(), 0.0f, 1e-3f);
  EXPECT_FALSE(notice->IsAnySequenceRunning());
}

TEST_F(Headshots, ASecondHeadshotRestartsTheOneNoticeFromInvisible) {
  Events::EnemyHeadshot.Call();
  Simulate(0.5f);
  Events::ZombieHeadshot.Call();
  // Checked before any frame runs, so the restart must drop the fade to zero inside the call. The
  // notice was fully visible at that moment.
  EXPECT_EQ(notice->GetFade(), 0.0f);
  // The old sequence is replaced, not joined by a second one. Two running together would both
  // write the same fade.
  EXPECT_EQ(notice->Sequences().size(), 1u);
  // Left alone, the first sequence would have ended about 1.6 s after the second headshot. A
  // notice still visible at 2.0 s therefore proves the timing started over.
  Simulate(2.0f);
  EXPECT_GT(notice->GetFade(), 0.0f) << "still fading out 2.0 s after the second";
  Simulate(0.12f);
  EXPECT_NEAR(notice->GetFade(), 0.0f, 1e-3f) << "over 2.1 s after the second";
}

TEST_F(HudWidgets, TheCrosshairTurnsHostileOverASoldierDeadOrAliveAndHidesWhenItCannotShoot) {
  PlayerWeapon* gun = MakeGun("Rifle");
  MakeArmedPlayer({gun}, gun);
  MakeCamera({0, 1.5f, -5});
  auto* w = Subscribed(Add<PlayerCrosshair>(canvas, "Crosshair"));
  auto* peaceful = Add<kx::Image>(w->gameObject(), "Peaceful");
  auto* enemy = Add<kx::Image>(w->gameObject(), "Enemy");
  w->peacefulCrosshair = peaceful;
  w->enemyCrosshair = enemy;
  Events::SceneLoaded.Call();
  Step(2);
  EXPECT_TRUE(peaceful->enabled());
  EXPECT_FALSE(enemy->enabled());

  // A soldier's hit zone, a child of the soldier, straight ahead.
  world->HoldAwake();
  GameObject* soldier = Create("Soldier");
  soldier->transform()->SetPosition({0, 0, 10});
  soldier->AddComponent<EnemyBehaviour>();
  // The soldier is in place and has its component before it is allowed to wake.
  world->ReleaseAwake();
  GameObject* zone = Create("Body Zone");
  zone->transform()->SetParent(soldier->transform(), false);
  zone->transform()->SetLocalPosition({0, 1.5f, 0});
  // The zone's centre is at world height 1.5, level with the camera, and the box is 4 wide and 4
  // high, so the line straight ahead meets it.
  zone->AddComponent<kx::BoxCollider>()->size = {4, 4, 1};
  Step(2);
  // The object hit is the zone, which carries no EnemyBehaviour of its own. The crosshair has to
  // recognise the soldier through the zone's parent, and this check makes sure that is the case
  // being tested.
  ASSERT_EQ(player->FireHitObject(), zone->transform());
  EXPECT_FALSE(peaceful->enabled());
  EXPECT_TRUE(enemy->enabled());
  soldier->GetComponent<EnemyBehaviour>()->OnGrenadeHit(nullptr);
  Step(2);
  EXPECT_TRUE(enemy->enabled()) << "a dead soldier counts too";

  // Over a wall.
  world->DestroyImmediate(soldier);
  Box({0, 2, 12}, {20, 10, 1});
  Step(2);
  EXPECT_TRUE(peaceful->enabled());
  EXPECT_FALSE(enemy->enabled());

  // Unarmed: neither.
  Events::SwapWeaponRequested.Call(0);
  // Slot 0 is the gun already in the hand, so asking for it again puts it away and leaves the
  // player unarmed.
  player->StartChangingWeapon();
  player->UnequipEvent();
  player->FinishChangingWeapon();
  Step();
  EXPECT_FALSE(peaceful->enabled());
  EXPECT_FALSE(enemy->enabled());
}

// One state of the player and gun, set up by the callback, and whether the crosshair should be off
// in it. The running setting is part of the case because it decides between two otherwise equal
// ones.
struct HideCase {
  const char* why;
  bool showWhileRunning;
  std::function<void(PlayerBehaviour*, PlayerWeapon*)> set;
  bool hidden;
};

class CrosshairHiding : public HudWidgets, public ::testing::WithParamInterface<HideCase> {};

TEST_P(CrosshairHiding, TheCrosshairHidesForEachStateThatForbidsHipFire) {
  const HideCase& c = GetParam();
  Floor();
  PlayerWeapon* gun = MakeGun("Rifle");
  MakeArmedPlayer({gun}, gun);
  // Not passed through Subscribed, so the widget stays active and updates from the first frame
  // without a scene load.
  auto* w = Add<PlayerCrosshair>(canvas, "Crosshair");
  w->peacefulCrosshair = Add<kx::Image>(w->gameObject(), "Peaceful");
  w->enemyCrosshair = Add<kx::Image>(w->gameObject(), "Enemy");
  w->showCrosshairWhileRunning = c.showWhileRunning;
  Step();
  // The player moves forward in all the cases, so the running ones differ from the walking one by
  // the run flag alone.
  InputController::VerticalMovement = 1.0f;
  c.set(player, gun);
  Step(3);
  EXPECT_EQ(!w->peacefulCrosshair->enabled(), c.hidden) << c.why;
  // No soldier exists in this world, so the hostile crosshair must stay off whether or not the
  // peaceful one is hidden.
  EXPECT_FALSE(w->enemyCrosshair->enabled()) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CrosshairHiding,
    ::testing::Values(HideCase{"running, shown by the setting", true,
                               [](PlayerBehaviour*, PlayerWeapon*) { InputController::IsRun = true; }, false},
                      HideCase{"running, hidden by the setting", false,
                               [](PlayerBehaviour*, PlayerWeapon*) { InputController::IsRun = true; }, true},
                      HideCase{"walking with the setting off", false, [](PlayerBehaviour*, PlayerWeapon*) {},
                               false},
                      HideCase{"driving", true,
                               [](PlayerBehaviour* p, PlayerWeapon*) { p->SetIsDrivingVehicle(true); }, true},
                      HideCase{"aiming through a scope", true,
                               [](PlayerBehaviour* p, PlayerWeapon* g) {
                                 // Set before aiming starts, so the aim begins with the scope
                                 // setting already in place. The last two cases differ in this
                                 // flag alone.
                                 g->ScopeSettings.IsFPS = true;
                                 p->ActivateAiming();
                               },
                               true},
                      HideCase{"aiming without a scope", true,
                               [](PlayerBehaviour* p, PlayerWeapon* g) {
                                 g->ScopeSettings.IsFPS = false;
                                 p->ActivateAiming();
                               },
                               false}),
    [](const ::testing::TestParamInfo<HideCase>& p) { return "Case" + std::to_string(p.index); });

TEST_F(HudWidgets, ADeadPlayersCrosshairStopsUpdating) {
  MakePlayer();
  auto* w = Add<PlayerCrosshair>(canvas, "Crosshair");
  w->peacefulCrosshair = Add<kx::Image>(w->gameObject(), "Peaceful");
  w->enemyCrosshair = Add<kx::Image>(w->gameObject(), "Enemy");
  Step();
  EXPECT_FALSE(w->peacefulCrosshair->enabled()) << "unarmed";
  player->OnBulletHit(static_cast<EnemyBullet*>(nullptr), 100.0f);
  // The opposite of what an update would write for an unarmed player, as the check before the
  // fatal hit showed. If the crosshair still updated after death, the next frame would switch this
  // off again.
  w->peacefulCrosshair->SetEnabled(true);
  Step();
  EXPECT_TRUE(w->peacefulCrosshair->enabled()) << "left as it was";
}

TEST_F(HudWidgets, TheVehicleControlsFollowDetectionAndUseAndTheirClickAsksToUseTheVehicle) {
  MakePlayer();
  auto* w = Subscribed(Add<VehicleDetection>(canvas, "Vehicle"));
  GameObject* in = Child(w->gameObject(), "Get In");
  GameObject* out = Child(w->gameObject(), "Get Out");
  w->getInVehichleUI = in;
  w->getOutVehicleUI = out;
  // Both controls were created active, so this also tests that a scene load switches them off.
  Events::SceneLoaded.Call();
  EXPECT_FALSE(in->activeSelf());
  EXPECT_FALSE(out->activeSelf());
  Events::PlayerDetectVehicle.Call();
  EXPECT_TRUE(in->activeSelf());
  Events::PlayerUndetectVehicle.Call();
  EXPECT_FALSE(in->activeSelf());
  Events::PlayerDetectVehicle.Call();
  // Getting in swaps the two controls in one call. Getting out hides the second without restoring
  // the first, even though the vehicle was detected before.
  Events::PlayerGetInVehicle.Call();
  EXPECT_FALSE(in->activeSelf());
  EXPECT_TRUE(out->activeSelf());
  Events::PlayerGetOutVehicle.Call();
  EXPECT_FALSE(out->activeSelf());
  EXPECT_FALSE(in->activeSelf()) << "back only with the next detection";
  Events::PlayerDetectVehicle.Call();
  EXPECT_TRUE(in->activeSelf());

  int used = 0;
  struct Counter {
    int* n;
    void On() { ++*n; }
  } counter{&used};
  // The event holds a pointer to a local object, so it must be unsubscribed before the test
  // returns. Otherwise a later raise would call into a dead stack frame.
  Events::UseVehicleRequested.Subscribe(&counter, &Counter::On);
  w->OnUseVehicleClick();
  Events::UseVehicleRequested.Unsubscribe(&counter, &Counter::On);
  EXPECT_EQ(used, 1);
}

TEST_F(HudWidgets, TheStartHintShowsOnLoadAndFadesAwayAfterItsTime) {
  MakePlayer();
  auto* w = Subscribed(Add<StartHint>(canvas, "Hint"));
  auto* text = Add<kx::Text>(w->gameObject(), "Text");
  w->info = text->gameObject()->AddComponent<Nimbra::Core::Base>();
  w->visibleTime = 2.0f;
  w->fadeTime = 0.5f;
  Events::SceneLoaded.Call();
  // 1.9 s is just inside the 2.0 s of full visibility. The next 0.7 s brings the total to 2.6 s,
  // past the 2.5 s at which waiting and fading are both over.
  Simulate(1.9f);
  EXPECT_TRUE(Shown(w));
  EXPECT_FLOAT_EQ(text->color.a, 1.0f);
  Simulate(0.7f);
  EXPECT_FALSE(Shown(w));
  EXPECT_NEAR(text->color.a, 0.0f, 1e-3f);
}

TEST_F(HudWidgets, AFloatingBarHidesWhileAWallStandsBetweenItAndTheCamera) {
  MakeCamera({0, 2, 0});
  GameObject* bar = Create("Bar", true);
  bar->transform()->SetPosition({0, 2, 12});
  auto* barCanvas = bar->AddComponent<kx::Canvas>();
  barCanvas->renderMode = kx::Canvas::RenderMode::WorldSpace;
  auto* occlusion = bar->AddComponent<WorldCanvasOcclusion>();
  // An interval of 1 tests the bar in each frame, which is why a single step is enough before each
  // check below.
  occlusion->checkInterval = 1;
  Step();
  EXPECT_TRUE(barCanvas->enabled()) << "in plain view";

  // The camera is at z = 0 and the bar at z = 12, both at height 2, so a wall centred at z = 6
  // cuts the line between them.
  kx::BoxCollider* wall = Box({0, 2, 6}, {6, 6, 0.5f});
  Step();
  EXPECT_FALSE(barCanvas->enabled()) << "behind the wall";
  EXPECT_TRUE(occlusion->IsOccluded());

  // A soldier's own hit zones, or anything off the occluding layers, do not hide it.
  wall->gameObject()->SetLayer(kx::Layers::EnemyDamagable);
  Step();
  EXPECT_TRUE(barCanvas->enabled());

  wall->gameObject()->SetLayer(kx::Layers::Default);
  Step();
  // Must hold before the wall is destroyed, or the bar showing afterwards would prove nothing.
  ASSERT_FALSE(barCanvas->enabled());
  world->DestroyImmediate(wall->gameObject());
  Step();
  EXPECT_TRUE(barCanvas->enabled()) << "the wall is gone";

  // Switched off while hidden, the bar comes back whole when it is switched on again.
  Box({0, 2, 6}, {6, 6, 0.5f});
  Step();
  // No frame follows, so disabling the component has to switch the canvas back on itself. A
  // disabled component would not get another chance to do it.
  occlusion->SetEnabled(false);
  EXPECT_TRUE(barCanvas->enabled());
}

TEST_F(HudWidgets, FloatingBarsTakeTurnsAndABarBehindTheCameraIsNotTested) {
  MakeCamera({0, 2, 0});
  Box({0, 2, 6}, {40, 6, 0.5f});
  std::vector<WorldCanvasOcclusion*> bars;
  for (int i = 0; i < 4; ++i) {
    GameObject* bar = Create("Bar", true);
    // The bars stand at x = -3, -1, 1 and 3, twice as far away as the wall. The lines to them
    // cross it between -1.5 and 1.5, well within its width of 40, so all four are behind it.
    bar->transform()->SetPosition({-3.0f + 2.0f * static_cast<float>(i), 2, 12});
    bar->AddComponent<kx::Canvas>()->renderMode = kx::Canvas::RenderMode::WorldSpace;
    bars.push_back(bar->AddComponent<WorldCanvasOcclusion>());
  }
  size_t hiddenBefore = 0;
  for (int frame = 0; frame < 4; ++frame) {
    Step();
    size_t hidden = 0;
    for (auto* b : bars) hidden += b->IsOccluded();
    // The interval is left at its default, and the tests are spread out: the hidden count goes 1,
    // 2, 3, 4 instead of jumping to 4 in one frame.
    EXPECT_EQ(hidden, hiddenBefore + 1) << "one more bar each frame";
    hiddenBefore = hidden;
  }
  GameObject* behind = Create("Behind", true);
  behind->transform()->SetPosition({0, 2, -12});
  behind->AddComponent<kx::Canvas>()->renderMode = kx::Canvas::RenderMode::WorldSpace;
  auto* b = behind->AddComponent<WorldCanvasOcclusion>();
  Box({0, 2, -6}, {6, 6, 0.5f});
  // Called directly, so the result doesn't depend on whose turn it is. The second wall does stand
  // between camera and bar, so a bar that was tested would come out hidden.
  b->Check();
  EXPECT_FALSE(b->IsOccluded());
}

}  // namespace
}  // namespace Korvex::test
