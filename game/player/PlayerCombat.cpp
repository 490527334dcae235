// The combat side of the player: slots and weapon changes, aiming, fire and the aim point,
// reload, pick-up and drop, grenades, hit points, death and the two IK adjustments.
#include <cstddef>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/core/Events.h"
#include "game/input/SaveLoad.h"
#include "game/player/PlayerBehaviour.h"
#include "game/player/PlayerWeapon.h"
#include "game/player/WeaponPickUp.h"

namespace Korvex {

using Nimbra::Events;

// Runs the player's weapons, grenades and health. A weapon change has two halves: SetCurrentWeapon
// records the wanted slot and starts the animation, and UnequipEvent, called by that animation,
// swaps the guns. In between, currentWeaponIndex_ names the incoming slot while CurrentWeapon is
// still the gun in the hand, so code here must not assume they match. Reloads and grenade throws
// also begin with a request and end with an animation event, and their flags let request handlers
// refuse conflicting actions. Bullet and zombie damage goes through AddDeltaHP to Die, which takes
// effect once.
PlayerWeapon* PlayerBehaviour::CurrentWeaponBehaviour() const { return weaponSettings.CurrentWeapon.Get(); }

void PlayerBehaviour::SetCurrentWeaponBehaviour(PlayerWeapon* weapon) {
  weaponSettings.CurrentWeapon = weapon;
}

void PlayerBehaviour::InitializeWeapon() {
  auto& slots = weaponSettings.AllWeapons;
  for (auto& w : slots)
    if (PlayerWeapon* gun = w.Get()) gun->gameObject()->SetActive(false);
  PlayerWeapon* start = weaponSettings.CurrentWeapon.Get();
  // A starting gun that is not itself a slot gun is never in hand; a slot gun stays the current one
  // until the change animation reaches UnequipEvent (the menu choice must not holster it).
  SetCurrentWeaponBehaviour(nullptr);
  // The slot is matched by tag, so the starting gun may be a different object from the slot gun it
  // selects; the first slot with that tag wins. Without a start or a match the player begins
  // unarmed.
  if (start) {
    const std::string& tag = start->gameObject()->Tag();
    for (size_t i = 0; i < slots.size(); ++i) {
      PlayerWeapon* gun = slots[i].Get();
      if (gun && gun->gameObject()->Tag() == tag) {
        if (gun == start) SetCurrentWeaponBehaviour(start);
        SetCurrentWeapon(static_cast<int>(i));
        return;
      }
    }
  }
  ChangeWeaponUtility(true);
}

// Finds what the middle of the screen points at. Where the ray hits nothing the LookAt position
// serves as the aim point, and without LookAt the previous point is kept, but the hit object is
// cleared either way.
void PlayerBehaviour::UpdateFirePoint() {
  kx::Camera* cam = kx::Camera::Main();
  if (cam) {
    kx::Vec3 centre(static_cast<float>(kx::Screen::width() / 2), static_cast<float>(kx::Screen::height() / 2),
                    0.0f);
    kx::Ray ray = cam->ScreenPointToRay(centre);
    if (auto hit = kx::Physics::Raycast(ray.origin, ray.direction, kx::Mathf::Infinity,
                                        weaponSettings.shootingLayers.value)) {
      firePoint_ = hit->point;
      fireHitObject_ = hit->collider ? hit->collider->transform() : nullptr;
      return;
    }
  }
  if (kx::Transform* look = IkSettings.LookAt.Get()) firePoint_ = look->Position();
  fireHitObject_.Reset();
}

// Aiming

void PlayerBehaviour::OnAimActivateRequested() {
  PlayerWeapon* gun = CurrentWeaponBehaviour();
  if (!isAlive_ || !gun || !gun->ScopeSettings.IsAimingAvailable || isReloading_ || isDrivingVehicle_ ||
      isSwapingWeapon_)
    return;
  if (isAiming_)
    DeactivateAiming();
  else
    ActivateAiming();
}

void PlayerBehaviour::ActivateAiming() {
  isAiming_ = true;
  if (PlayerWeapon* gun = CurrentWeaponBehaviour()) gun->ScopeActive();
  sounds.PlaySound(sounds.ZoomInSound);
  Events::PlayerAimActivated.Call();
}

// Has to run while the aimed gun is still the current one, because that is the gun whose scope it
// closes; hence its place before the hand is cleared in DropWeapon.
void PlayerBehaviour::DeactivateAiming() {
  isAiming_ = false;
  if (PlayerWeapon* gun = CurrentWeaponBehaviour()) gun->ScopeDisactivate();
  sounds.PlaySound(sounds.ZoomOutSound);
  Events::PlayerAimDeactivated.Call();
}

// Fire and reload

kx::Routine PlayerBehaviour::UpdateIsFire() {
  isFire_ = true;
  co_await kx::WaitForEndOfFrame{};
  co_await kx::WaitForEndOfFrame{};
  isFire_ = false;
}

void PlayerBehaviour::OnFireRequested() {
  if (!isAlive_) return;
  // An older pulse still waiting would clear isFire_ in the middle of the new one, so it is
  // stopped first. Repeated requests thus keep the flag up, and it falls after two frame ends
  // without one.
  if (fireCoroutine) StopCoroutine(fireCoroutine);
  // Starts before the weapon tests, so a request with empty hands still stops running and raises
  // the noise level.
  fireCoroutine = StartCoroutine(UpdateIsFire());
  PlayerWeapon* gun = CurrentWeaponBehaviour();
  // The gun shows only when the change animation reaches UnequipEvent; until then it has no muzzle.
  if (!gun || !gun->gameObject()->activeInHierarchy() || isThrowingGrenade_ || isDrivingVehicle_) return;
  if (gun->CanShoot()) {
    Fire();
    return;
  }
  // An empty magazine whose automatic reload was refused (during a change) asks again.
  if (gun->BulletsInMag == 0 && !isReloading_ && !isSwapingWeapon_ && gun->CanReload())
    Events::ReloadRequested.Call();
}

void PlayerBehaviour::Fire() {
  PlayerWeapon* gun = CurrentWeaponBehaviour();
  if (!gun) return;
  gun->Fire(firePoint_);
  Events::PlayerFire.Call();
  // Going through the event applies the refusals in OnReloadRequested, which a direct Reload would
  // skip.
  if (gun->BulletsInMag == 0) Events::ReloadRequested.Call();
}

void PlayerBehaviour::OnReloadRequested() {
  PlayerWeapon* gun = CurrentWeaponBehaviour();
  // A change under way refuses the reload, as a reload refuses the change: the gun reloaded is the
  // gun that stays in the hand.
  if (!isAlive_ || !gun || isReloading_ || isSwapingWeapon_ || isThrowingGrenade_ || isDrivingVehicle_ ||
      !gun->CanReload())
    return;
  Reload();
}

void PlayerBehaviour::Reload() {
  isReloading_ = true;
  AnimTrigger(animationsParameters.reloadTrigger);
  reloadingWeapon_ = CurrentWeaponBehaviour();
  if (PlayerWeapon* gun = reloadingWeapon_.Get()) gun->Reload();
  if (isAiming_) DeactivateAiming();
}

void PlayerBehaviour::FinishedReloading() {
  // The reload animation's end comes also when the reload was cancelled or cut short.
  if (!isReloading_) return;
  if (PlayerWeapon* gun = reloadingWeapon_.Get())
    if (gun->IsReloading()) gun->ReloadFinished();
  reloadingWeapon_.Reset();
  isReloading_ = false;
  Events::PlayerReloaded.Call();
}

// Clearing isReloading_ makes FinishedReloading ignore the animation's later end, so a cancelled
// reload raises no PlayerReloaded. A gun that is not the one reloading is left alone.
void PlayerBehaviour::CancelReloadOf(PlayerWeapon* weapon) {
  if (!weapon || !isReloading_ || reloadingWeapon_.Get() != weapon) return;
  weapon->CancelReload();
  reloadingWeapon_.Reset();
  isReloading_ = false;
}

// Weapon slots

void PlayerBehaviour::OnSwapWeaponRequested(int index) {
  if (!isAlive_ || isSwapingWeapon_ || isReloading_ || isThrowingGrenade_ || isDrivingVehicle_) return;
  SetCurrentWeapon(index);
}

void PlayerBehaviour::SetCurrentWeapon(int index) {
  auto& slots = weaponSettings.AllWeapons;
  if (index < 0 || static_cast<size_t>(index) >= slots.size() || !slots[static_cast<size_t>(index)]) return;
  // Asking for the selected slot again holsters it: with slot 2 in hand, a request for 2 plays the
  // change and UnequipEvent sets the index to -1, so the next request for 2 draws the gun.
  if (index == currentWeaponIndex_) {
    ChangeWeaponUtility(true);
    return;
  }
  SetCurrentWeaponUtiliy(index);
}

void PlayerBehaviour::SetCurrentWeaponUtiliy(int index) {
  ChangeWeaponUtility(false);
  currentWeaponIndex_ = index;
}

void PlayerBehaviour::ChangeWeaponUtility(bool hideWeapon) {
  if (isAiming_) DeactivateAiming();
  sounds.PlaySound(sounds.ChangeWeaponSound);
  AnimTrigger(animationsParameters.changeWeaponTrigger);
  // Takes effect at once, though the old gun stays visible until UnequipEvent reads this flag. The
  // animator learns armed or unarmed, not the slot: slots 1 and 5 both send 0.
  isUnarmedMode_ = hideWeapon;
  AnimSetInt(animationsParameters.weaponInt, hideWeapon ? -1 : 0);
}

void PlayerBehaviour::UnequipEvent() {
  auto& slots = weaponSettings.AllWeapons;
  bool valid = currentWeaponIndex_ >= 0 && static_cast<size_t>(currentWeaponIndex_) < slots.size() &&
               slots[static_cast<size_t>(currentWeaponIndex_)];
  // Going from slot 0 to slot 3, the index is already 3 here and the current gun is still slot
  // 0's: the latter is hidden, then slot 3's gun becomes current and is shown. Holstering leaves
  // incoming null even with a valid index.
  PlayerWeapon* incoming =
      !isUnarmedMode_ && valid ? slots[static_cast<size_t>(currentWeaponIndex_)].Get() : nullptr;
  if (PlayerWeapon* gun = CurrentWeaponBehaviour()) {
    // A reload that slipped in before the change began does not follow the gun into the holster.
    if (gun != incoming) CancelReloadOf(gun);
    gun->gameObject()->SetActive(false);
  }
  // A slot emptied while the change ran leaves the player unarmed.
  if (!incoming) {
    isUnarmedMode_ = true;
    currentWeaponIndex_ = -1;
    SetCurrentWeaponBehaviour(nullptr);
    Events::PlayerHideWeapon.Call();
    return;
  }
  SetCurrentWeaponBehaviour(incoming);
  incoming->gameObject()->SetActive(true);
  Events::PlayerShowWeapon.Call();
}

bool PlayerBehaviour::CanPickUpWeapon() const {
  // Taking a gun starts a change, which a grenade in the hand refuses as a swap request would.
  if (isThrowingGrenade_) return false;
  for (auto& w : weaponSettings.AllWeapons)
    if (!w) return true;
  return false;
}

bool PlayerBehaviour::HoldsWeapon(const PlayerWeapon* weapon) const {
  if (!weapon) return false;
  for (auto& w : weaponSettings.AllWeapons)
    if (w.Get() == weapon) return true;
  return false;
}

// Fills the first empty slot and draws the gun; with every slot taken nothing happens and no event
// is raised. The grenade test lives in CanPickUpWeapon, so callers ask that first.
void PlayerBehaviour::PickUpWeapon(PlayerWeapon* newWeapon) {
  if (!newWeapon || HoldsWeapon(newWeapon)) return;
  auto& slots = weaponSettings.AllWeapons;
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i]) continue;
    slots[i] = newWeapon;
    // The slot is filled first because SetCurrentWeapon ignores an empty one.
    SetCurrentWeapon(static_cast<int>(i));
    Events::PlayerPickedUpWeapon.Call(newWeapon);
    return;
  }
}

