/*
 * Drives a player through combat by raising the requests that input would raise, calling by hand
 * the methods that animations trigger, and then checking player state, animator parameters and the
 * recorder's log of raised events. A test makes its guns first, then builds the player around
 * them, since the slots are filled while the player is made. Changing weapon, reloading and
 * throwing a grenade run in stages: a request changes the player's state, and a later call such as
 * UnequipEvent or FinishedReloading completes it. Several checks look between those stages, so the
 * order of calls matters.
 */
#include <cmath>

#include "game/input/SaveLoad.h"
#include "tests/game/player/PlayerFixture.h"

namespace Korvex::test {
namespace {

class PlayerCombat : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    Floor();
  }
  // Holds the trigger for `frames` frames, as the desktop input does.
  void HoldFire(int frames) {
    // The request comes before each step because it lapses: without a new one, IsFire is false
    // again after two steps.
    for (int i = 0; i < frames; ++i) {
      Events::FireRequested.Call();
      Step();
    }
  }
};

TEST_F(PlayerCombat, StartsUnarmedWithoutAStartingGun) {
  MakePlayer();
  EXPECT_TRUE(player->IsUnarmedMode());
  EXPECT_EQ(animator->GetInteger("WeaponMode"), -1);
  EXPECT_EQ(player->CurrentWeaponIndex(), -1);
}

TEST_F(PlayerCombat, StartingGunIsFoundByTagAndOtherSlotGunsAreHidden) {
  PlayerWeapon* pistol = MakeGun("Pistol");
  PlayerWeapon* rifle = MakeGun("Rifle");
  // This third gun goes into no slot. It shares its tag with the gun in slot 1, so an index of 1
  // below shows that the match is by tag and not by object.
  PlayerWeapon* rifleTemplate = MakeGun("Rifle");  // the level names a gun of that type
  MakePlayer({}, [&](PlayerBehaviour* p) {
    p->weaponSettings.AllWeapons[0] = pistol;
    p->weaponSettings.AllWeapons[1] = rifle;
    p->weaponSettings.CurrentWeapon = rifleTemplate;
  });
  EXPECT_FALSE(pistol->gameObject()->activeSelf());
  EXPECT_FALSE(rifle->gameObject()->activeSelf());
  // The index and the animator's mode change while the player is made, but the hand stays empty
  // until UnequipEvent, which also shows the gun and reports it.
  EXPECT_EQ(player->CurrentWeaponIndex(), 1);
  EXPECT_EQ(animator->GetInteger("WeaponMode"), 0);
  EXPECT_EQ(player->CurrentWeaponBehaviour(), nullptr);  // in hand only at UnequipEvent
  player->UnequipEvent();
  EXPECT_EQ(player->CurrentWeaponBehaviour(), rifle);
  EXPECT_TRUE(rifle->gameObject()->activeSelf());
  EXPECT_EQ(recorder.Count("PlayerShowWeapon"), 1);
}

TEST_F(PlayerCombat, HoldingFireShootsThreeRoundsThenReloadsItself) {
  PlayerWeapon* gun = MakeGun("Rifle");
  // Three rounds are few enough to empty the magazine within the loop, and a reserve of 30 makes
  // the reload easy to check.
  gun->MagCapacity = 3;
  gun->BulletsInMag = 3;
  gun->BulletsAmount = 30;
  MakeArmedPlayer({gun}, gun);
  Step(2);
  std::vector<float> shots;
  for (int i = 0; i < 90; ++i) {
    // Remembering the log's length lets the inner loop look just at what this request added. A
    // shot is logged during the call itself, so the world time read there is the time of the shot.
    size_t before = recorder.names.size();
    Events::FireRequested.Call();
    for (size_t k = before; k < recorder.names.size(); ++k)
      if (recorder.names[k] == "PlayerFire") shots.push_back(world->time().time);
    Step();
  }
  ASSERT_EQ(shots.size(), 3u);
  for (size_t i = 1; i < shots.size(); ++i) {
    // ShootFrequency is the shortest time between two shots, not a rate. A shot can come a little
    // late because it has to wait for a frame's request, so the upper bound allows two and a half
    // sixtieths of a second.
    EXPECT_GE(shots[i] - shots[i - 1], gun->ShootFrequency);
    EXPECT_LE(shots[i] - shots[i - 1], gun->ShootFrequency + 2.5f / 60.0f);
  }
  EXPECT_EQ(gun->BulletsInMag, 0);
  // The trigger stays held for the rest of the 90 frames, yet the empty magazine asks for a reload
  // once.
  EXPECT_EQ(recorder.Count("ReloadRequested"), 1);
  EXPECT_TRUE(player->IsReloading());
  EXPECT_TRUE(gun->IsReloading());
  // Stands in for the end of the reload animation. Rounds move from reserve to magazine here and
  // not at the request: 0 + 3 = 3 in the magazine, 30 - 3 = 27 left.
  player->FinishedReloading();
  EXPECT_FALSE(player->IsReloading());
  EXPECT_EQ(gun->BulletsInMag, 3);
  EXPECT_EQ(gun->BulletsAmount, 27);
  EXPECT_EQ(recorder.Count("PlayerReloaded"), 1);
  // A fourth shot shows that finishing the reload also unlocks firing.
  HoldFire(1);
  EXPECT_EQ(recorder.Count("PlayerFire"), 4);
}

