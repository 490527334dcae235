// The movement side of the player: creation, ground probe, walking, running, gravity, jumping,
// crouching, vehicle posture and noise.
#include "game/player/PlayerBehaviour.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/core/Events.h"
#include "game/core/InputController.h"
#include "game/core/Layers.h"
#include "game/player/PlayerWeapon.h"

namespace Korvex {

using Nimbra::Events;

// Moves the player on foot once per frame and keeps the posture flags that the combat code reads.
// Update runs its steps in a fixed order: the ground probe sets isGrounded_, the smoothed input
// feeds the running test, and the vertical and horizontal moves then use those results. Jump,
// crouch and vehicle requests arrive through events between Awake and OnDestroy and change flags
// or controller settings, which the next frame's steps pick up. Animator parameters are written
// along the way, and the noise level is read back from them.
void PlayerSounds::PlaySound(const kx::AudioClipPtr& clip) const {
  if (!clip) {
    kx::Log::Error("PlayerBehaviour: AudioClip is not settuped.");
    return;
  }
  kx::AudioSource* source = AudioSource.Get();
  if (!source) return;
  source->clip = clip;
  source->Play();
}

void PlayerBehaviour::Awake() {
  instance_ = this;
  characterController_ = GetComponent<kx::CharacterController>();
  animator_ = GetComponent<kx::Animator>();
  if (!characterController_) kx::Log::Error("PlayerBehaviour: CharacterController is not found.");
  if (animator_) animator_->applyRootMotion = movementSettings.ApplyRootMotion;
  CheckLayer();
  InitializeWeapon();
  if (kx::CharacterController* cc = characterController_.Get()) {
    // Stand puts these values back, so they are taken while the controller still has its standing
    // shape, before Subscribe lets a crouch request in.
    _characterControllerInitialHeight = cc->height;
    _characterControllerInitialCenter = cc->center;
  }
  Subscribe();
}

void PlayerBehaviour::CheckLayer() const {
  if (kx::Layers::LayerToName(gameObject()->Layer()) != Layers::Player)
    kx::Log::Error("PlayerBehaviour: Player has to be layered as Player.");
}

void PlayerBehaviour::Subscribe() {
  if (subscribed_) return;
  subscribed_ = true;
  Events::JumpRequested.Subscribe(this, &PlayerBehaviour::OnJumpRequested);
  Events::CrouchRequested.Subscribe(this, &PlayerBehaviour::OnCrouchRequested);
  Events::FireRequested.Subscribe(this, &PlayerBehaviour::OnFireRequested);
  Events::ReloadRequested.Subscribe(this, &PlayerBehaviour::OnReloadRequested);
  Events::SwapWeaponRequested.Subscribe(this, &PlayerBehaviour::OnSwapWeaponRequested);
  Events::DropWeaponRequested.Subscribe(this, &PlayerBehaviour::OnDropWeaponRequested);
  Events::GrenadeStartThrowRequest.Subscribe(this, &PlayerBehaviour::OnGrenadeStartThrowRequest);
  Events::GrenadeFinishThrowRequest.Subscribe(this, &PlayerBehaviour::OnGrenadeFinishThrowRequest);
  Events::AimActivateRequested.Subscribe(this, &PlayerBehaviour::OnAimActivateRequested);
  Events::PlayerGetInVehicle.Subscribe(this, &PlayerBehaviour::OnPlayerGetInVehicle);
  Events::PlayerGetOutVehicle.Subscribe(this, &PlayerBehaviour::OnPlayerGetOutVehicle);
}

void PlayerBehaviour::Unsubscribe() {
  if (!subscribed_) return;
  subscribed_ = false;
  Events::JumpRequested.Unsubscribe(this, &PlayerBehaviour::OnJumpRequested);
  Events::CrouchRequested.Unsubscribe(this, &PlayerBehaviour::OnCrouchRequested);
  Events::FireRequested.Unsubscribe(this, &PlayerBehaviour::OnFireRequested);
  Events::ReloadRequested.Unsubscribe(this, &PlayerBehaviour::OnReloadRequested);
  Events::SwapWeaponRequested.Unsubscribe(this, &PlayerBehaviour::OnSwapWeaponRequested);
  Events::DropWeaponRequested.Unsubscribe(this, &PlayerBehaviour::OnDropWeaponRequested);
  Events::GrenadeStartThrowRequest.Unsubscribe(this, &PlayerBehaviour::OnGrenadeStartThrowRequest);
  Events::GrenadeFinishThrowRequest.Unsubscribe(this, &PlayerBehaviour::OnGrenadeFinishThrowRequest);
  Events::AimActivateRequested.Unsubscribe(this, &PlayerBehaviour::OnAimActivateRequested);
  Events::PlayerGetInVehicle.Unsubscribe(this, &PlayerBehaviour::OnPlayerGetInVehicle);
  Events::PlayerGetOutVehicle.Unsubscribe(this, &PlayerBehaviour::OnPlayerGetOutVehicle);
}

void PlayerBehaviour::OnDestroy() {
  Unsubscribe();
  // A player that woke later has already replaced instance_, so the older one must not clear it on
  // its way out.
  if (instance_.Get() == this) instance_.Reset();
  Base::OnDestroy();
}

void PlayerBehaviour::OnValidate() {
  float standing = _characterControllerInitialHeight;
  if (kx::CharacterController* cc = GetComponent<kx::CharacterController>()) standing = cc->height;
  crouchSettings.CharacterHeightCrouching =
      kx::Mathf::Clamp(crouchSettings.CharacterHeightCrouching, 0.0f, std::max(0.0f, standing));
  crouchSettings.CharacterCenterCrouching.y = std::max(0.0f, crouchSettings.CharacterCenterCrouching.y);
  PlayerMovementSettings& m = movementSettings;
  for (float* v : {&m.AirSpeed, &m.JumpSpeed, &m.JumpTime, &m.ForwardSpeed, &m.StrafeSpeed, &m.SprintSpeed,
                   &m.CrouchForwardSpeed, &m.CrouchStrafeSpeed})
    *v = std::max(0.0f, *v);
  weaponSettings.AllWeapons.resize(MaxWeaponCount);
}

void PlayerBehaviour::Update() {
  float dt = kx::Time::DeltaTime();
  if (isAlive_ && !isDrivingVehicle_ && characterController_) {
    GroundCheck();
    Walk(dt);
    Run();
    ApplyGravity(dt);
    Move(dt);
  }
  UpdateFirePoint();
}

void PlayerBehaviour::GroundCheck() {
  kx::CharacterController* cc = characterController_.Get();
  kx::Transform* t = transform();
  kx::Vec3 origin = t->Position() + t->Up() * 1.0f;
  // The sphere starts 1 unit above the position and travels 0.6 of the current height. An upright
  // player of height 2 gets 1.2 units, so the sphere's centre ends 0.2 below the position and its
  // surface a radius lower; crouching shortens the reach.
  isGrounded_ = kx::Physics::SphereCast(origin, cc->radius, kx::Vec3::Down(), 0.6f * cc->height,
                                        kx::Physics::DefaultRaycastLayers)
                    .has_value();
  AnimSetBool(animationsParameters.groundedBool, isGrounded_);
  AnimSetBool(animationsParameters.jumpBool, isJumping_);
}

void PlayerBehaviour::Walk(float dt) {
  // At 15 per second a 0.02 s frame allows a step of 0.3, so a full press climbs 0.3, 0.6, 0.9, 1.
  // MoveTowards stops at the target without passing it.
  float step = _movementLerpSpeed * dt;
  _forward = kx::Mathf::MoveTowards(_forward, InputController::VerticalMovement, step);
  _strafe = kx::Mathf::MoveTowards(_strafe, InputController::HorizontalMovement, step);
  AnimSetFloat(animationsParameters.verticalMovementFloat, _forward);
  AnimSetFloat(animationsParameters.horizontalMovementFloat, _strafe);
}

void PlayerBehaviour::Run() {
  // Armed running needs forward input above 0.3, which rules out sprinting backwards or purely
  // sideways; unarmed mode waives that test. Walk must already have updated _forward.
  isRunning_ = InputController::IsRun && (isUnarmedMode_ || _forward > 0.3f) && !isReloading_ &&
               !isThrowingGrenade_ && !isFire_ && !isJumping_ && !isCrouching_ && !isAiming_;
  AnimSetBool(animationsParameters.runBool, isRunning_);
}

void PlayerBehaviour::ApplyGravity(float dt) {
  if (isGrounded_) {
    // A strong constant pull presses the controller to the ground. It must not carry over into a
    // fall, so the first airborne frame restarts from 1.2: with 0.02 s frames the fall speed goes
    // 1.396, 1.592 and so on.
    _gravity = _baseGravity;
    _resetGravity = false;
  } else {
    if (!_resetGravity) {
      _gravity = _resetGravityValue;
      _resetGravity = true;
    }
    _gravity += dt * _gravityModifier;
  }
  // The jump push replaces the fall instead of adding to it, yet _gravity keeps growing in the
  // air, so the descent after the push starts from the speed built up meanwhile.
  float vertical = _jumpingTriggered ? movementSettings.JumpSpeed : -_gravity;
  characterController_->Move({0.0f, vertical * dt, 0.0f});
}

void PlayerBehaviour::Move(float dt) {
  const PlayerMovementSettings& s = movementSettings;
  // Normalizing keeps diagonals from being faster: full forward and strafe give about 0.71 each.
  // It also means a half-ramped single axis already moves at full speed.
  kx::Vec3 dir = kx::Vec3(_strafe, 0.0f, _forward).Normalized();
  kx::Vec3 velocity;
  if (isGrounded_) {
    // With root motion the animation itself carries the player on the ground, and a scripted move
    // would be added on top; in the air AirSpeed applies either way.
    if (s.ApplyRootMotion) {
      velocity = kx::Vec3::Zero();
    } else if (isCrouching_) {
      velocity = {dir.x * s.CrouchStrafeSpeed, 0.0f, dir.z * s.CrouchForwardSpeed};
    } else {
      velocity = {dir.x * s.StrafeSpeed, 0.0f, dir.z * (isRunning_ ? s.SprintSpeed : s.ForwardSpeed)};
    }
  } else {
    velocity = dir * s.AirSpeed;
  }
  if (velocity == kx::Vec3::Zero()) return;
  characterController_->Move(transform()->TransformDirection(velocity) * dt);
}

void PlayerBehaviour::OnJumpRequested() {
  if (!isAlive_ || isDrivingVehicle_) return;
  if (isCrouching_) {
    Stand();
    return;
  }
  if (isAiming_) DeactivateAiming();
  CharacterControllerJump();
}

void PlayerBehaviour::OnCrouchRequested() {
  if (!isAlive_ || isDrivingVehicle_) return;
  if (isCrouching_)
    Stand();
  else
    Crouch();
}

void PlayerBehaviour::Crouch() {
  isCrouching_ = true;
  AnimSetBool(animationsParameters.crouchBool, true);
  if (kx::CharacterController* cc = characterController_.Get()) {
    // Centre and height belong together: lowering the height alone would shrink the capsule around
    // its old centre and lift its bottom off the ground.
    cc->center = crouchSettings.CharacterCenterCrouching;
    cc->height = crouchSettings.CharacterHeightCrouching;
    cc->MarkShapeDirty();
  }
  Events::PlayerCrouch.Call();
}

void PlayerBehaviour::Stand() {
  isCrouching_ = false;
  AnimSetBool(animationsParameters.crouchBool, false);
  if (kx::CharacterController* cc = characterController_.Get()) {
    cc->center = _characterControllerInitialCenter;
    cc->height = _characterControllerInitialHeight;
    cc->MarkShapeDirty();
  }
  Events::PlayerStand.Call();
}

void PlayerBehaviour::CharacterControllerJump() {
  // The ground probe can still report ground just after take-off, so the running push is tested
  // too; otherwise a quick second request would start a second StopJump.
  if (_jumpingTriggered || !isGrounded_) return;
  sounds.PlaySound(sounds.JumpSound);
  _jumpingTriggered = true;
  StartCoroutine(StopJump());
}

kx::Routine PlayerBehaviour::StopJump() {
  // Ends the push, so the height gained under it is roughly JumpSpeed times JumpTime: 5 units per
  // second for 0.4 s lifts about 2 units.
  co_await kx::WaitForSeconds(movementSettings.JumpTime);
  _jumpingTriggered = false;
}

void PlayerBehaviour::LandSound() { sounds.PlaySound(sounds.LandSound); }

void PlayerBehaviour::OnPlayerGetInVehicle() {
  AnimSetBool(animationsParameters.vehicleBool, true);
  if (isAiming_) DeactivateAiming();
  if (PlayerWeapon* gun = CurrentWeaponBehaviour()) gun->gameObject()->SetActive(false);
  if (kx::CharacterController* cc = characterController_.Get()) {
    cc->detectCollisions = false;
    cc->MarkShapeDirty();
  }
}

void PlayerBehaviour::OnPlayerGetOutVehicle() {
  AnimSetBool(animationsParameters.vehicleBool, false);
  if (PlayerWeapon* gun = CurrentWeaponBehaviour()) gun->gameObject()->SetActive(true);
  // The delayed call holds a handle rather than a pointer, so a controller destroyed during the
  // wait resolves to null. With a fixed step of 0.02 s the wait is 0.04 s.
  kx::Handle<kx::CharacterController> cc = characterController_;
  DelayAction(
      2.0f * kx::Time::FixedDeltaTime(),
      [cc] {
        if (kx::CharacterController* c = cc.Get()) {
          c->detectCollisions = true;
          c->MarkShapeDirty();
        }
      },
      false);
}

// The tests run from loudest to quietest and the first match wins, so a player who fires while
// crouch-walking counts as 30, not 3. Running is no louder than walking, at 5.
float PlayerBehaviour::GetNoise() const {
  if (isDrivingVehicle_ || isFire_) return 30.0f;
  if (_jumpingTriggered) return 7.0f;
  float forward = AnimGetFloat(animationsParameters.verticalMovementFloat, _forward);
  float strafe = AnimGetFloat(animationsParameters.horizontalMovementFloat, _strafe);
  if (forward != 0.0f || strafe != 0.0f) return isCrouching_ ? 3.0f : 5.0f;
  if (isReloading_) return 3.0f;
  return 0.0f;
}

void PlayerBehaviour::AnimSetFloat(const std::string& name, float v) const {
  if (kx::Animator* a = animator_.Get()) a->SetFloat(name, v);
}
void PlayerBehaviour::AnimSetBool(const std::string& name, bool v) const {
  if (kx::Animator* a = animator_.Get()) a->SetBool(name, v);
}
void PlayerBehaviour::AnimSetInt(const std::string& name, int v) const {
  if (kx::Animator* a = animator_.Get()) a->SetInteger(name, v);
}
void PlayerBehaviour::AnimTrigger(const std::string& name) const {
  if (kx::Animator* a = animator_.Get()) a->SetTrigger(name);
}
// Without an animator the caller's own value is returned, so GetNoise still registers movement.
float PlayerBehaviour::AnimGetFloat(const std::string& name, float fallback) const {
  kx::Animator* a = animator_.Get();
  return a ? a->GetFloat(name) : fallback;
}

}  // namespace Korvex