void PlayerBehaviour::OnDropWeaponRequested(int index) {
  if (!isAlive_ || isUnarmedMode_ || isDrivingVehicle_) return;
  DropWeapon(index);
}

void PlayerBehaviour::DropWeapon(int index) {
  auto& slots = weaponSettings.AllWeapons;
  if (index < 0 || static_cast<size_t>(index) >= slots.size()) return;
  PlayerWeapon* gun = slots[static_cast<size_t>(index)].Get();
  if (!gun) return;
  // Checked before anything changes, so a gun without this component stays in its slot with aim
  // and reload untouched.
  WeaponPickUp* pickUp = gun->GetComponent<WeaponPickUp>();
  if (!pickUp) return;
  if (isAiming_) DeactivateAiming();
  sounds.PlaySound(sounds.ChangeWeaponSound);
  CancelReloadOf(gun);
  if (index == currentWeaponIndex_) {
    // During a change the slot is the incoming gun while the outgoing one is still in the hand:
    // that one is put away at once too.
    PlayerWeapon* inHand = CurrentWeaponBehaviour();
    if (inHand && inHand != gun) {
      CancelReloadOf(inHand);
      inHand->gameObject()->SetActive(false);
    }
    isUnarmedMode_ = true;
    AnimSetInt(animationsParameters.weaponInt, -1);
    SetCurrentWeaponBehaviour(nullptr);
    currentWeaponIndex_ = -1;
  }
  gun->gameObject()->SetActive(true);
  pickUp->DropWeapon();
  slots[static_cast<size_t>(index)].Reset();
  Events::PlayerDropWeapon.Call(gun);
}