TEST_F(PlayerCombat, IsFireDropsTwoFramesAfterRelease) {
  MakePlayer();
  Events::FireRequested.Call();
  // The flag outlives the request by one step and drops on the second, so a request per frame
  // keeps it steadily on.
  EXPECT_TRUE(player->IsFire());
  Step();
  EXPECT_TRUE(player->IsFire());
  Step();
  EXPECT_FALSE(player->IsFire());
}

TEST_F(PlayerCombat, SelectingTheGunInHandHolstersIt) {
  PlayerWeapon* gun = MakeGun("Rifle");
  MakeArmedPlayer({gun}, gun);
  ASSERT_EQ(player->CurrentWeaponIndex(), 0);
  // Asking for the slot already in hand puts the gun away. The unarmed mode is set at once, while
  // the gun stays in view, with no PlayerHideWeapon yet, until UnequipEvent.
  Events::SwapWeaponRequested.Call(0);
  EXPECT_TRUE(player->IsUnarmedMode());
  EXPECT_EQ(animator->GetInteger("WeaponMode"), -1);
  EXPECT_EQ(recorder.Count("PlayerHideWeapon"), 0);
  player->StartChangingWeapon();
  Events::SwapWeaponRequested.Call(0);  // refused while swapping
  player->UnequipEvent();
  player->FinishChangingWeapon();
  EXPECT_EQ(recorder.Count("PlayerHideWeapon"), 1);
  // Still -1, so the request made during the swap did not select slot 0 again.
  EXPECT_EQ(player->CurrentWeaponIndex(), -1);
  EXPECT_EQ(player->CurrentWeaponBehaviour(), nullptr);
  EXPECT_FALSE(gun->gameObject()->activeSelf());
}

TEST_F(PlayerCombat, ADroppedGunComesToRestShortOfAWallOrCarInItsWayAndNeverInsideIt) {
  // The player stands at the origin facing +z with the hand 0.4 ahead: the gun is aimed 3.4 ahead.
  struct Case {
    const char* what;
    float wallNear;  // the near face of a slab across the way; 0: none
    bool trigger;
    // With a wall in the way the gun stops about half a unit before the near face: 2.0 - 0.5 =
    // 1.5. Against a wall at 0.45 there is no such room ahead, and the gun ends at the player's
    // own z, 0.
    float expectZ;
  };
  const Case cases[] = {
      {"open ground", 0.0f, false, 3.4f},
      {"a wall 2 m ahead", 2.0f, false, 1.5f},
      {"a trigger zone in the way", 2.0f, true, 3.4f},
      {"a wall the player stands against", 0.45f, false, 0.0f},
  };
  for (const Case& c : cases) {
    // Gives each case a new world, so that a wall or a filled slot does not carry over. The test
    // framework pairs the first TearDown with its own SetUp, and tears down the last case's world
    // itself.
    TearDown();
    SetUp();
    Floor();
    if (c.wallNear > 0.0f) {
      // The slab is 1 deep, so its centre lies 0.5 beyond the near face. For a near face at 2.0 it
      // covers 2.0 to 3.0, and the aimed spot at 3.4 is behind it.
      kx::BoxCollider* wall = Box({0, 1, c.wallNear + 0.5f}, {6, 2, 1});
      wall->SetTrigger(c.trigger);
    }
    PlayerWeapon* gun = MakeGun("Rifle", true);
    MakeArmedPlayer({gun}, gun);
    Step(2);
    Events::DropWeaponRequested.Call(0);
    Vec3 p = gun->transform()->Position();
    EXPECT_NEAR(p.z, c.expectZ, 0.05f) << c.what;
    if (c.wallNear > 0.0f && !c.trigger) {
      // A separate strict check, because the tolerance above would let the gun sink slightly into
      // a close wall.
      EXPECT_LT(p.z, c.wallNear) << c.what << ": not inside the wall";
    }
    EXPECT_NEAR(p.y, hand->Position().y, 1e-3f) << c.what;
  }
}

TEST_F(PlayerCombat, SwapRequestsForMissingSlotsAreIgnored) {
  PlayerWeapon* gun = MakeGun("Rifle");
  MakeArmedPlayer({gun}, gun);
  // Covers an index below the range, two empty slots (1 and 7), the first index past the eight
  // slots, and one far beyond. Selecting an empty slot must not disarm the player.
  for (int index : {-1, 1, 7, 8, 100}) {
    Events::SwapWeaponRequested.Call(index);
    EXPECT_EQ(player->CurrentWeaponIndex(), 0) << index;
    EXPECT_FALSE(player->IsUnarmedMode()) << index;
  }
}

