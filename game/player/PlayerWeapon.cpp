/*
 * Runs a gun's ammunition, firing gates and scope pose. A shot closes _canShoot and starts a
 * cool-down, while a reload also closes _canReload, so a cool-down ending mid-reload cannot open
 * the gun. Fire and Reload do not test the gates themselves; callers are expected to ask CanShoot
 * and CanReload first. Scoping moves the gun to another parent and relies on the hand pose that
 * UpdateParent captured earlier.
 */
#include "game/player/PlayerWeapon.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/actors/Firing.h"
#include "game/player/PlayerBehaviour.h"

namespace Korvex {

void PlayerWeapon::Start() {
  _canShoot = BulletsInMag > 0;
  // The hand pose has to be stored before the first scoping, as ScopeDisactivate restores exactly
  // these values.
  if (ScopeSettings.IsAimingAvailable) UpdateParent();
}

void PlayerWeapon::OnEnable() {
  // A cool-down cut short by holstering would otherwise keep the gun closed for good.
  if (cooldownPending_) CanShootNow();
}

void PlayerWeapon::OnValidate() {
  MagCapacity = std::max(0, MagCapacity);
  BulletsInMag = std::clamp(BulletsInMag, 0, MagCapacity);
  BulletsAmount = std::max(0, BulletsAmount);
  ShootFrequency = std::max(0.0f, ShootFrequency);
  // The minimum gives way to the maximum: 0.5 and 0.3 become 0.3 and 0.3. A negative maximum
  // counts as 0 here and is raised to 0 on the next line.
  MinDeviationAlongY = std::clamp(MinDeviationAlongY, 0.0f, std::max(0.0f, MaxDeviationAlongY));
  MaxDeviationAlongY = std::max(MaxDeviationAlongY, MinDeviationAlongY);
}

void PlayerWeapon::UpdateParent() {
  kx::Transform* t = transform();
  _startParent = t->Parent();
  _startLocalPosition = t->LocalPosition();
  _startLocalRotation = t->LocalEulerAngles();
}

void PlayerWeapon::Fire(kx::Vec3 positionWhereToFire) {
  kx::Transform* scopePose = ScopeSettings.WeaponLocalPositionRotation.Get();
  if (_isScoping && scopePose) {
    // The kick is added to the scope pose, not to the current angle, so rapid shots do not add up:
    // a pose at x = 0 goes to -3 each time.
    transform()->SetLocalEulerAngles(scopePose->LocalEulerAngles() + ScopeSettings.WeaponRotationShooting);
    // Two routines running together would turn the gun back twice per frame.
    if (returnRoutine_) StopCoroutine(returnRoutine_);
    returnRoutine_ = StartCoroutine(ReturnRotationBack());
  }
  _canShoot = false;
  cooldownPending_ = true;
  DelayAction(
      ShootFrequency, [this] { CanShootNow(); }, false);
  BulletsInMag -= 1;
  Firing::RestartShotEffects(FireSound.Get(), FireParticleSystem.Get());

  kx::Transform* muzzle = BulletPosition.Get();
  if (!muzzle) {
    if (!missingBulletLogged_)
      kx::Log::Error("PlayerWeapon: BulletPosition is not set on " + gameObject()->Name() + ".");
    missingBulletLogged_ = true;
    // The round is already spent and the cool-down running; the missing-part flag is shared with
    // the prefab check below, so one message is logged for both.
    return;
  }
  if (positionWhereToFire != kx::Vec3::Zero())
    muzzle->LookAt(positionWhereToFire);
  else
    muzzle->SetEulerAngles(_emptyFireVector);
  kx::GameObject* prefab = BulletPrefab.Get();
  if (!prefab) {
    if (!missingBulletLogged_)
      kx::Log::Error("PlayerWeapon: BulletPrefab is not set on " + gameObject()->Name() + ".");
    missingBulletLogged_ = true;
    return;
  }
  lastBullet_ = Firing::SpawnBullet(prefab, muzzle);
}

void PlayerWeapon::CanShootNow() {
  cooldownPending_ = false;
  // _canReload is false during a reload, which leaves opening the gun to ReloadFinished or
  // CancelReload.
  if (_canReload) _canShoot = true;
}

void PlayerWeapon::Reload() {
  _isReloading = true;
  _canShoot = false;
  _canReload = false;
}

void PlayerWeapon::ReloadFinished() {
  // Takes what fits or what is left, whichever is less: 12 of 30 loaded with 10 in reserve moves
  // 10, giving 22 and 0.
  _addBulletsCount = std::min(MagCapacity - BulletsInMag, BulletsAmount);
  BulletsInMag += _addBulletsCount;
  BulletsAmount -= _addBulletsCount;
  _canShoot = true;
  _canReload = true;
  _isReloading = false;
}

void PlayerWeapon::CancelReload() {
  if (!_isReloading) return;
  _isReloading = false;
  _canReload = true;
  // With a cool-down still running the gun stays closed, and CanShootNow opens it when the delay
  // ends.
  _canShoot = !cooldownPending_;
}

void PlayerWeapon::ScopeActive() {
  if (!ScopeSettings.IsAimingAvailable || !ScopeSettings.IsFPS) return;
  kx::Transform* t = transform();
  // The parent changes first because the pose below is written in the new parent's space.
  if (kx::Transform* parent = ScopeSettings.WeaponParent.Get()) t->SetParent(parent, false);
  if (kx::Transform* pose = ScopeSettings.WeaponLocalPositionRotation.Get()) {
    t->SetLocalPosition(pose->LocalPosition());
    t->SetLocalRotation(pose->LocalRotation());
  }
  if (kx::GameObject* hands = ScopeSettings.Hands.Get()) hands->SetActive(true);
  _isScoping = true;
}

void PlayerWeapon::ScopeDisactivate() {
  if (!ScopeSettings.IsAimingAvailable || !ScopeSettings.IsFPS) return;
  kx::Transform* t = transform();
  t->SetParent(_startParent.Get(), false);
  t->SetLocalPosition(_startLocalPosition);
  t->SetLocalEulerAngles(_startLocalRotation);
  if (kx::GameObject* hands = ScopeSettings.Hands.Get()) hands->SetActive(false);
  _isScoping = false;
}

kx::Vec3 PlayerWeapon::GetCollisionPoint() const {
  PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  // Without a player this gives the zero vector, which Fire takes as having no target.
  return player ? player->FirePoint() : kx::Vec3::Zero();
}

kx::Routine PlayerWeapon::ReturnRotationBack() {
  for (;;) {
    kx::Transform* pose = ScopeSettings.WeaponLocalPositionRotation.Get();
    if (!_isScoping || !pose) co_return;
    kx::Transform* t = transform();
    // Euler angles wrap at 360, so the kick of -3 reads as 357: compare the short way round.
    float dx = std::fabs(kx::Mathf::DeltaAngle(t->LocalEulerAngles().x, pose->LocalEulerAngles().x));
    if (dx > 0.005f) {
      // Each frame covers a fraction of what remains: at 0.1 a kick of 3 degrees leaves 2.7, then
      // 2.43, and drops under 0.005 after about 61 frames.
      t->SetLocalRotation(kx::Quat::Slerp(t->LocalRotation(), pose->LocalRotation(), BackSpeed));
      co_await kx::NextFrame{};
    } else {
      // The easing never quite arrives, so the last step sets the exact pose.
      t->SetLocalEulerAngles(pose->LocalEulerAngles());
      co_return;
    }
  }
}

}  // namespace Korvex