// Grenades

void PlayerBehaviour::OnGrenadeStartThrowRequest() {
  if (!isAlive_ || !grenadeSettings.GrenadePrefab || isThrowingGrenade_ || isReloading_ || isDrivingVehicle_)
    return;
  GrenadeStartThrow();
}

void PlayerBehaviour::OnGrenadeFinishThrowRequest() {
  // The handler does not test isAlive_, which lets Die finish a throw already under way through
  // this same event.
  if (!isThrowingGrenade_) return;
  GrenadeFinishThrow();
}

void PlayerBehaviour::GrenadeStartThrow() {
  if (isAiming_) DeactivateAiming();
  AnimTrigger(animationsParameters.standGrenadeTrigger);
  isThrowingGrenade_ = true;
  kx::GameObject* prefab = grenadeSettings.GrenadePrefab.Get();
  if (prefab) {
    kx::Transform* at = grenadeSettings.GrenadePosition.Get();
    kx::Transform* hand = grenadeSettings.GrenadeArmParent.Get();
    kx::Transform* origin = at ? at : transform();
    kx::GameObject* copy = kx::Instantiate(prefab, origin->Position(), origin->Rotation(), hand);
    _currentGrenade = copy;
    if (copy)
      if (auto* grenade = copy->GetComponentInChildren<ThrowableGrenade>(true)) grenade->OnReady();
  }
  Events::PlayerStartGrenadeThrow.Call();
}