TEST_F(PlayerCombat, DroppingTheGunInHandDisarmsAtOnce) {
  PlayerWeapon* gun = MakeGun("Rifle", true);
  MakeArmedPlayer({gun}, gun);
  // Read before the drop, as the expected landing spot is measured from where the hand was at that
  // moment.
  Vec3 handPos = hand->Position();
  Events::DropWeaponRequested.Call(0);
  // Unlike holstering, a drop does not wait for UnequipEvent: mode, index, hand and slot are
  // cleared within the request.
  EXPECT_TRUE(player->IsUnarmedMode());
  EXPECT_EQ(player->CurrentWeaponIndex(), -1);
  EXPECT_EQ(player->CurrentWeaponBehaviour(), nullptr);
  EXPECT_EQ(animator->GetInteger("WeaponMode"), -1);
  EXPECT_FALSE(player->weaponSettings.AllWeapons[0]);
  ASSERT_EQ(recorder.dropped, (std::vector<PlayerWeapon*>{gun}));
  // On the ground in front: 3 units along the player's facing, at the hand's height.
  EXPECT_EQ(gun->transform()->Parent(), nullptr);
  Vec3 p = gun->transform()->Position();
  EXPECT_NEAR(p.z, handPos.z + 3.0f, 1e-4f);
  EXPECT_NEAR(p.x, handPos.x, 1e-4f);
  EXPECT_NEAR(p.y, handPos.y, 1e-4f);
  EXPECT_TRUE(gun->gameObject()->activeSelf());
  // The pick-up trigger has to be on for a gun lying on the ground, or walking into it would do
  // nothing.
  EXPECT_TRUE(gun->GetComponent<WeaponPickUp>()->Trigger()->enabled());
  Events::DropWeaponRequested.Call(0);  // unarmed now: refused
  EXPECT_EQ(recorder.Count("PlayerDropWeapon"), 1);
}

TEST_F(PlayerCombat, DroppingAnotherSlotKeepsTheGunInHand) {
  PlayerWeapon* rifle = MakeGun("Rifle", true);
  PlayerWeapon* pistol = MakeGun("Pistol", true);
  MakeArmedPlayer({rifle, pistol}, rifle);
  Events::DropWeaponRequested.Call(1);
  EXPECT_EQ(player->CurrentWeaponBehaviour(), rifle);
  EXPECT_EQ(player->CurrentWeaponIndex(), 0);
  EXPECT_FALSE(player->IsUnarmedMode());
  EXPECT_FALSE(player->weaponSettings.AllWeapons[1]);
  // A gun in a slot that is not selected is hidden, so dropping it has to switch it back on.
  EXPECT_TRUE(pistol->gameObject()->activeSelf());
  EXPECT_EQ(recorder.dropped, (std::vector<PlayerWeapon*>{pistol}));
}

TEST_F(PlayerCombat, GunWithoutPickUpCannotBeDropped) {
  PlayerWeapon* gun = MakeGun("Rifle", false);
  MakeArmedPlayer({gun}, gun);
  // Without a WeaponPickUp the request is refused as a whole: slot, hand and log stay as they
  // were.
  Events::DropWeaponRequested.Call(0);
  EXPECT_EQ(player->CurrentWeaponBehaviour(), gun);
  EXPECT_TRUE(player->weaponSettings.AllWeapons[0]);
  EXPECT_EQ(recorder.Count("PlayerDropWeapon"), 0);
}

TEST_F(PlayerCombat, PickUpGoesIntoTheFirstEmptySlotAndSelectsIt) {
  PlayerWeapon* a = MakeGun("A", true);
  PlayerWeapon* b = MakeGun("B", true);
  PlayerWeapon* lying = MakeGun("C", true, {0, 0.5f, 10});
  MakeArmedPlayer({a, b}, a);
  // These two settings decide where the gun is attached once picked up; the parent and local
  // position are checked against them below.
  lying->GetComponent<WeaponPickUp>()->parentBone = hand;
  lying->GetComponent<WeaponPickUp>()->localPosition = {0.1f, 0, 0};
  // Walk into it.
  InputController::VerticalMovement = 1.0f;
  // The limit of 240 steps turns a walk that never reaches the gun into a failed assertion instead
  // of an endless loop.
  for (int i = 0; i < 240 && recorder.pickedUp.empty(); ++i) Step();
  ASSERT_EQ(recorder.pickedUp, (std::vector<PlayerWeapon*>{lying}));
  // Slots 0 and 1 are taken by the first two guns, which makes 2 the first empty one.
  EXPECT_EQ(player->weaponSettings.AllWeapons[2].Get(), lying);
  EXPECT_EQ(player->CurrentWeaponIndex(), 2);
  EXPECT_FALSE(player->IsUnarmedMode());
  EXPECT_EQ(player->CurrentWeaponBehaviour(), a);  // until the change reaches UnequipEvent
  EXPECT_EQ(lying->transform()->Parent(), hand);
  EXPECT_EQ(lying->transform()->LocalPosition(), Vec3(0.1f, 0, 0));
  EXPECT_FALSE(lying->GetComponent<WeaponPickUp>()->Trigger()->enabled());
  player->UnequipEvent();
  EXPECT_EQ(player->CurrentWeaponBehaviour(), lying);
  EXPECT_FALSE(a->gameObject()->activeSelf());
}

