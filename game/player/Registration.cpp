/*
 * Binds the text names used by level content to the player's C++ types, member by member. Records,
 * which are plain groups of values, are entered ahead of the components that hold them, and
 * components may also offer operations that can be called by name. The strings are the contract
 * with content: a member can be renamed in C++ without harm as long as its string stays. One scene
 * check is added along the way, and it runs later on a level's root objects, not during
 * registration.
 */
#include "game/player/Registration.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/ValueKinds.h"
#include "engine/render/ParticleSystem.h"
#include "game/player/FootstepSounds.h"
#include "game/player/HeadBob.h"
#include "game/player/KillPlane.h"
#include "game/player/PlayerAutoshoot.h"
#include "game/player/PlayerBehaviour.h"
#include "game/player/PlayerMenuWeapon.h"
#include "game/player/PlayerVehicleAbility.h"
#include "game/player/PlayerWeapon.h"
#include "game/player/WeaponPickUp.h"
#include "game/player/WeaponSway.h"

namespace Korvex {

// PlayerWeapon names this function as a friend with exactly this signature and namespace; changing
// either one here alone takes away access to the private member bound below.
void RegisterPlayerTypes(kx::content::Registry& r) {
  r.Record<PlayerMovementSettings>("Korvex.PlayerMovementSettings")
      .Field("AirSpeed", &PlayerMovementSettings::AirSpeed)
      .Field("JumpSpeed", &PlayerMovementSettings::JumpSpeed)
      .Field("JumpTime", &PlayerMovementSettings::JumpTime)
      .Field("ApplyRootMotion", &PlayerMovementSettings::ApplyRootMotion)
      .Field("ForwardSpeed", &PlayerMovementSettings::ForwardSpeed)
      .Field("StrafeSpeed", &PlayerMovementSettings::StrafeSpeed)
      .Field("SprintSpeed", &PlayerMovementSettings::SprintSpeed)
      .Field("CrouchForwardSpeed", &PlayerMovementSettings::CrouchForwardSpeed)
      .Field("CrouchStrafeSpeed", &PlayerMovementSettings::CrouchStrafeSpeed);
  // Height and centre belong together: a height of 1.2 with the centre at 0.6 puts the bottom of
  // the body at 0, so changing one without the other lifts or sinks the crouching player.
  r.Record<PlayerCrouchSettings>("Korvex.PlayerCrouchSettings")
      .Field("CharacterHeightCrouching", &PlayerCrouchSettings::CharacterHeightCrouching)
      .Field("CharacterCenterCrouching", &PlayerCrouchSettings::CharacterCenterCrouching);
  using P = PlayerAnimationParameters;
  // Two sets of names meet here. The string on the left, such as runBool, is the key in level
  // data; the value stored in the member, IsRun by default, is the animator's own parameter name.
  // A parameter renamed in the animator needs a new value, not a new key.
  r.Record<P>("Korvex.PlayerAnimationParameters")
      .Field("verticalMovementFloat", &P::verticalMovementFloat)
      .Field("horizontalMovementFloat", &P::horizontalMovementFloat)
      .Field("runBool", &P::runBool)
      .Field("weaponInt", &P::weaponInt)
      .Field("changeWeaponTrigger", &P::changeWeaponTrigger)
      .Field("aimingBool", &P::aimingBool)
      .Field("reloadTrigger", &P::reloadTrigger)
      .Field("jumpBool", &P::jumpBool)
      .Field("groundedBool", &P::groundedBool)
      .Field("crouchBool", &P::crouchBool)
      .Field("standGrenadeTrigger", &P::standGrenadeTrigger)
      .Field("standThrowGrenadeTrigger", &P::standThrowGrenadeTrigger)
      .Field("vehicleBool", &P::vehicleBool)
      .Field("dieTrigger", &P::dieTrigger);
  // One source serves all six clips, so these sounds replace one another instead of mixing.
  r.Record<PlayerSounds>("Korvex.PlayerSounds")
      .Field("AudioSource", &PlayerSounds::AudioSource)
      .Field("JumpSound", &PlayerSounds::JumpSound)
      .Field("LandSound", &PlayerSounds::LandSound)
      .Field("ZoomInSound", &PlayerSounds::ZoomInSound)
      .Field("ZoomOutSound", &PlayerSounds::ZoomOutSound)
      .Field("ChangeWeaponSound", &PlayerSounds::ChangeWeaponSound)
      .Field("HitSound", &PlayerSounds::HitSound);
  // This spine turn belongs to the player and applies when not aiming; the one used while aiming
  // is set per gun, in the scope record below.
  r.Record<PlayerSettingsIK>("Korvex.PlayerSettingsIK")
      .Field("LookAt", &PlayerSettingsIK::LookAt)
      .Field("Spine", &PlayerSettingsIK::Spine)
      .Field("SpineRotation", &PlayerSettingsIK::SpineRotation);
  // A layer mask set in content replaces the default as a whole, so it has to leave out the
  // player's own layer again, or the aim ray can hit the player. AllWeapons starts with eight
  // empty slots.
  r.Record<PlayerWeaponSettings>("Korvex.PlayerWeaponSettings")
      .Field("shootingLayers", &PlayerWeaponSettings::shootingLayers)
      .Field("CurrentWeapon", &PlayerWeaponSettings::CurrentWeapon)
      .Field("AllWeapons", &PlayerWeaponSettings::AllWeapons);
  r.Record<PlayerGrenadeSettings>("Korvex.PlayerGrenadeSettings")
      .Field("GrenadePrefab", &PlayerGrenadeSettings::GrenadePrefab)
      .Field("GrenadePosition", &PlayerGrenadeSettings::GrenadePosition)
      .Field("GrenadeArmParent", &PlayerGrenadeSettings::GrenadeArmParent);

  using B = PlayerBehaviour;
  // The operations under the animation heading are reached by name from clips, so renaming one of
  // these strings also means changing the clips that call it. The second argument names the base
  // type, and is left out below for components that derive straight from the engine's Component.
  r.Component<B>("Korvex.PlayerBehaviour", "Nimbra.Core.Base")
      .Field("movementSettings", &B::movementSettings)
      .Field("crouchSettings", &B::crouchSettings)
      .Field("animationsParameters", &B::animationsParameters)
      .Field("sounds", &B::sounds)
      .Field("IkSettings", &B::IkSettings)
      .Field("weaponSettings", &B::weaponSettings)
      .Field("grenadeSettings", &B::grenadeSettings)
      .Field("hp", &B::hp)
      .Field("_movementLerpSpeed", &B::_movementLerpSpeed)
      .Field("_gravityModifier", &B::_gravityModifier)
      .Field("_baseGravity", &B::_baseGravity)
      .Field("_resetGravityValue", &B::_resetGravityValue)
      // Animation events.
      .Operation("StartJumping", &B::StartJumping)
      .Operation("FinishedJumping", &B::FinishedJumping)
      .Operation("LandSound", &B::LandSound)
      .Operation("StartChangingWeapon", &B::StartChangingWeapon)
      .Operation("UnequipEvent", &B::UnequipEvent)
      .Operation("FinishChangingWeapon", &B::FinishChangingWeapon)
      .Operation("FinishedReloading", &B::FinishedReloading)
      .Operation("GrenadeStartFlying", &B::GrenadeStartFlying)
      .Operation("GrenadeThrown", &B::GrenadeThrown)
      // For buttons and messages.
      .Operation("IncreaseHP", &B::IncreaseHP)
      .Operation("DecreaseHP", &B::DecreaseHP)
      .Operation("Die", &B::Die)
      .Operation("Crouch", &B::Crouch)
      .Operation("Stand", &B::Stand)
      .Operation("SetCurrentWeapon", &B::SetCurrentWeapon)
      .Operation("DropWeapon", &B::DropWeapon)
      .Operation("HideCurrentWeapon", &B::HideCurrentWeapon)
      .Operation("ActivateAiming", &B::ActivateAiming)
      .Operation("DeactivateAiming", &B::DeactivateAiming)
      .Operation("Reload", &B::Reload);

  // The registered name places the record inside PlayerWeapon, although the struct is declared at
  // namespace level and PlayerWeapon only has an alias for it. Content knows it by the nested
  // name.
  r.Record<WeaponScopeSettings>("Korvex.PlayerWeapon.WeaponScopeSettings")
      .Field("IsAimingAvailable", &WeaponScopeSettings::IsAimingAvailable)
      .Field("FieldOfView", &WeaponScopeSettings::FieldOfView)
      .Field("PlayerSpineRotation", &WeaponScopeSettings::PlayerSpineRotation)
      .Field("CameraPosition", &WeaponScopeSettings::CameraPosition)
      .Field("IsFPS", &WeaponScopeSettings::IsFPS)
      .Field("WeaponRotationShooting", &WeaponScopeSettings::WeaponRotationShooting)
      .Field("Hands", &WeaponScopeSettings::Hands)
      .Field("WeaponParent", &WeaponScopeSettings::WeaponParent)
      .Field("WeaponLocalPositionRotation", &WeaponScopeSettings::WeaponLocalPositionRotation);
  using W = PlayerWeapon;
  // Working state such as the firing gates and the pending cool-down is not bound, so a gun begins
  // from the in-class values and Start. _emptyFireVector is private and is bound through the
  // friend declaration. Fire and CancelReload are not offered by name; they are called from C++
  // only.
  r.Component<W>("Korvex.PlayerWeapon", "Nimbra.Core.Base")
      .Field("BulletPrefab", &W::BulletPrefab)
      .Field("BulletPosition", &W::BulletPosition)
      .Field("MagCapacity", &W::MagCapacity)
      .Field("BulletsInMag", &W::BulletsInMag)
      .Field("BulletsAmount", &W::BulletsAmount)
      .Field("ShootFrequency", &W::ShootFrequency)
      .Field("MinDeviationAlongY", &W::MinDeviationAlongY)
      .Field("MaxDeviationAlongY", &W::MaxDeviationAlongY)
      .Field("DeviationAlongX", &W::DeviationAlongX)
      .Field("CameraShakeForce", &W::CameraShakeForce)
      .Field("FireSound", &W::FireSound)
      .Field("FireParticleSystem", &W::FireParticleSystem)
      .Field("LeftHandIk", &W::LeftHandIk)
      .Field("ScopeSettings", &W::ScopeSettings)
      .Field("BackSpeed", &W::BackSpeed)
      .Field("_emptyFireVector", &W::_emptyFireVector)
      .Operation("Reload", &W::Reload)
      .Operation("ReloadFinished", &W::ReloadFinished)
      .Operation("CanShootNow", &W::CanShootNow)
      .Operation("ScopeActive", &W::ScopeActive)
      .Operation("ScopeDisactivate", &W::ScopeDisactivate)
      .Operation("UpdateParent", &W::UpdateParent);

  // The position and angles are local to parentBone and are written after the gun is attached to
  // it, so they describe the grip in the hand and not a place in the level. Picking up needs a
  // player and starts from the trigger, which leaves dropping as the one operation.
  r.Component<WeaponPickUp>("Korvex.WeaponPickUp", "Nimbra.Core.Base")
      .Field("parentBone", &WeaponPickUp::parentBone)
      .Field("localPosition", &WeaponPickUp::localPosition)
      .Field("localEulerAngles", &WeaponPickUp::localEulerAngles)
      .Operation("DropWeapon", &WeaponPickUp::DropWeapon);
  // It has nothing to set, but it needs a WeaponPickUp on the same object, whose events it joins
  // in Awake. Called by name, the two operations change only the look: scale 1 with the animator
  // off, or scale 2 with it on.
  r.Component<WeaponPickUpAdditional>("Korvex.WeaponPickUpAdditional", "Nimbra.Core.Base")
      .Operation("OnWeaponPickedUp", &WeaponPickUpAdditional::OnWeaponPickedUp)
      .Operation("OnWeaponDropped", &WeaponPickUpAdditional::OnWeaponDropped);
  // The check below looks only for the presence of this component, so a plane at any height
  // satisfies it.
  r.Component<KillPlane>("Korvex.KillPlane", "Nimbra.Core.Base").Field("height", &KillPlane::height);
  // A level the player walks in needs a floor to the world, or a fall off its edge never ends.
  r.AddSceneCheck([](const std::string& file, const std::vector<kx::GameObject*>& roots,
                     std::vector<kx::content::ContentError>& out) {
    // The flags are local to the call, so what is found in one level does not carry over to the
    // next.
    bool player = false, plane = false;
    // An explicit stack replaces recursion, so a deep hierarchy does not use up the call stack.
    // The visiting order does not matter, since only presence counts.
    std::vector<kx::Transform*> open;
    for (kx::GameObject* g : roots) open.push_back(g->transform());
    while (!open.empty()) {
      kx::Transform* t = open.back();
      open.pop_back();
      // Once a flag is true the || skips the lookup, and a later object without the component
      // cannot clear it.
      player = player || t->gameObject()->GetComponent<PlayerBehaviour>();
      plane = plane || t->gameObject()->GetComponent<KillPlane>();
      // Children are followed too, so a player or plane nested under a grouping object is found as
      // well as one at the root.
      for (kx::Transform* c : t->Children()) open.push_back(c);
    }
    // A level without a player, such as a menu, passes without a plane. A player under one root
    // and a plane under another also pass, because both flags cover the whole level.
    if (player && !plane) {
      kx::content::ContentError e;
      e.file = file;
      // The entry goes into the same list as errors, and the word at the start of the text is what
      // marks it as a warning.
      e.message =
          "warning: the level has a player but no Korvex.KillPlane; a player who walks off its edge falls "
          "for ever";
      out.push_back(std::move(e));
    }
  });
  // There is nothing to set because the gun comes from the menu; the name alone lets a level
  // attach the component.
  r.Component<PlayerMenuWeapon>("Korvex.PlayerMenuWeapon");
  r.Component<WeaponSway>("Korvex.WeaponSway", "Nimbra.Core.Base")
      .Field("_amount", &WeaponSway::_amount)
      .Field("_maxAmount", &WeaponSway::_maxAmount)
      .Field("_smooth", &WeaponSway::_smooth);

  // hideSkinWhileDriving has an effect only when skin is set too. The operation toggles like the
  // use event does: called while driving it gets the player out, otherwise it gets in if a car has
  // been detected.
  r.Component<PlayerVehicleAbility>("Korvex.PlayerVehicleAbility")
      .Field("hideSkinWhileDriving", &PlayerVehicleAbility::hideSkinWhileDriving)
      .Field("skin", &PlayerVehicleAbility::skin)
      .Field("minVehicleDistance", &PlayerVehicleAbility::minVehicleDistance)
      .Operation("OnUseVehicleRequested", &PlayerVehicleAbility::OnUseVehicleRequested);
  r.Component<PlayerAutoshoot>("Korvex.PlayerAutoshoot")
      .Field("isEnabled", &PlayerAutoshoot::isEnabled)
      .Field("useSavedData", &PlayerAutoshoot::useSavedData);
  // The footstep data is nested three deep: this record sits in the list of the next one, which in
  // turn is a field of the component after it.
  r.Record<TextureType>("Korvex.TextureType")
      .Field("name", &TextureType::name)
      .Field("textures", &TextureType::textures)
      .Field("footstepSounds", &TextureType::footstepSounds);
  r.Record<FootsetpData>("Korvex.FootsetpData").Field("textureTypes", &FootsetpData::textureTypes);
  // The data field's string matches its member letter for letter, and content has to use that same
  // spelling.
  r.Component<FootstepSounds>("Korvex.FootstepSounds")
      .Field("footstepLayers", &FootstepSounds::footstepLayers)
      .Field("audioSource", &FootstepSounds::audioSource)
      .Field("footsetpData", &FootstepSounds::footsetpData)
      .Field("canPlaySound", &FootstepSounds::canPlaySound)
      .Operation("PlayFootstepSound", &FootstepSounds::PlayFootstepSound);
  r.Component<HeadBob>("Korvex.HeadBob")
      .Field("_bobbingSpeed", &HeadBob::_bobbingSpeed)
      .Field("_bobbingAmount", &HeadBob::_bobbingAmount);
}

}  // namespace Korvex