// Starts the throwing animation only; GrenadeStartFlying releases the grenade and GrenadeThrown
// clears isThrowingGrenade_, both from animation events.
void PlayerBehaviour::GrenadeFinishThrow() { AnimTrigger(animationsParameters.standThrowGrenadeTrigger); }

kx::Vec3 PlayerBehaviour::GetGreandeVelocity() const {
  kx::Camera* cam = kx::Camera::Main();
  kx::Vec3 forward = cam ? cam->transform()->Forward() : transform()->Forward();
  // The fixed lift adds to the view direction: a level view gives 10 forward and 7 up, about 12.2
  // in speed, and a view 30 degrees up gives 8.7 forward and 12 up.
  return forward * 10.0f + kx::Vec3(0.0f, 7.0f, 0.0f);
}

void PlayerBehaviour::GrenadeStartFlying() {
  if (kx::GameObject* held = _currentGrenade.Get())
    if (auto* grenade = held->GetComponentInChildren<ThrowableGrenade>(true))
      grenade->Throw(GetGreandeVelocity());
  Events::PlayerFinishGreandeThrow.Call();
}

// Hit points and death

void PlayerBehaviour::OnBulletHit(EnemyBullet* bullet, float damage) {
  sounds.PlaySound(sounds.HitSound);
  // Damage comes before the hit event, so on a killing hit PlayerDied is raised before
  // PlayerBulletHit.
  AddDeltaHP(-damage);
  Events::PlayerBulletHit.Call(bullet);
}

void PlayerBehaviour::OnZombieHit(ZombieBehaviour* zombie, float damage) {
  sounds.PlaySound(sounds.HitSound);
  AddDeltaHP(-damage);
  Events::PlayerZombieHit.Call(zombie);
}