TEST_F(PlayerCombat, FullSlotsLeaveTheGunLying) {
  std::vector<PlayerWeapon*> guns;
  // Eight guns fill the slots completely, which is what makes CanPickUpWeapon false.
  for (int i = 0; i < 8; ++i) guns.push_back(MakeGun("G" + std::to_string(i)));
  PlayerWeapon* lying = MakeGun("Extra", true, {0, 0.5f, 5});
  MakeArmedPlayer(guns, guns[0]);
  EXPECT_FALSE(player->CanPickUpWeapon());
  // Called directly, without walking there, to show that PickUpWeapon itself refuses when the
  // slots are full. The gun keeps its trigger on, so it can still be taken later.
  lying->GetComponent<WeaponPickUp>()->PickUpWeapon(player);
  EXPECT_TRUE(recorder.pickedUp.empty());
  EXPECT_EQ(lying->transform()->Parent(), nullptr);
  EXPECT_TRUE(lying->GetComponent<WeaponPickUp>()->Trigger()->enabled());
}

TEST_F(PlayerCombat, GunAlreadyCarriedIsNeverPickedUpAgain) {
  PlayerWeapon* gun = MakeGun("Rifle", true);
  MakeArmedPlayer({gun}, gun);
  ASSERT_TRUE(gun->GetComponent<WeaponPickUp>()->Trigger()->enabled());  // starts on, in the hand
  Step(20);  // the hand's trigger overlaps the player's capsule the whole time
  // Also asks outright, so the refusal does not depend on whether the overlap was noticed during
  // the steps.
  gun->GetComponent<WeaponPickUp>()->PickUpWeapon(player);
  EXPECT_TRUE(recorder.pickedUp.empty());
  int held = 0;
  // Adds 1 for each slot holding this gun; a second pick-up would raise the sum to 2.
  for (auto& w : player->weaponSettings.AllWeapons) held += w.Get() == gun;
  EXPECT_EQ(held, 1);
  EXPECT_EQ(player->CurrentWeaponIndex(), 0);
  EXPECT_FALSE(player->IsUnarmedMode());
}

