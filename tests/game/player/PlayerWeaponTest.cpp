/*
 * Exercises guns through their public calls: magazine arithmetic, the gate between shots, muzzle
 * aim, scope pose and recoil, then the look of a carried or dropped gun and the sway while aiming.
 * Step advances frames and Simulate advances seconds, so cooldowns and easing run on simulated
 * time. Several checks meet in CanShoot, which a recent shot, an empty magazine or a running
 * reload holds closed. Scoped builds on Weapon by adding a scope rig and a hand for the gun to
 * move between.
 */
#include <cmath>

#include "engine/math/Math.h"
#include "game/player/WeaponSway.h"
#include "tests/game/player/PlayerFixture.h"

namespace Korvex::test {
namespace {

class Weapon : public PlayerWorld {};

// The first row of fields is the state before the reload, the second the state after it; moved is
// the number of rounds AddBulletsCount must report.
struct ReloadCase {
  int mag, capacity, reserve;
  int wantMag, wantReserve, moved;
};

TEST_F(Weapon, ReloadMovesWhatFitsFromTheReserve) {
  // Rounds moved are the smaller of free space and reserve. With 12 of 30 loaded and 10 in
  // reserve, 18 would fit but 10 move, giving 22 and 0. With 29 of 30, one moves and the reserve
  // keeps 29.
  const ReloadCase cases[] = {
      {12, 30, 10, 22, 0, 10},
      {0, 30, 100, 30, 70, 30},
      {25, 30, 3, 28, 0, 3},
      {29, 30, 30, 30, 29, 1},
  };
  for (const ReloadCase& c : cases) {
    SCOPED_TRACE(c.mag);
    PlayerWeapon* gun = MakeGun("Rifle");
    gun->BulletsInMag = c.mag;
    gun->MagCapacity = c.capacity;
    gun->BulletsAmount = c.reserve;
    ASSERT_TRUE(gun->CanReload());
    // Reload just opens the reloading state, which blocks both shooting and a second reload until
    // ReloadFinished closes it.
    gun->Reload();
    EXPECT_TRUE(gun->IsReloading());
    EXPECT_FALSE(gun->CanShoot());
    EXPECT_FALSE(gun->CanReload());
    gun->ReloadFinished();
    EXPECT_EQ(gun->BulletsInMag, c.wantMag);
    EXPECT_EQ(gun->BulletsAmount, c.wantReserve);
    EXPECT_EQ(gun->AddBulletsCount(), c.moved);
    EXPECT_TRUE(gun->CanShoot());
    EXPECT_FALSE(gun->IsReloading());
  }
}

TEST_F(Weapon, LastRoundLeavesTheGunUnableToShoot) {
  PlayerWeapon* gun = MakeGun("Rifle");
  gun->BulletsInMag = 1;
  Step();
  gun->Fire({0, 0, 10});
  EXPECT_EQ(gun->BulletsInMag, 0);
  // Half a second outlasts the shot cooldown, so what keeps the gate closed here is the empty
  // magazine.
  Simulate(0.5f);
  EXPECT_FALSE(gun->CanShoot());
}

TEST_F(Weapon, RateOfFireGateReopensAfterShootFrequency) {
  PlayerWeapon* gun = MakeGun("Rifle");
  Step();
  gun->Fire({0, 0, 10});
  EXPECT_FALSE(gun->CanShoot());
  // The wait lies between the two checks: closed 0.1 s after the shot, open at 0.2 s.
  Simulate(0.1f);
  EXPECT_FALSE(gun->CanShoot());
  Simulate(0.1f);
  EXPECT_TRUE(gun->CanShoot());
}

TEST_F(Weapon, ReloadStartedDuringTheCooldownKeepsTheGateClosed) {
  PlayerWeapon* gun = MakeGun("Rifle");
  Step();
  gun->Fire({0, 0, 10});
  gun->Reload();
  // The cooldown runs out during this time, and its end must not open a gate that the reload still
  // holds.
  Simulate(0.5f);
  EXPECT_FALSE(gun->CanShoot());
  gun->ReloadFinished();
  EXPECT_TRUE(gun->CanShoot());
}

TEST_F(Weapon, HolsteringDuringTheCooldownDoesNotJamTheGun) {
  PlayerWeapon* gun = MakeGun("Sniper");
  gun->ShootFrequency = 1.0f;
  Step();
  gun->Fire({0, 0, 10});
  Step();
  // The gun is switched off one frame into a one-second cooldown. If the wait stopped with the
  // object and nothing made up for it, the gate would stay closed after the gun came back.
  gun->gameObject()->SetActive(false);
  Simulate(2.0f);
  gun->gameObject()->SetActive(true);
  Step();
  EXPECT_TRUE(gun->CanShoot());
}

TEST_F(Weapon, ZeroTargetShootsStraightUp) {
  PlayerWeapon* gun = MakeGun("Rifle");
  Step();
  gun->Fire(Vec3::Zero());
  ASSERT_NE(gun->LastBullet(), nullptr);
  // A dot product of 1 means parallel. The muzzle itself has to be turned, not just the bullet,
  // since the bullet takes its position and direction from there.
  EXPECT_NEAR(Vec3::Dot(gun->BulletPosition->Forward(), Vec3::Up()), 1.0f, 1e-4f);
  EXPECT_NEAR(Vec3::Dot(gun->LastBullet()->transform()->Forward(), Vec3::Up()), 1.0f, 1e-4f);
  EXPECT_EQ(gun->LastBullet()->transform()->Position(), gun->BulletPosition->Position());
}

TEST_F(Weapon, ShotAimsTheMuzzleExactlyAtTheTarget) {
  PlayerWeapon* gun = MakeGun("Rifle");
  Step();
  Vec3 target{5, 2, 20};
  gun->Fire(target);
  Vec3 want = (target - gun->BulletPosition->Position()).Normalized();
  EXPECT_NEAR(Vec3::Dot(gun->LastBullet()->transform()->Forward(), want), 1.0f, 1e-5f);
}

// The scope camera carries a pose object that the gun should match when scoped, and Hold plays the
// hand it comes from and returns to.
class Scoped : public Weapon {
 protected:
  void SetUp() override {
    Weapon::SetUp();
    gun = MakeGun("Sniper");
    GameObject* camera = Create("ScopeParent");
    camera->transform()->SetPosition({0, 1.6f, 0});
    GameObject* pose = Create("ScopePose");
    pose->transform()->SetParent(camera->transform(), false);
    pose->transform()->SetLocalPosition({0, -0.1f, 0.3f});
    pose->transform()->SetLocalEulerAngles({0, 5, 0});
    GameObject* hands = Create("Hands");
    hands->SetActive(false);
    gun->ScopeSettings.WeaponParent = camera->transform();
    gun->ScopeSettings.WeaponLocalPositionRotation = pose->transform();
    gun->ScopeSettings.Hands = hands;
    hold = Create("Hold");
    gun->transform()->SetParent(hold->transform(), false);
    gun->transform()->SetLocalPosition({0.2f, 0, 0});
    // Called after the gun has been placed under Hold, because this parent and offset are what
    // leaving the scope must restore.
    gun->UpdateParent();
    Step();
  }
  // Signed pitch difference from the scope pose. DeltaAngle takes the short way round, so a pitch
  // read back as 357.3 counts as -2.7 and not as almost a full turn.
  float KickFromPose() const {
    return kx::Mathf::DeltaAngle(gun->ScopeSettings.WeaponLocalPositionRotation->LocalEulerAngles().x,
                                 gun->transform()->LocalEulerAngles().x);
  }
  PlayerWeapon* gun = nullptr;
  GameObject* hold = nullptr;
};

TEST_F(Scoped, ScopeMovesTheGunAndShowsTheHands) {
  gun->ScopeActive();
  EXPECT_TRUE(gun->IsScoping());
  EXPECT_EQ(gun->transform()->Parent(), gun->ScopeSettings.WeaponParent.Get());
  EXPECT_EQ(gun->transform()->LocalPosition(), Vec3(0, -0.1f, 0.3f));
  EXPECT_TRUE(gun->ScopeSettings.Hands->activeSelf());
  gun->ScopeDisactivate();
  EXPECT_FALSE(gun->IsScoping());
  EXPECT_EQ(gun->transform()->Parent(), hold->transform());
  EXPECT_EQ(gun->transform()->LocalPosition(), Vec3(0.2f, 0, 0));
  EXPECT_FALSE(gun->ScopeSettings.Hands->activeSelf());
}

TEST_F(Scoped, GunWithoutFirstPersonScopeNeverLeavesTheHand) {
  // Without this flag ScopeActive is expected to leave both the state and the parent untouched.
  gun->ScopeSettings.IsFPS = false;
  gun->ScopeActive();
  EXPECT_FALSE(gun->IsScoping());
  EXPECT_EQ(gun->transform()->Parent(), hold->transform());
}

TEST_F(Scoped, ShotKicksTheScopedGunAndItEasesBack) {
  gun->ScopeActive();
  gun->Fire({0, 0, 50});
  // The -3 degree kick, already eased by a tenth: the return's first pass runs with the shot.
  EXPECT_NEAR(KickFromPose(), -2.7f, 1e-3f);
  Step();
  // The return removes a tenth of what is left per frame: -2.7 x 0.9 = -2.43, then -2.187.
  EXPECT_NEAR(KickFromPose(), -2.43f, 1e-3f);
  Step();
  EXPECT_NEAR(KickFromPose(), -2.187f, 1e-3f);
  Step(120);
  EXPECT_EQ(gun->transform()->LocalEulerAngles(),
            gun->ScopeSettings.WeaponLocalPositionRotation->LocalEulerAngles());
}

TEST_F(Scoped, LeavingTheScopeEndsTheReturnAtOnce) {
  gun->ScopeActive();
  gun->Fire({0, 0, 50});
  Step(2);
  gun->ScopeDisactivate();
  // Taken while the return would still have been running. If it went on, it would turn the gun in
  // the hand towards the scope pose during the next ten frames.
  kx::Quat rest = gun->transform()->LocalRotation();
  Step(10);
  EXPECT_EQ(gun->transform()->LocalRotation(), rest);
}

TEST_F(Weapon, EditedValuesAreClamped) {
  PlayerWeapon* gun = MakeGun("Rifle");
  // Capacity is limited first and the magazine then to capacity, so -5 becomes 0 and the 12 rounds
  // go with it. A minimum deviation above the maximum is pulled down to it, 0.5 to 0.3.
  gun->MagCapacity = -5;
  gun->BulletsInMag = 12;
  gun->BulletsAmount = -1;
  gun->ShootFrequency = -0.1f;
  gun->MinDeviationAlongY = 0.5f;
  gun->MaxDeviationAlongY = 0.3f;
  gun->OnValidate();
  EXPECT_EQ(gun->MagCapacity, 0);
  EXPECT_EQ(gun->BulletsInMag, 0);
  EXPECT_EQ(gun->BulletsAmount, 0);
  EXPECT_EQ(gun->ShootFrequency, 0.0f);
  EXPECT_FLOAT_EQ(gun->MinDeviationAlongY, 0.3f);
  EXPECT_FLOAT_EQ(gun->MaxDeviationAlongY, 0.3f);
  gun->MagCapacity = 30;
  gun->BulletsInMag = 40;
  gun->MinDeviationAlongY = -1.0f;
  gun->OnValidate();
  EXPECT_EQ(gun->BulletsInMag, 30);
  EXPECT_EQ(gun->MinDeviationAlongY, 0.0f);
}

TEST_F(Weapon, LyingGunLookChangesWithPickUpAndDrop) {
  Floor();
  // Awake is held back until the animator and the pick-up look are both attached, so that they
  // start on a complete object.
  world->HoldAwake();
  PlayerWeapon* gun = MakeGun("Rifle", true, {0, 0.5f, 5});
  auto* idle = gun->gameObject()->AddComponent<kx::Animator>();
  auto* look = gun->gameObject()->AddComponent<WeaponPickUpAdditional>();
  world->ReleaseAwake();
  (void)look;
  MakePlayer();
  auto* pickUp = gun->GetComponent<WeaponPickUp>();
  pickUp->parentBone = hand;
  pickUp->PickUpWeapon(player);
  // In the hand the idle animator is off and the scale is 1; dropped, the animator runs and the
  // scale is 2.
  EXPECT_FALSE(idle->enabled());
  EXPECT_EQ(gun->transform()->LocalScale(), Vec3(1, 1, 1));
  player->UnequipEvent();
  player->DropWeapon(0);
  EXPECT_TRUE(idle->enabled());
  EXPECT_EQ(gun->transform()->LocalScale(), Vec3(2, 2, 2));
}

TEST_F(Weapon, SwayDriftsAgainstTheLookWhileAimingAndSnapsBack) {
  PlayerWeapon* gun = MakeGun("Rifle");
  gun->ScopeSettings.IsFPS = false;
  MakeArmedPlayer({gun}, gun);
  GameObject* swayObject = Create("Sway");
  swayObject->transform()->SetLocalPosition({0.1f, 0.2f, 0.3f});
  swayObject->AddComponent<WeaponSway>();
  Step();
  Events::AimActivateRequested.Call();
  InputController::HorizontalRotation = 10.0f;  // large: clamped to the maximum
  InputController::VerticalRotation = -2.0f;    // 2 x 0.005 = 0.01
  // Four seconds let the drift settle. It runs against the look: +10 gives -0.03 on x, the limit,
  // and -2 gives +0.01 on y.
  Step(240);
  Vec3 p = swayObject->transform()->LocalPosition();
  EXPECT_NEAR(p.x, 0.1f - 0.03f, 1e-3f);
  EXPECT_NEAR(p.y, 0.2f + 0.01f, 1e-3f);
  EXPECT_NEAR(p.z, 0.3f, 1e-5f);
  // The second request ends aiming, and a single frame has to restore the resting position, with
  // no easing.
  Events::AimActivateRequested.Call();
  Step();
  EXPECT_EQ(swayObject->transform()->LocalPosition(), Vec3(0.1f, 0.2f, 0.3f));
}

}  // namespace
}  // namespace Korvex::test