void PlayerBehaviour::OnGrenadeHit(kx::Component* grenade) {
  if (!grenade || !grenade->transform()) return;
  OnGrenadeHitAt(grenade->transform()->Position());
}

void PlayerBehaviour::OnGrenadeHitAt(kx::Vec3 grenadePosition) {
  // Ignores hit points: at 1.9 units a full-health player dies with hp still at 100, while at
  // exactly 2 nothing happens.
  if (kx::Vec3::Distance(transform()->Position(), grenadePosition) < 2.0f) Die();
}

void PlayerBehaviour::AddDeltaHP(float d) {
  hp = kx::Mathf::Clamp(hp + d, 0.0f, MaxHP);
  Events::PlayerChangedHP.Call();
  if (hp <= 0.0f) Die();
}

void PlayerBehaviour::Die() {
  // Further hits still pass through AddDeltaHP at 0, so this test keeps the death animation and
  // PlayerDied to a single time.
  if (!isAlive_) return;
  isAlive_ = false;
  if (kx::CharacterController* cc = characterController_.Get()) cc->SetEnabled(false);
  if (!isDrivingVehicle_) AnimTrigger(animationsParameters.dieTrigger);
  AnimSetBool(animationsParameters.aimingBool, false);
  if (isThrowingGrenade_) Events::GrenadeFinishThrowRequest.Call();
  if (isAiming_) DeactivateAiming();
  Events::PlayerDied.Call();
}

// After animation

void PlayerBehaviour::LateUpdate() { SpineAim(); }

void PlayerBehaviour::SpineAim() {
  bool need = isAlive_ && !isRunning_ && !isReloading_ && !isThrowingGrenade_ && !isUnarmedMode_ &&
              !isDrivingVehicle_;
  AnimSetBool(animationsParameters.aimingBool, need);
  if (!need) return;
  kx::Transform* spine = IkSettings.Spine.Get();
  kx::Transform* look = IkSettings.LookAt.Get();
  if (!spine || !look) return;
  spine->LookAt(look->Position());
  PlayerWeapon* gun = CurrentWeaponBehaviour();
  // LookAt sets the spine's whole rotation, so this offset is applied afresh and does not build up
  // from frame to frame. While aiming, the gun supplies its own offset.
  spine->Rotate(isAiming_ && gun ? gun->ScopeSettings.PlayerSpineRotation : IkSettings.SpineRotation);
}

void PlayerBehaviour::OnAnimatorIK(int) {
  kx::Animator* a = animator_.Get();
  if (!isAlive_ || !a) return;
  PlayerWeapon* gun = CurrentWeaponBehaviour();
  kx::Transform* grip = gun ? gun->LeftHandIk.Get() : nullptr;
  bool off = !gun || !grip || isReloading_ || isThrowingGrenade_ || isUnarmedMode_ || isSwapingWeapon_ ||
             (isAiming_ && gun->ScopeSettings.IsFPS);
  float weight = off ? 0.0f : 1.0f;
  // Written even when off, so a weight of 1 from an earlier frame does not keep pulling the hand
  // to a gun that is reloading or put away.
  a->SetIKPositionWeight(kx::AvatarIKGoal::LeftHand, weight);
  a->SetIKRotationWeight(kx::AvatarIKGoal::LeftHand, weight);
  if (off) return;
  a->SetIKPosition(kx::AvatarIKGoal::LeftHand, grip->Position());
  a->SetIKRotation(kx::AvatarIKGoal::LeftHand, grip->Rotation());
}

void PlayerBehaviour::SelectMenuWeaponUtil::SelectMenuWeapon() const {
  PlayerBehaviour* player = player_.Get();
  if (!player) return;
  std::string tag = SaveLoad::WeaponTag();
  if (tag.empty()) return;
  auto& slots = player->weaponSettings.AllWeapons;
  for (size_t i = 0; i < slots.size(); ++i) {
    PlayerWeapon* gun = slots[i].Get();
    if (!gun || !gun->gameObject()->CompareTag(tag)) continue;
    // Selecting the gun already in hand would count as a repeat and holster it, so it is skipped.
    if (gun != player->CurrentWeaponBehaviour()) player->SetCurrentWeapon(static_cast<int>(i));
    return;
  }
}

}  // namespace Korvex