TEST_F(PlayerCombat, ReloadRefusals) {
  struct Case {
    const char* what;
    // The first case needs the MagCapacity that MakeGun leaves to be no more than 30, or the
    // magazine would not count as full. The second has room for rounds but no reserve to fill it
    // from.
    int mag, reserve;
  } cases[] = {{"full magazine", 30, 10}, {"empty reserve", 5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    PlayerWeapon* gun = MakeGun("Rifle");
    gun->BulletsInMag = c.mag;
    gun->BulletsAmount = c.reserve;
    MakeArmedPlayer({gun}, gun);
    EXPECT_FALSE(gun->CanReload());
    Events::ReloadRequested.Call();
    EXPECT_FALSE(player->IsReloading());
    EXPECT_FALSE(gun->IsReloading());
  }
}

TEST_F(PlayerCombat, TwoBigHitsKillOnceAndLaterHitsOnlyReport) {
  MakePlayer();
  GiveSounds();
  // The cast gives the null pointer a type, so the call names the kind of attacker without needing
  // one. Damage leaves 100 - 60 = 40.
  player->OnBulletHit(static_cast<EnemyBullet*>(nullptr), 60.0f);
  EXPECT_FLOAT_EQ(player->hp, 40.0f);
  EXPECT_EQ(recorder.names, (std::vector<std::string>{"PlayerChangedHP", "PlayerBulletHit"}));
  recorder.names.clear();
  // 40 - 60 would be -20, but hit points stop at 0. The log also fixes the order: the change of
  // hit points comes first, then the death, then the hit.
  player->OnBulletHit(static_cast<EnemyBullet*>(nullptr), 60.0f);
  EXPECT_FLOAT_EQ(player->hp, 0.0f);
  EXPECT_EQ(recorder.names, (std::vector<std::string>{"PlayerChangedHP", "PlayerDied", "PlayerBulletHit"}));
  EXPECT_FALSE(player->IsAlive());
  EXPECT_FALSE(cc->enabled());
  recorder.names.clear();
  player->OnZombieHit(static_cast<ZombieBehaviour*>(nullptr), 5.0f);
  // A hit on a dead player still reports the hit points, but PlayerDied must not be raised a
  // second time.
  EXPECT_EQ(recorder.names, (std::vector<std::string>{"PlayerChangedHP"}));
  EXPECT_FLOAT_EQ(player->hp, 0.0f);
  EXPECT_EQ(player->sounds.AudioSource->clip, player->sounds.HitSound);
  // Dead: requests are not served.
  Events::JumpRequested.Call();
  Events::CrouchRequested.Call();
  EXPECT_FALSE(player->IsJumpPushActive());
  EXPECT_FALSE(player->IsCrouching());
}

TEST_F(PlayerCombat, HitPointsStayWithinZeroAndMax) {
  MakePlayer();
  // Starts from full, so 100 + 50 is cut back to 100.
  player->IncreaseHP(50.0f);
  EXPECT_FLOAT_EQ(player->GetCurrentHP(), 100.0f);
  player->DecreaseHP(30.0f);
  EXPECT_FLOAT_EQ(player->GetCurrentHP(), 70.0f);
  EXPECT_FLOAT_EQ(player->GetMaxHP(), 100.0f);
  EXPECT_TRUE(player->IsAlive());
}

TEST_F(PlayerCombat, GrenadeKillsOnlyWithinTwoUnits) {
  struct Case {
    float distance;
    bool dies;
  } cases[] = {{1.9f, true}, {2.0f, false}, {0.0f, true}, {5.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    TearDown();
    SetUp();
    // Standing away from the origin shows that distance is measured from the player. At 1.9 units
    // the grenade is at (1, 0, 2.9), which is more than 3 from the origin.
    MakePlayer({1, 0, 1});
    GameObject* grenade = Create("Grenade");
    grenade->transform()->SetPosition(Vec3(1, 0, 1) + Vec3(0, 0, c.distance));
    auto* body = grenade->AddComponent<kx::SphereCollider>();
    player->OnGrenadeHit(body);
    EXPECT_EQ(player->IsAlive(), !c.dies);
    // Even a deadly grenade leaves the hit points at 100, so being alive cannot be worked out from
    // hp alone.
    EXPECT_FLOAT_EQ(player->hp, 100.0f);
    EXPECT_EQ(recorder.Count("PlayerDied"), c.dies ? 1 : 0);
  }
}

TEST_F(PlayerCombat, AimPointIsWhatTheCentreRayHits) {
  MakePlayer();
  MakeCamera({0, 1.5f, -5});
  kx::BoxCollider* wall = Box({0, 2, 10}, {20, 10, 1});
  Step();
  // The wall is 1 deep and centred at z = 10, so the ray meets its near face at 9.5.
  EXPECT_NEAR(player->FirePoint().z, 9.5f, 0.01f);
  EXPECT_NEAR(player->FirePoint().x, 0.0f, 0.05f);
  EXPECT_EQ(player->FireHitObject(), wall->transform());
}

TEST_F(PlayerCombat, AimPointFallsBackToTheLookTarget) {
  MakePlayer();
  MakeCamera({0, 1.5f, -5});
  Box({0, 2, 10}, {20, 10, 1}, kx::Layers::Water);  // not on the aim layers
  // The mask has one bit set, for the Default layer, so the ray passes through the wall on the
  // Water layer.
  player->weaponSettings.shootingLayers = 1u << kx::Layers::Default;
  Step();
  EXPECT_EQ(player->FirePoint(), player->IkSettings.LookAt->Position());
  EXPECT_EQ(player->FireHitObject(), nullptr);
}

TEST_F(PlayerCombat, BulletsFlyTowardTheLookTargetWhenNothingIsHit) {
  PlayerWeapon* gun = MakeGun("Rifle");
  MakeArmedPlayer({gun}, gun);
  MakeCamera({0, 1.5f, -5});
  // Lets the aim point be worked out with the new camera before the shot is fired.
  Step();
  HoldFire(1);
  ASSERT_NE(gun->LastBullet(), nullptr);
  Vec3 muzzle = gun->BulletPosition->Position();
  // The direction is taken from the muzzle, not the camera, since the bullet starts there. Both
  // vectors have length 1, so a dot product near 1 means they point the same way.
  Vec3 want = (player->IkSettings.LookAt->Position() - muzzle).Normalized();
  Vec3 dir = gun->LastBullet()->transform()->Forward();
  EXPECT_NEAR(Vec3::Dot(dir, want), 1.0f, 1e-4f);
}

TEST_F(PlayerCombat, AimRequestsAreRefusedWhileReloadingOrSwapping) {
  PlayerWeapon* gun = MakeGun("Rifle");
  // A magazine that is not full, so that the reload request below is accepted.
  gun->BulletsInMag = 10;
  gun->ScopeSettings.IsFPS = false;
  MakeArmedPlayer({gun}, gun);
  player->StartChangingWeapon();
  Events::AimActivateRequested.Call();
  EXPECT_FALSE(player->IsAiming());
  player->FinishChangingWeapon();
  Events::ReloadRequested.Call();
  Events::AimActivateRequested.Call();
  EXPECT_FALSE(player->IsAiming());
  player->FinishedReloading();
  Events::AimActivateRequested.Call();
  EXPECT_TRUE(player->IsAiming());
  // The same request switches aiming off again. The single counts below also show that the two
  // refused requests raised no event.
  Events::AimActivateRequested.Call();
  EXPECT_FALSE(player->IsAiming());
  EXPECT_EQ(recorder.Count("PlayerAimActivated"), 1);
  EXPECT_EQ(recorder.Count("PlayerAimDeactivated"), 1);
}

TEST_F(PlayerCombat, GunsThatCannotAimRefuseAimRequests) {
  PlayerWeapon* gun = MakeGun("Pistol");
  gun->ScopeSettings.IsAimingAvailable = false;
  MakeArmedPlayer({gun}, gun);
  Events::AimActivateRequested.Call();
  EXPECT_FALSE(player->IsAiming());
}

TEST_F(PlayerCombat, JumpEndsAimingFirst) {
  PlayerWeapon* gun = MakeGun("Rifle");
  MakeArmedPlayer({gun}, gun);
  Step(5);
  Events::AimActivateRequested.Call();
  ASSERT_TRUE(player->IsAiming());
  recorder.names.clear();
  Events::JumpRequested.Call();
  EXPECT_FALSE(player->IsAiming());
  // The log was cleared just before, so aiming ends within the jump request itself, and the push
  // starts in that same call.
  EXPECT_EQ(recorder.names, (std::vector<std::string>{"PlayerAimDeactivated"}));
  EXPECT_TRUE(player->IsJumpPushActive());
}

TEST_F(PlayerCombat, DeathWhileAimingStopsAimingAndFiresTheTrigger) {
  PlayerWeapon* gun = MakeGun("Rifle");
  MakeArmedPlayer({gun}, gun);
  Events::AimActivateRequested.Call();
  player->Die();
  EXPECT_FALSE(player->IsAiming());
  // Death has to clear the gun's scope and the animator's flag as well as the player's own state,
  // or they would disagree.
  EXPECT_FALSE(gun->IsScoping());
  EXPECT_FALSE(animator->GetBool("IsAiming"));
  EXPECT_EQ(recorder.Count("PlayerDied"), 1);
  // The aim point is still computed.
  MakeCamera({0, 1.5f, -5});
  kx::BoxCollider* wall = Box({0, 2, 10}, {20, 10, 1});
  Step();
  EXPECT_EQ(player->FireHitObject(), wall->transform());
  Events::AimActivateRequested.Call();
  EXPECT_FALSE(player->IsAiming());
}

TEST_F(PlayerCombat, GrenadeRequestsNeedAGrenadeTemplate) {
  MakePlayer();
  // No GrenadePrefab is set, so the throw never starts, and a finish request on its own must
  // change nothing either.
  Events::GrenadeStartThrowRequest.Call();
  EXPECT_FALSE(player->IsThrowingGrenade());
  EXPECT_EQ(recorder.Count("PlayerStartGrenadeThrow"), 0);
  Events::GrenadeFinishThrowRequest.Call();
  EXPECT_FALSE(player->IsThrowingGrenade());
}

// A grenade component standing in for the real one: it only records what the player asks.
class FakeGrenade : public kx::Component, public ThrowableGrenade {
 public:
  int ready = 0;
  Vec3 velocity;
  void OnReady() override { ++ready; }
  // Keeps the launch velocity instead of moving anything, so the test can compare it exactly.
  void Throw(Vec3 v) override { velocity = v; }
};

TEST_F(PlayerCombat, GrenadeThrowHoldsThenReleasesAlongTheCamera) {
  GameObject* prefab = Create("GrenadeTemplate");
  // Switched off so that the template itself takes no part in the world.
  prefab->SetActive(false);
  MakePlayer({}, [&](PlayerBehaviour* p) {
    p->grenadeSettings.GrenadePrefab = prefab;
    p->grenadeSettings.GrenadeArmParent = hand;
    p->grenadeSettings.GrenadePosition = hand;
  });
  MakeCamera({0, 1.5f, -5});
  Events::GrenadeStartThrowRequest.Call();
  ASSERT_TRUE(player->IsThrowingGrenade());
  ASSERT_NE(player->CurrentGrenade(), nullptr);
  EXPECT_EQ(player->CurrentGrenade()->transform()->Parent(), hand);
  EXPECT_EQ(recorder.Count("PlayerStartGrenadeThrow"), 1);
  // The held grenade exists only once the throw has started, so the fake is added here, before
  // GrenadeStartFlying looks for something to launch.
  auto* fake = player->CurrentGrenade()->AddComponent<FakeGrenade>();
  Events::GrenadeStartThrowRequest.Call();  // already throwing
  EXPECT_EQ(recorder.Count("PlayerStartGrenadeThrow"), 1);
  player->GrenadeStartFlying();
  // The camera looks along +z, which gives 10 forward and 7 up.
  EXPECT_EQ(fake->velocity, Vec3(0, 7, 10));
  // Releasing the grenade does not end the throw; the state is cleared by this later call.
  player->GrenadeThrown();
  EXPECT_FALSE(player->IsThrowingGrenade());
}

TEST_F(PlayerCombat, LeftHandFollowsTheGripOnlyWhenTheGunIsFree) {
  PlayerWeapon* gun = MakeGun("Rifle");
  // Leaves room in the magazine so that the reload is accepted.
  gun->BulletsInMag = 5;
  MakeArmedPlayer({gun}, gun);
  Step(2);
  // A weight of 1 pins the hand fully to its goal, and 0 leaves it to the animation, as is needed
  // while the hand is busy reloading.
  EXPECT_EQ(animator->GetIKPositionWeight(kx::AvatarIKGoal::LeftHand), 1.0f);
  EXPECT_EQ(animator->GetIKRotationWeight(kx::AvatarIKGoal::LeftHand), 1.0f);
  Vec3 grip = gun->LeftHandIk->Position();
  Vec3 goal = animator->GetIKPosition(kx::AvatarIKGoal::LeftHand);
  EXPECT_NEAR(Vec3::Distance(goal, grip), 0.0f, 1e-4f);
  Events::ReloadRequested.Call();
  Step();
  EXPECT_EQ(animator->GetIKPositionWeight(kx::AvatarIKGoal::LeftHand), 0.0f);
  player->FinishedReloading();
  Events::AimActivateRequested.Call();  // first-person scope
  Step();
  EXPECT_EQ(animator->GetIKPositionWeight(kx::AvatarIKGoal::LeftHand), 0.0f);
}

TEST_F(PlayerCombat, SpineTurnsToTheLookTargetWhileTheGunIsUp) {
  PlayerWeapon* gun = MakeGun("Rifle");
  GameObject* spine = Create("Spine");
  spine->transform()->SetPosition({0, 1.3f, 0});
  MakeArmedPlayer({gun}, gun);
  player->IkSettings.Spine = spine->transform();
  // At the same height as the spine, so the expected direction is exactly +x with no tilt.
  player->IkSettings.LookAt->SetPosition({10, 1.3f, 0});
  Step();
  // No aim was requested: this animator flag is on while the gun is held up, and running below
  // turns it off.
  EXPECT_TRUE(animator->GetBool("IsAiming"));
  EXPECT_NEAR(Vec3::Dot(spine->transform()->Forward(), Vec3(1, 0, 0)), 1.0f, 1e-4f);
  InputController::IsRun = true;
  InputController::VerticalMovement = 1.0f;
  Step(10);
  EXPECT_TRUE(player->IsRunning());
  EXPECT_FALSE(animator->GetBool("IsAiming"));
}

TEST_F(PlayerCombat, MenuWeaponSelectsTheStoredGunType) {
  PlayerWeapon* pistol = MakeGun("Pistol");
  PlayerWeapon* rifle = MakeGun("Rifle");
  MakeArmedPlayer({pistol, rifle}, pistol);
  PlayerBehaviour::SelectMenuWeaponUtil util(player);
  SaveLoad::SetWeaponTag("");
  util.SelectMenuWeapon();
  EXPECT_EQ(player->CurrentWeaponIndex(), 0);
  SaveLoad::SetWeaponTag("Pistol");  // already in hand: no holstering
  // An ordinary swap request for the slot in hand would holster the gun, so the menu choice has to
  // leave it alone.
  util.SelectMenuWeapon();
  EXPECT_EQ(player->CurrentWeaponIndex(), 0);
  EXPECT_FALSE(player->IsUnarmedMode());
  SaveLoad::SetWeaponTag("Rifle");
  util.SelectMenuWeapon();
  EXPECT_EQ(player->CurrentWeaponIndex(), 1);
  SaveLoad::SetWeaponTag("");
}

// At level start the menu choice arrives before the change animation reaches UnequipEvent.
TEST_F(PlayerCombat, MenuChoiceOfTheStartingGunKeepsItBeforeTheChangeEnds) {
  PlayerWeapon* pistol = MakeGun("Pistol");
  PlayerWeapon* rifle = MakeGun("Rifle");
  MakePlayer({}, [&](PlayerBehaviour* p) {
    p->weaponSettings.AllWeapons[0] = pistol;
    p->weaponSettings.AllWeapons[1] = rifle;
    p->weaponSettings.CurrentWeapon = rifle;
  });
  // CurrentWeapon is the slot's own gun here, not a template, so it is reported in hand even
  // before UnequipEvent.
  EXPECT_EQ(player->CurrentWeaponBehaviour(), rifle);
  SaveLoad::SetWeaponTag("Rifle");
  PlayerBehaviour::SelectMenuWeaponUtil(player).SelectMenuWeapon();
  SaveLoad::SetWeaponTag("");
  EXPECT_FALSE(player->IsUnarmedMode());
  EXPECT_EQ(animator->GetInteger("WeaponMode"), 0);
  EXPECT_EQ(player->CurrentWeaponIndex(), 1);
  player->UnequipEvent();
  EXPECT_EQ(player->CurrentWeaponBehaviour(), rifle);
  EXPECT_TRUE(rifle->gameObject()->activeSelf());
  // One show and no hide: the menu choice neither restarted the change nor began a holstering.
  EXPECT_EQ(recorder.Count("PlayerShowWeapon"), 1);
  EXPECT_EQ(recorder.Count("PlayerHideWeapon"), 0);
}

TEST_F(PlayerCombat, ContentGraphChangesAndReloadsThroughItsEvents) {
  PlayerWeapon* gun = MakeGun("Rifle");
  gun->BulletsInMag = 4;
  gun->BulletsAmount = 10;
  MakePlayer(
      {},
      [&](PlayerBehaviour* p) {
        p->weaponSettings.AllWeapons[0] = gun;
        p->weaponSettings.CurrentWeapon = gun;
      },
      kx::Layers::Player, ContentGraph());
  bool swapping = false;
  for (int i = 0; i < 90; ++i) {
    Step();
    // Remembers that a swap was seen at any step, as it begins and ends within the loop and a
    // single look could miss it.
    swapping = swapping || player->IsSwapingWeapon();
  }
  EXPECT_TRUE(swapping);
  EXPECT_FALSE(player->IsSwapingWeapon());
  EXPECT_EQ(player->CurrentWeaponBehaviour(), gun);
  EXPECT_TRUE(gun->gameObject()->activeSelf());
  Events::ReloadRequested.Call();
  EXPECT_TRUE(player->IsReloading());
  Simulate(2.5f);
  EXPECT_FALSE(player->IsReloading());
  // The reserve is smaller than the room left, so it is used up: 4 + 10 = 14, with 0 remaining.
  EXPECT_EQ(gun->BulletsInMag, 14);
  EXPECT_EQ(gun->BulletsAmount, 0);
}

TEST_F(PlayerCombat, RegistryKnowsTheFieldsAndEventOperations) {
  const auto* t = registry->Find("Korvex.PlayerBehaviour");
  // Stops the test on failure, because the loops below dereference the pointer.
  ASSERT_NE(t, nullptr);
  // Fields and operations are looked up by text, so renaming one in the class without its
  // registration shows up here and not at compile time.
  for (const char* f : {"movementSettings", "crouchSettings", "animationsParameters", "sounds", "IkSettings",
                        "weaponSettings", "grenadeSettings", "hp"})
    EXPECT_NE(registry->FindField(*t, f), nullptr) << f;
  for (const char* op :
       {"StartJumping", "FinishedJumping", "LandSound", "StartChangingWeapon", "UnequipEvent",
        "FinishChangingWeapon", "FinishedReloading", "GrenadeStartFlying", "GrenadeThrown"})
    EXPECT_NE(registry->FindOperation(*t, op), nullptr) << op;
  for (const char* name :
       {"Korvex.PlayerWeapon", "Korvex.WeaponPickUp", "Korvex.WeaponPickUpAdditional", "Korvex.WeaponSway",
        "Korvex.PlayerMovementSettings", "Korvex.PlayerWeapon.WeaponScopeSettings"})
    EXPECT_NE(registry->Find(name), nullptr) << name;
  EXPECT_TRUE(registry->Verify().empty());
  MakePlayer();
  EXPECT_TRUE(kx::InvokeOperation(player, "StartJumping"));
  EXPECT_TRUE(player->IsJumping());
  // The argument is passed with its type, and the call has its usual effect: 100 - 25 = 75.
  EXPECT_TRUE(kx::InvokeOperation(player, "DecreaseHP", kx::OperationArg::Float(25.0f)));
  EXPECT_FLOAT_EQ(player->hp, 75.0f);
  auto fields = registry->WriteFields(player);
  EXPECT_EQ(fields["movementSettings"]["JumpSpeed"], 8.0);
  EXPECT_EQ(fields["animationsParameters"]["dieTrigger"], "Died");
}

}  // namespace
}  // namespace Korvex::test
